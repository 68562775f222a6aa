// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/CliSupport.h"
#include "cli/EditSession.h"
#include "platform/ProgramDirectory.h"
#include "store/ContactDatabase.h"
#include "store/ContactSchema.h"
#include "store/RecordStore.h"
#include "store/SettingsStore.h"
#include "store/TableFiles.h"
#include "tree/SubtreeClipboard.h"
#include "tree/TreeEditing.h"
#include "tree/TreeTable.h"

#include <QDir>
#include <QFileInfo>
#include <QMap>

namespace {

using cli::EditSession;
using cli::failed;
using cli::failure;
using cli::usageError;

// Changes the item tree of a contacts database from the command line, and creates or lists a
// database. The editing commands open an EditSession, check their indexes against it and leave the
// work to treeedit, treetable or the clipboard. Adding and pasting take several steps, so they
// group them in a RecordStore::Action and report success only after its commit. Creating and
// listing use a store and database object of their own and close them at the end. Both pass on the
// default groups, which come from the settings in the program's folder.
QStringList configuredGroups() {
    return treetable::defaultGroupList(SettingsStore(programDirectory()).groups());
}

// Serves both paste commands, which differ in how the branch is taken, how the target is counted
// and what a failure is called. The branch goes to a clipboard that lives only for this call and
// is pasted from there.
int pasteCommand(QStringList args, bool cut) {
    EditSession s;
    const QString usage =
        QStringLiteral("%1 FILE FROM-INDEX TO-INDEX before|after|child")
            .arg(cut ? QStringLiteral("cut-paste") : QStringLiteral("copy-paste"));
    if (const int status = s.open(args, 4, usage))
        return status;
    const QMap<QString, SubtreeClipboard::Mode> modes = {
        {QStringLiteral("before"), SubtreeClipboard::Mode::Before},
        {QStringLiteral("after"), SubtreeClipboard::Mode::After},
        {QStringLiteral("child"), SubtreeClipboard::Mode::Child}};
    int from = 0, to = 0;
    if (!s.validIndex(args[1], from))
        return usageError;
    if (!modes.contains(args[3]))
        return cli::wrongUsage(usage);
    SubtreeClipboard clipboard(s.db);
    // For a cut the target counts in the tree as it stands after the cut.
    const int branch = treetable::lastIndexInSubtree(s.store, from) - from + 1;
    // With 10 records and a branch from index 3 to 6, `branch` is 4: a cut checks the target
    // against the 6 records left, a copy against all 10.
    if (!s.validIndex(args[2], to, 0, s.store.recordCount() - (cut ? branch : 0)))
        return usageError;
    if (cut && clipboard.isOnlyTopItem(from)) {
        cli::err(QStringLiteral("唯一的顶级项目不能剪切。"));
        return failure;
    }
    // Opened only after the arguments are checked. Taking and pasting share this one action, so a
    // cut is not committed without its paste.
    RecordStore::Action action(s.store);
    const bool copied = cut ? clipboard.cutBranch(from).has_value() : clipboard.copyBranch(from);
    // The order of the tests is the order of the work: nothing is pasted unless the branch was
    // taken, and nothing is committed unless the paste succeeded.
    if (!copied || !clipboard.pasteBranch(modes.value(args[3]), to) || !action.commit())
        return failed(cut ? QStringLiteral("剪切粘贴") : QStringLiteral("复制粘贴"), s.db.path());
    return 0;
}

} // namespace

namespace cli {

// Adds an item as the last child of PARENT-INDEX (-1: a new top-level item).
int addItem(QStringList args) {
    EditSession s;
    if (const int status =
            s.open(args, 4, QStringLiteral("add FILE PARENT-INDEX male|female|group NAME")))
        return status;
    int parent = -1;
    // "-1" is let through before the index check and leaves `parent` at -1, which stands for the
    // top level from here on.
    if (args[1] != QStringLiteral("-1") && !s.validIndex(args[1], parent))
        return usageError;
    const QMap<QString, int> kinds = {{QStringLiteral("male"), contact::MaleIcon},
                                      {QStringLiteral("female"), contact::FemaleIcon},
                                      {QStringLiteral("group"), contact::GroupIcon}};
    if (!kinds.contains(args[2])) {
        err(QStringLiteral("种类只能是 male、female 或 group：") + args[2]);
        return usageError;
    }
    // As a name typed for a new item: blanks removed, nothing left means "未命名".
    QString name = args[3];
    name.remove(u' ');
    // The full-width blank goes too, and blanks inside the name as well as around it: "张 三" is
    // added as "张三".
    name.remove(u'\u3000');
    if (name.isEmpty())
        name = QStringLiteral("未命名");
    RecordStore::Action action(s.store);
    const treeedit::Placement place = treeedit::lastChildOf(s.db, parent);
    const int number =
        treeedit::insertItemRecord(s.db, name, place.position, place.parent, kinds.value(args[2]));
    // A number of 0 means that no record was inserted, so the expansion and the commit are
    // skipped.
    bool ok = number != 0;
    if (ok && parent >= 0) { // as the tree's expand handler records the opened parent
        // `parent` is an index into the contacts table, so that table is selected before it is
        // used. The index still fits after the insertion, because a last child stands behind its
        // parent.
        s.store.selectTable(ContactDatabase::alias());
        ok = treetable::recordExpansion(s.store, parent, true).has_value();
    }
    if (!ok || !action.commit())
        return failed(QStringLiteral("添加项目"), s.db.path());
    out(QStringLiteral("项目索引=%1 项目编号=%2").arg(place.position).arg(number));
    return 0;
}

// openAt() opens the database and checks the index in one step. The name is passed on as given,
// without the removal of blanks that adding does.
int renameItem(QStringList args) {
    EditSession s;
    int index = 0;
    if (const int status = s.openAt(args, 3, QStringLiteral("rename FILE INDEX NAME"), index))
        return status;
    if (!treeedit::renameItem(s.db, index, args[2]))
        return failed(QStringLiteral("重命名"), s.db.path());
    return 0;
}

// Removes the item with everything below it, without asking first. No action is opened here, as
// the whole change is one treeedit call.
int deleteItem(QStringList args) {
    EditSession s;
    int index = 0;
    if (const int status = s.openAt(args, 2, QStringLiteral("delete FILE INDEX"), index))
        return status;
    if (!treeedit::deleteSubtree(s.db, index))
        return failed(QStringLiteral("删除"), s.db.path());
    return 0;
}

int copyPaste(QStringList args) {
    return pasteCommand(args, false);
}
int cutPaste(QStringList args) {
    return pasteCommand(args, true);
}

// A new database as the program creates one: "我" and the default groups of the settings. An
// existing database is replaced only with --force.
int newDatabase(QStringList args) {
    // Accepted anywhere among the arguments, and removed so that only the path is left to count.
    const bool force = args.removeAll(QStringLiteral("--force")) > 0;
    const std::optional<QString> password = takePassword(args, false);
    if (!password)
        return usageError;
    if (args.size() != 1) {
        err(QStringLiteral("用法: quelmora-cli new FILE.edb [--password-file F|-] [--force]"));
        return usageError;
    }
    const TablePaths paths = TablePaths::of(args.first());
    // Either of the two files is enough to refuse, so a leftover .edt without its .edb is not
    // overwritten unasked.
    if (!force && (QFileInfo::exists(paths.edb) || QFileInfo::exists(paths.edt))) {
        err(QStringLiteral("数据库已存在：%1（覆盖请加 --force）").arg(args.first()));
        return failure;
    }
    RecordStore store;
    ContactDatabase db(store, programDirectory());
    // The password is set only once the database has been created. If either step fails, the
    // message depends on whether the file was in use.
    if (!treeedit::createDatabase(db, args.first(), configuredGroups()) ||
        !db.setPassword(*password)) {
        err(db.lastFailureWasInUse() ? db.openFailureMessage(args.first())
                                     : QStringLiteral("无法建立数据库：") + args.first());
        return failure;
    }
    db.close();
    return 0;
}

// Opens a database as the program does (upgrade, rewrite in tree order) and prints its tree,
// one item per line; names are escaped so that no name can make a line of its own.
int tree(QStringList args) {
    const std::optional<QString> password = takePassword(args);
    if (!password)
        return usageError;
    if (args.size() != 1) {
        err(QStringLiteral("用法: quelmora-cli tree FILE.edb [--password-file F|-]"));
        return usageError;
    }
    RecordStore store;
    ContactDatabase db(store, programDirectory());
    // Opening can already write to the file, so listing a tree is not a purely reading command.
    if (!treeedit::openDatabase(db, args.first(), *password, configuredGroups())) {
        err(db.openFailureMessage(args.first()));
        return failure;
    }
    for (const QString& line : treetable::describeTree(store, &escaped))
        out(line);
    db.close();
    return 0;
}

} // namespace cli
