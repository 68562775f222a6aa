// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

// What a file named by the user (on the command line, by the file manager, in the recent list)
// is, told from its bytes before any password is asked for.
namespace databasefile {

enum class Kind {
    Missing,   // no file of that name
    Foreign,   // not a table of ours (or too broken to tell)
    Plain,     // ours, in the clear (its info table says so)
    Encrypted, // page-sized and random from the first byte on, with its .edt: ours as far as
               // the bytes can tell; only the password decides
};

Kind kindOf(const QString& path);

} // namespace databasefile
