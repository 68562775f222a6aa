// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/OpenAsProgram.h"

#include "cli/CliSupport.h"
#include "platform/ProgramDirectory.h"
#include "store/ContactDatabase.h"
#include "store/ContactSchema.h"
#include "store/SettingsStore.h"
#include "tree/TreeEditing.h"
#include "tree/TreeTable.h"

namespace cli {

// Opens a contact database for the commands and keeps the session they work in. openAsProgram
// takes the password out of args before counting, so argumentCount covers the plain arguments
// alone, and it must be at least 1 because args.first() is the file. The session's other openers
// build on open and add a fixed day or a current person. Failures are printed where they are
// found, so callers just pass the code on.
int openAsProgram(ContactDatabase& db, QStringList& args, int argumentCount, const QString& usage,
                  QString* password) {
    const std::optional<QString> given = takePassword(args);
    if (!given)
        return 2;
    if (args.size() != argumentCount)
        return wrongUsage(usage);
    const QStringList groups =
        treetable::defaultGroupList(SettingsStore(programDirectory()).groups());
    if (!treeedit::openDatabase(db, args.first(), *given, groups)) {
        err(db.openFailureMessage(args.first()));
        return 1;
    }
    if (password)
        *password = *given;
    return 0;
}

// db is given store, so store must stay declared before db in the class: members are built in that
// order and destroyed in reverse.
DatabaseSession::DatabaseSession() : db(store, programDirectory()) {}

DatabaseSession::~DatabaseSession() {
    db.close();
}

int DatabaseSession::open(QStringList& args, int argumentCount, const QString& usage) {
    return openAsProgram(db, args, argumentCount, usage);
}

int DatabaseSession::openOnToday(QStringList& args, int argumentCount, const QString& usage) {
    // Taken before open, whose argument count would otherwise include --today.
    if (!takeToday(args))
        return 2;
    return open(args, argumentCount, usage);
}

int DatabaseSession::openPerson(QStringList& args, int argumentCount, const QString& usage) {
    if (const int code = open(args, argumentCount, usage))
        return code;
    // Reads args[1], so callers must pass an argumentCount of at least 2.
    person = personAt(args[1]);
    return person == 0 ? 1 : 0;
}

bool DatabaseSession::ownsOutput(const QString& path) const {
    if (!db.ownsFile(path))
        return false;
    err(ContactDatabase::ownFileMessage(path));
    return true;
}

int DatabaseSession::personAt(const QString& text) {
    bool ok = false;
    const int position = text.toInt(&ok);
    store.selectTable(ContactDatabase::alias());
    // Text that is no number fails on ok first, so the store is not moved by the 0 that toInt then
    // returns.
    if (!ok || !contact::goToIndex(store, position)) {
        err(QStringLiteral("没有这个位置的项目：%1").arg(text));
        return 0;
    }
    if (!contact::isPersonIcon(store.readInt(contact::iconIndex))) {
        err(QStringLiteral("位置 %1 是分组，不是人员。").arg(text));
        return 0;
    }
    return store.readInt(contact::itemNumber);
}

} // namespace cli
