// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "store/ContactDatabase.h"
#include "store/RecordStore.h"

#include <QString>
#include <QStringList>

namespace cli {

// Opens FILE (the first argument) the way the program does: upgrade, rewrite in tree order,
// 我 and the configured groups for an empty table. Takes --password-file first and checks the
// argument count. 0 when open, else the exit code, the reason printed.
int openAsProgram(ContactDatabase& db, QStringList& args, int argumentCount, const QString& usage,
                  QString* password = nullptr);

// A database opened as the program opens it, for one command.
class DatabaseSession {
public:
    DatabaseSession();
    ~DatabaseSession();

    // 0 when open, else the exit code.
    int open(QStringList& args, int argumentCount, const QString& usage);
    // --today taken first (the clock fixed on that day), then open.
    int openOnToday(QStringList& args, int argumentCount, const QString& usage);
    // Open, with the person at tree position args[1] current and its 项目编号 in `person`.
    int openPerson(QStringList& args, int argumentCount, const QString& usage);
    // Whether `path` is the database's own file (said so): no output goes there.
    bool ownsOutput(const QString& path) const;
    // The person at tree position `text`: its 项目编号 with the record current, else 0 (said).
    int personAt(const QString& text);

    RecordStore store;
    ContactDatabase db;
    int person = 0;
};

} // namespace cli
