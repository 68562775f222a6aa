// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

// Program shortcuts as freedesktop .desktop files (the desktop's counterpart of .lnk files).
namespace shortcuts {

// The program's desktop-file id: its entry in the programs menu carries this file name, so that
// the desktop (and its favourites) know it by the same id as the installed package's entry.
inline const QString desktopFileId = QStringLiteral("org.quelmora.Quelmora.desktop");

// The first .desktop file in `folder` whose Exec line starts the program `target`; empty if none.
QString find(const QString& folder, const QString& target);
// Creates `folder`/`fileName` starting `target` (the folder is created when missing); `mark`,
// when given, is one more key=value line that says why the entry was made.
bool create(const QString& folder, const QString& fileName, const QString& target,
            const QString& iconPath, const QString& mark = QString());
// Whether the entry at `path` carries the line `mark`.
bool hasMark(const QString& path, const QString& mark);
// Makes the shortcut state of `folder` follow `wanted`: delete the one found, or create one
// named `fileName`.
void setPresent(const QString& folder, const QString& fileName, const QString& target,
                const QString& iconPath, bool wanted);

} // namespace shortcuts
