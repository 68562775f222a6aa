// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/FileLock.h"
#include "store/ContactDatabase.h"
#include "store/RecordStore.h"

#include <QString>
#include <QStringList>
#include <QTemporaryDir>

namespace cli {

constexpr int failure = 1;    // nothing was written
constexpr int usageError = 2; // the command line was wrong; nothing was written

// A command that could not be carried out: its reason, and that the file is unchanged.
int failed(const QString& what, const QString& databasePath);

// Opens FILE (first argument) the way the program does, with its clipboard work table in a
// folder of its own so that a running program's clipboard is never touched. Every check comes
// before the first write, and each command is one action: all of it or nothing.
class EditSession {
public:
    EditSession();
    // 0 when the database is open, else the exit code (the reason printed).
    int open(QStringList& args, int argumentCount, const QString& usage);
    // Open, with args[1] an item index (`index`); a usage error when it is none.
    int openAt(QStringList& args, int argumentCount, const QString& usage, int& index);
    // An item position below `limit` (the item count when none is given).
    bool validIndex(const QString& text, int& index, int lowest = 0, int limit = -1);

    QTemporaryDir work;
    FileLock runLock;
    RecordStore store;
    ContactDatabase db{store, work.path()};
};

} // namespace cli
