// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <QStringList>

// The programs the desktop associates with a kind of file, after the freedesktop rules: the
// MimeType lines of the program entries and the users' and system's mimeapps.list choices.
namespace mimeapps {

struct Folders {
    QStringList config;       // where mimeapps.list is looked for, the user's first
    QStringList applications; // where program entries (and mimeapps.list) lie, the user's first
};
// The folders of this session (XDG_CONFIG_HOME, XDG_CONFIG_DIRS, XDG_DATA_HOME, XDG_DATA_DIRS).
Folders sessionFolders();

// Desktop-file ids of the programs that open files of `mimeType`, defaults first; only
// programs whose entry exists and is not hidden.
QStringList programsFor(const QString& mimeType, const Folders& folders);
// Whether any program opens the file at `path`, by its type or a type it belongs to.
bool anyProgramFor(const QString& path, const Folders& folders);

} // namespace mimeapps
