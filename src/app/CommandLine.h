// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <QStringList>

// What the program was asked for on its command line: print a text and end, or run (with at
// most one database file to open). Read before any window exists, so --help and --version work
// without a display.
namespace commandline {

struct Request {
    enum class Kind { Run, Help, Version, Error };
    Kind kind = Kind::Run;
    QString file;  // Run: the database to open, absolute; empty for none
    QString error; // Error: what was wrong
};

// `arguments` without the program name. "--" ends the options (a file may start with "-").
Request parse(const QStringList& arguments, const QString& workingDirectory);

QString helpText();
QString versionText();

} // namespace commandline
