// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/CliSupport.h"
#include "cli/OpenAsProgram.h"
#include "platform/FileLock.h"
#include "platform/ProgramDirectory.h"
#include "platform/WriteTrouble.h"
#include "store/ContactDatabase.h"
#include "store/ContactSchema.h"
#include "store/RecordStore.h"
#include "store/SettingsStore.h"
#include "store/TableFiles.h"
#include "tree/SubtreeClipboard.h"
#include "tree/TreeEditing.h"
#include "tree/TreeTable.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QMap>
#include <QTemporaryDir>
#include <unistd.h>

namespace {

constexpr int failure = 1;    // nothing was written
constexpr int usageError = 2; // the command line was wrong; nothing was written

QStringList configuredGroups() {
    return treetable::defaultGroupList(SettingsStore(programDirectory()).groups());
}

// A command that could not be carried out: its reason, and that the file is unchanged.
int failed(const QString& what, const QString& databasePath) {
    const QString trouble = RecordStore::lastWriteWasReadOnly()
                                ? RecordStore::readOnlyMessage().chopped(1)
                                : writeTroubleIn(QFileInfo(databasePath).absolutePath());
    cli::err(QStringLiteral("%1失败%2：数据库文件没有改变。")
                 .arg(what, trouble.isEmpty() ? QString() : QStringLiteral("（%1）").arg(trouble)));
    return failure;
}

// Each run locks this file in its work folder for as long as it lives.
const QString runLockName = QStringLiteral("run");

// Work folders of runs that were killed: a folder whose run lock no live process holds. A folder
// made by an older version has no run lock: then its clipboard's lock tells, once it is a minute
// old (a run may not have locked its clipboard yet). A few seconds' grace covers a run that has
// made its folder and not yet locked it.
void removeStaleWorkFolders(const QString& own) {
    const QDir temp(QDir::tempPath());
    const QString ownName = QFileInfo(QCoreApplication::applicationFilePath()).fileName();
    for (const QFileInfo& folder :
         temp.entryInfoList({ownName + QStringLiteral("-*")}, QDir::Dirs | QDir::NoSymLinks)) {
        const qint64 age = folder.lastModified().secsTo(QDateTime::currentDateTime());
        if (folder.ownerId() != ::getuid() || folder.absoluteFilePath() == own || age < 5)
            continue;
        const QDir dir(folder.absoluteFilePath());
        bool held = false;
        if (dir.exists(FileLock::lockFileOf(runLockName))) {
            held = !FileLock::acquire(dir.filePath(runLockName)).isHeld();
        } else {
            held = age < 60;
            for (const QString& table : dir.entryList({QStringLiteral("临时库*.edb")}, QDir::Files))
                held = held || !FileLock::acquire(dir.filePath(table)).isHeld();
        }
        if (!held)
            QDir(folder.absoluteFilePath()).removeRecursively();
    }
}

// Opens FILE (first argument) the way the program does, with its clipboard work table in a
// folder of its own so that a running program's clipboard is never touched. Every check comes
// before the first write, and each command is one action: all of it or nothing.
class EditSession {
public:
    // 0 when the database is open, else the exit code (the reason printed).
    int open(QStringList& args, int argumentCount, const QString& usage) {
        runLock = FileLock::acquire(QDir(work.path()).filePath(runLockName));
        removeStaleWorkFolders(QFileInfo(work.path()).absoluteFilePath());
        QString password;
        if (const int code = cli::openAsProgram(db, args, argumentCount, usage, &password))
            return code;
        if (!db.createWorkTables(password)) {
            // Mostly a disk that takes no more: said as such, not as a clipboard fault.
            const QString trouble = writeTroubleIn(work.path());
            cli::err(
                QStringLiteral("无法在临时文件夹中建立剪贴板工作表%1，命令没有执行：数据库文件没有"
                               "改变。")
                    .arg(trouble.isEmpty() ? QString() : QStringLiteral("（%1）").arg(trouble)));
            return failure;
        }
        return 0;
    }
    // An item position below `limit` (the item count when none is given).
    bool validIndex(const QString& text, int& index, int lowest = 0, int limit = -1) {
        bool ok = false;
        index = text.toInt(&ok);
        store.selectTable(ContactDatabase::alias());
        if (limit < 0)
            limit = store.recordCount();
        if (!ok || index < lowest || index >= limit) {
            cli::err(QStringLiteral("没有这个项目索引：") + text);
            return false;
        }
        return true;
    }

    QTemporaryDir work{QDir::tempPath() + QStringLiteral("/") +
                       QFileInfo(QCoreApplication::applicationFilePath()).fileName() +
                       QStringLiteral("-XXXXXX")};
    FileLock runLock;
    RecordStore store;
    ContactDatabase db{store, work.path()};
};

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
    if (!modes.contains(args[3])) {
        cli::err(QStringLiteral("用法: quelmora-cli ") + usage);
        return usageError;
    }
    SubtreeClipboard clipboard(s.db);
    // For a cut the target counts in the tree as it stands after the cut.
    const int branch = treetable::lastIndexInSubtree(s.store, from) - from + 1;
    if (!s.validIndex(args[2], to, 0, s.store.recordCount() - (cut ? branch : 0)))
        return usageError;
    if (cut && clipboard.isOnlyTopItem(from)) {
        cli::err(QStringLiteral("唯一的顶级项目不能剪切。"));
        return failure;
    }
    RecordStore::Action action(s.store);
    const bool copied = cut ? clipboard.cutBranch(from).has_value() : clipboard.copyBranch(from);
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
    name.remove(u'\u3000');
    if (name.isEmpty())
        name = QStringLiteral("未命名");
    RecordStore::Action action(s.store);
    const treeedit::Placement place = treeedit::lastChildOf(s.db, parent);
    const int number =
        treeedit::insertItemRecord(s.db, name, place.position, place.parent, kinds.value(args[2]));
    bool ok = number != 0;
    if (ok && parent >= 0) { // as the tree's expand handler records the opened parent
        s.store.selectTable(ContactDatabase::alias());
        ok = treetable::recordExpansion(s.store, parent, true).has_value();
    }
    if (!ok || !action.commit())
        return failed(QStringLiteral("添加项目"), s.db.path());
    out(QStringLiteral("项目索引=%1 项目编号=%2").arg(place.position).arg(number));
    return 0;
}

int renameItem(QStringList args) {
    EditSession s;
    if (const int status = s.open(args, 3, QStringLiteral("rename FILE INDEX NAME")))
        return status;
    int index = 0;
    if (!s.validIndex(args[1], index))
        return usageError;
    if (!treeedit::renameItem(s.db, index, args[2]))
        return failed(QStringLiteral("重命名"), s.db.path());
    return 0;
}

int deleteItem(QStringList args) {
    EditSession s;
    if (const int status = s.open(args, 2, QStringLiteral("delete FILE INDEX")))
        return status;
    int index = 0;
    if (!s.validIndex(args[1], index))
        return usageError;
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
    const bool force = args.removeAll(QStringLiteral("--force")) > 0;
    const std::optional<QString> password = takePassword(args, false);
    if (!password)
        return usageError;
    if (args.size() != 1) {
        err(QStringLiteral("用法: quelmora-cli new FILE.edb [--password-file F|-] [--force]"));
        return usageError;
    }
    const TablePaths paths = TablePaths::of(args.first());
    if (!force && (QFileInfo::exists(paths.edb) || QFileInfo::exists(paths.edt))) {
        err(QStringLiteral("数据库已存在：%1（覆盖请加 --force）").arg(args.first()));
        return failure;
    }
    RecordStore store;
    ContactDatabase db(store, programDirectory());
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
