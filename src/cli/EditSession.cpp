// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/EditSession.h"

#include "cli/CliSupport.h"
#include "cli/OpenAsProgram.h"
#include "platform/WriteTrouble.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <unistd.h>

namespace cli {

namespace {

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

} // namespace

// A command that could not be carried out: its reason, and that the file is unchanged.
int failed(const QString& what, const QString& databasePath) {
    const QString trouble = RecordStore::lastWriteWasReadOnly()
                                ? RecordStore::readOnlyMessage().chopped(1)
                                : writeTroubleIn(QFileInfo(databasePath).absolutePath());
    cli::err(QStringLiteral("%1失败%2：数据库文件没有改变。")
                 .arg(what, trouble.isEmpty() ? QString() : QStringLiteral("（%1）").arg(trouble)));
    return failure;
}

EditSession::EditSession()
    : work(QDir::tempPath() + QStringLiteral("/") +
           QFileInfo(QCoreApplication::applicationFilePath()).fileName() +
           QStringLiteral("-XXXXXX")) {}

int EditSession::open(QStringList& args, int argumentCount, const QString& usage) {
    runLock = FileLock::acquire(QDir(work.path()).filePath(runLockName));
    removeStaleWorkFolders(QFileInfo(work.path()).absoluteFilePath());
    QString password;
    if (const int code = cli::openAsProgram(db, args, argumentCount, usage, &password))
        return code;
    if (!db.createWorkTables(password)) {
        // Mostly a disk that takes no more: said as such, not as a clipboard fault.
        const QString trouble = writeTroubleIn(work.path());
        cli::err(QStringLiteral("无法在临时文件夹中建立剪贴板工作表%1，命令没有执行：数据库文件没有"
                                "改变。")
                     .arg(trouble.isEmpty() ? QString() : QStringLiteral("（%1）").arg(trouble)));
        return failure;
    }
    return 0;
}

int EditSession::openAt(QStringList& args, int argumentCount, const QString& usage, int& index) {
    if (const int code = open(args, argumentCount, usage))
        return code;
    return validIndex(args[1], index) ? 0 : usageError;
}

bool EditSession::validIndex(const QString& text, int& index, int lowest, int limit) {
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

} // namespace cli
