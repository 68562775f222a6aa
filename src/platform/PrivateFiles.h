// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QString>

// The files and folders the program makes hold private records: they are their owner's alone
// (0600 and 0700) whatever umask the program was started with.
namespace privatefiles {

// The folder and every missing folder above it, each made 0700. True when it exists afterwards.
bool makeFolder(const QString& path);

// `bytes` as the file at `path`, written under another name and renamed into place; a new file
// is 0600, a replaced one keeps its mode. False when it could not be written whole.
bool writeFile(const QString& path, const QByteArray& bytes);

// Makes `path` as an empty 0600 file when nothing is there yet, so that a library that then
// opens it (SQLite, which gives its journals the same mode) does not make it with its own mode.
// False only when it was missing and could not be made.
bool createEmpty(const QString& path);

} // namespace privatefiles
