#pragma once

#include <QString>

// Program shortcuts as freedesktop .desktop files (the desktop's counterpart of .lnk files).
namespace shortcuts {

// The first .desktop file in `folder` whose Exec line starts the program `target`; empty if none.
QString find(const QString& folder, const QString& target);
// Creates `folder`/Quelmora.desktop starting `target` (the folder is created when missing).
bool create(const QString& folder, const QString& target, const QString& iconPath);
// Makes the shortcut state of `folder` follow `wanted`: delete the one found, or create one.
void setPresent(const QString& folder, const QString& target, const QString& iconPath, bool wanted);

} // namespace shortcuts
