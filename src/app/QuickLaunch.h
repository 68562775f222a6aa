// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

// The quick-launch place of this desktop: its favourites (GNOME's dash, for one). The program
// is added by its desktop-file id, and the desktop needs an entry with that id to show it.
namespace quicklaunch {

// Whether the desktop has favourites the program can change.
bool offered();
// Whether the program is among them, with an entry the desktop can show.
bool isPresent();
// Adds the program to the favourites, with an entry of its own in the user's programs folder
// where the desktop has none; or takes it out again, with the entry it brought. False when the
// favourites could not be changed (nothing is left half done).
bool setPresent(bool wanted, const QString& target, const QString& iconPath);

} // namespace quicklaunch
