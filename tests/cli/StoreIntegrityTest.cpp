// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/FileLock.h"
#include "platform/ProgramDirectory.h"
#include "store/ContactDatabase.h"
#include "store/ContactSchema.h"
#include "store/RecordStore.h"
#include "store/Sqlite.h"
#include "store/TableFiles.h"
#include "support/CliRun.h"
#include "support/TestFiles.h"
#include "tree/TreeEditing.h"
#include "tree/TreeTable.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <functional>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/time.h>

namespace {

QString newDatabase(const QString& name) {
    const QString path = testfiles::homePath(name);
    const CliRun run = runCli({"new", path});
    EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
    return path;
}

QStringList treeOf(const QString& path) {
    const CliRun run = runCli({"tree", path});
    EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
    return run.out.split(u'\n', Qt::SkipEmptyParts);
}

// While this process has the database open, another process's command is refused with a
// message and writes nothing; once it is closed, the command goes through.
TEST(DatabaseLock, ASecondProcessIsRefusedWhileTheDatabaseIsOpen) {
    const QString path = newDatabase("锁.edb");
    const QByteArray before = testfiles::digest(path);
    {
        RecordStore store;
        ContactDatabase db(store, programDirectory());
        ASSERT_TRUE(treeedit::openDatabase(db, path, QString(), {}));
        for (const QStringList& args :
             {QStringList{"add", path, "0", "male", "张三"}, QStringList{"tree", path},
              QStringList{"dump", path}, QStringList{"new", path, "--force"}}) {
            const CliRun run = runCli(args);
            EXPECT_EQ(run.exitCode, 1) << args.first().toStdString();
            EXPECT_TRUE(run.err.contains("数据库文件正被另一个程序使用")) << run.err.toStdString();
            EXPECT_TRUE(run.out.isEmpty());
        }
        db.close();
    }
    EXPECT_EQ(testfiles::digest(path), before);
    EXPECT_EQ(runCli({"add", path, "0", "male", "张三"}).exitCode, 0);
    EXPECT_TRUE(treeOf(path).join('\n').contains("张三"));
}

// A holder that is killed leaves its lock file behind, but never the lock.
TEST(DatabaseLock, AKilledHolderNeverBlocks) {
    const QString path = newDatabase("遗留.edb");
    QProcess holder;
    // The holder says when it has the lock. Probing in a loop instead would race with it: a
    // probe that wins releases by unlinking the file, and the holder then locks the old inode.
    holder.start("flock", {"-o", FileLock::lockFileOf(path), "sh", "-c", "echo held; sleep 30"});
    ASSERT_TRUE(holder.waitForStarted());
    ASSERT_TRUE(holder.waitForReadyRead(60000));
    ASSERT_TRUE(RecordStore::isInUse(path));
    EXPECT_EQ(runCli({"tree", path}).exitCode, 1);
    holder.kill();
    holder.waitForFinished();
    EXPECT_TRUE(QFile::exists(FileLock::lockFileOf(path)));
    EXPECT_FALSE(RecordStore::isInUse(path));
    EXPECT_EQ(treeOf(path).size(), 4); // 我 and the three default groups
}

// Two writers at once: every command either did its work or said it could not, and the tree
// holds exactly the names whose command succeeded, with its numbering sound.
TEST(DatabaseLock, TwoConcurrentWritersLoseNothing) {
    const QString path = newDatabase("并发.edb");
    const int perWriter = 25;
    auto loop = [&](const QString& prefix) {
        auto* process = new QProcess;
        QStringList script;
        for (int k = 0; k < perWriter; ++k)
            script << QStringLiteral("'%1' add '%2' 0 male %3%4 >/dev/null 2>&1 && echo %3%4")
                          .arg(QStringLiteral(CLI_PATH), path, prefix)
                          .arg(k);
        process->start("sh", {"-c", script.join('\n')});
        return process;
    };
    QProcess* first = loop("甲");
    QProcess* second = loop("乙");
    ASSERT_TRUE(first->waitForFinished(120000));
    ASSERT_TRUE(second->waitForFinished(120000));
    const QStringList succeeded =
        QString::fromUtf8(first->readAllStandardOutput() + second->readAllStandardOutput())
            .split('\n', Qt::SkipEmptyParts);
    delete first;
    delete second;
    EXPECT_GT(succeeded.size(), 0);

    RecordStore store;
    ContactDatabase db(store, programDirectory());
    ASSERT_TRUE(treeedit::openDatabase(db, path, QString(), {}));
    EXPECT_EQ(treeedit::checkInvariants(db), "");
    QStringList names;
    for (const treetable::ItemData& item : treetable::readItems(store))
        names << item.name;
    EXPECT_TRUE(names.contains("我"));
    for (const QString& name : succeeded)
        EXPECT_EQ(names.count(name), 1) << name.toStdString();
    EXPECT_EQ(names.size(), 4 + succeeded.size());
}

} // namespace

namespace {

// What killed runs leave is cleared by the next one: a work folder of the command-line tool
// whose clipboard no process holds (a folder younger than a minute, or a held one, stays) and
// the master journals beside the database.
TEST(Leftovers, KilledRunsLeaveNothingBehind) {
    const QString temp = testfiles::homePath("tmp");
    ASSERT_TRUE(QDir().mkpath(temp));
    const QByteArray oldTemp = qgetenv("TMPDIR");
    qputenv("TMPDIR", temp.toUtf8());
    auto workFolder = [&](const QString& name, int ageSeconds) {
        const QString folder = QDir(temp).filePath("quelmora-cli-" + name);
        EXPECT_TRUE(QDir().mkpath(folder));
        testfiles::writeAll(QDir(folder).filePath("临时库-0123456789abcdef.edb"), "x");
        const struct timeval times[2] = {{::time(nullptr) - ageSeconds, 0},
                                         {::time(nullptr) - ageSeconds, 0}};
        EXPECT_EQ(::utimes(QFile::encodeName(folder).constData(), times), 0);
        return folder;
    };
    const QString killed = workFolder("killed", 120);
    const QString young = workFolder("young", 0);
    const QString running = workFolder("running", 120);
    const FileLock held = FileLock::acquire(QDir(running).filePath("临时库-0123456789abcdef.edb"));
    ASSERT_TRUE(held.isHeld());

    const QString database = newDatabase("残留.edb");
    const QString journal = database + "-mj0A1B2C3D";
    testfiles::writeAll(journal, "x");
    const CliRun run = runCli({"rename", database, "1", "家人"});
    qputenv("TMPDIR", oldTemp);
    EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
    EXPECT_FALSE(QFile::exists(killed));
    EXPECT_TRUE(QFile::exists(young));
    EXPECT_TRUE(QFile::exists(running));
    EXPECT_FALSE(QFile::exists(journal));
}

} // namespace

// With no room left for the files every editing command says so and exits 1, and the
// database holds exactly what it held before (SQLite's journal puts back any page written
// before the failure when the file is next opened).
TEST(StoreFailure, AFullDiskLeavesTheDatabaseAsItWasAndTheCommandSaysSo) {
    const QString path = testfiles::homePath("满.edb");
    ASSERT_EQ(runCli({"sample", path, "300"}).exitCode, 0);
    const QString before = runCli({"dump", path}).out;
    ASSERT_FALSE(before.isEmpty());
    const QStringList commands[] = {
        {"add", path, "1", "male", "新人"},
        {"rename", path, "300", "新名字"},
        {"delete", path, "1"},
        {"copy-paste", path, "1", "0", "child"},
        {"cut-paste", path, "1", "0", "after"},
    };
    // A limit that leaves room for the clipboard but not for the database, and one that
    // leaves room for nothing: either way the real reason is said, not a clipboard fault.
    for (const int blocks : {60, 4}) {
        for (const QStringList& args : commands) {
            const CliRun run = runCliLimited(blocks, args);
            EXPECT_EQ(run.exitCode, 1) << args.first().toStdString();
            EXPECT_TRUE(run.err.contains("数据库文件没有改变") &&
                        run.err.contains("文件大小被限制"))
                << run.err.toStdString();
            EXPECT_TRUE(run.out.isEmpty()) << run.out.toStdString();
            EXPECT_EQ(runCli({"dump", path}).out, before) << args.first().toStdString();
        }
    }
}

// Hostile and damaged files are refused at once, with the reason, and left as they are: a pipe
// in the place of the database (which would block every read), a tree whose 父项索引 form a
// loop, a file with a damaged page.
TEST(DamagedFiles, AreRefusedUntouched) {
    const QString pipe = testfiles::homePath("管道.edb");
    ASSERT_EQ(::mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
    QElapsedTimer timer;
    timer.start();
    CliRun run = runCli({"tree", pipe});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_LT(timer.elapsed(), 30000); // did not hang on the pipe
    EXPECT_EQ(runCli({"dump", pipe}).exitCode, 1);

    const QString looped = newDatabase("环.edb");
    {
        RecordStore store;
        ASSERT_TRUE(store.openTable(looped, "x"));
        ASSERT_TRUE(store.goToRecord(2)); // 亲人 and 朋友 name each other as parent
        ASSERT_TRUE(store.writeField(contact::parentIndex, 2));
        ASSERT_TRUE(store.goToRecord(3));
        ASSERT_TRUE(store.writeField(contact::parentIndex, 1));
    }
    const QByteArray loopedBefore = testfiles::digest(looped);
    run = runCli({"copy-paste", looped, "1", "2", "child"});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_TRUE(run.err.contains("已损坏")) << run.err.toStdString();
    EXPECT_EQ(testfiles::digest(looped), loopedBefore);

    // A refused table is refused before anything is changed: an old layout (职务) whose rows
    // are out of tree order was upgraded and re-sorted first, then refused; a table of three
    // fields was even rewritten with every field.
    const QString oldLooped = newDatabase("旧环.edb");
    {
        RecordStore store;
        ASSERT_TRUE(store.openTable(oldLooped, "x"));
        ASSERT_TRUE(store.renameField("职位", "职务"));
        ASSERT_TRUE(store.goToRecord(2));
        ASSERT_TRUE(store.writeFields({{contact::itemIndex, 2}, {contact::parentIndex, 2}}));
        ASSERT_TRUE(store.goToRecord(3));
        ASSERT_TRUE(store.writeFields({{contact::itemIndex, 1}, {contact::parentIndex, 1}}));
    }
    const QString threeFields = testfiles::homePath("三列.edb");
    {
        RecordStore store;
        ASSERT_TRUE(store.createTable(threeFields, {{"项目编号", FieldType::Integer, 4},
                                                    {"项目名称", FieldType::Text, 40},
                                                    {"备注", FieldType::Memo, 10}}));
    }
    for (const QString& refused : {oldLooped, threeFields}) {
        const QString edt = refused.chopped(4) + ".edt";
        const QByteArray pairBefore = testfiles::digest(refused) + testfiles::digest(edt);
        for (const QStringList& args :
             {QStringList{"tree", refused}, QStringList{"add", refused, "0", "male", "甲"}}) {
            run = runCli(args);
            EXPECT_EQ(run.exitCode, 1) << args.first().toStdString();
            EXPECT_TRUE(run.err.contains("已损坏")) << run.err.toStdString();
        }
        EXPECT_EQ(testfiles::digest(refused) + testfiles::digest(edt), pairBefore)
            << refused.toStdString();
    }

    // An empty marker is a replacement that never began (the marker is written whole before
    // any file moves): marker and staged files go, the pair opens as it was.
    const QString staged = newDatabase("替换.edb");
    testfiles::writeAll(staged + "~swap", QByteArray());
    testfiles::writeAll(staged + "~new", "x\n");
    testfiles::writeAll(staged.chopped(4) + ".edt~new", "x\n");
    const QString stagedDump = runCli({"dump", staged}).out;
    EXPECT_FALSE(stagedDump.isEmpty());
    EXPECT_FALSE(QFile::exists(staged + "~swap") || QFile::exists(staged + "~new") ||
                 QFile::exists(staged.chopped(4) + ".edt~new"));

    // A pipe, a link or a folder where a side file belongs: refused at once, saying which,
    // instead of blocking every open for ever.
    for (const char* side : {"~swap", "-journal", "~new"}) {
        const QString blocked = newDatabase(QStringLiteral("管道%1.edb").arg(side));
        const QString sidePath = blocked + side;
        ASSERT_EQ(::mkfifo(QFile::encodeName(sidePath).constData(), 0600), 0) << side;
        const QByteArray pairBefore =
            testfiles::digest(blocked) + testfiles::digest(blocked.chopped(4) + ".edt");
        for (const char* command : {"dump", "tree"}) {
            run = runCli({command, blocked});
            EXPECT_EQ(run.exitCode, 1) << side << command;
            EXPECT_TRUE(run.err.contains("不是普通文件") && run.err.contains(side))
                << run.err.toStdString();
        }
        EXPECT_EQ(testfiles::digest(blocked) + testfiles::digest(blocked.chopped(4) + ".edt"),
                  pairBefore);
        QFile::remove(sidePath);
        EXPECT_EQ(runCli({"dump", blocked}).exitCode, 0) << side;
    }

    // The work folder of a killed run goes at the next run however young it is, once its run
    // lock is free; a live run's folder stays.
    const QString dead = QDir::tempPath() + "/quelmora-cli-killed";
    const QString live = QDir::tempPath() + "/quelmora-cli-alive";
    for (const QString& folder : {dead, live}) {
        ASSERT_TRUE(QDir().mkpath(folder));
        testfiles::writeAll(folder + "/run.lock", QByteArray());
        testfiles::writeAll(folder + "/临时库.edb", "x");
        const struct timeval tenSecondsAgo[2] = {{::time(nullptr) - 10, 0},
                                                 {::time(nullptr) - 10, 0}};
        ASSERT_EQ(::utimes(QFile::encodeName(folder).constData(), tenSecondsAgo), 0);
    }
    {
        const FileLock liveRun = FileLock::acquire(live + "/run");
        ASSERT_TRUE(liveRun.isHeld());
        EXPECT_EQ(runCli({"add", newDatabase("清理.edb"), "1", "male", "甲"}).exitCode, 0);
        EXPECT_FALSE(QFileInfo::exists(dead));
        EXPECT_TRUE(QFileInfo::exists(live));
    }
    QDir(live).removeRecursively();

    // The .edt of another database beside this .edb: said so, nothing changed.
    const QString first = newDatabase("甲库.edb"), second = newDatabase("乙库.edb");
    ASSERT_TRUE(QFile::remove(first.chopped(4) + ".edt") &&
                QFile::copy(second.chopped(4) + ".edt", first.chopped(4) + ".edt"));
    run = runCli({"dump", first});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_TRUE(run.err.contains("不属于同一个数据库")) << run.err.toStdString();

    // Both files of this database, but from different saves (one restored from a backup): the
    // memos would silently be old or empty. Refused, naming the older file, nothing changed.
    // A save that left the .edt as it was (an add) makes no difference between its copies.
    for (const char* restoredPart : {".edt", ".edb"}) {
        const QString halves = newDatabase(QStringLiteral("两半%1.edb").arg(restoredPart + 1));
        const QString restored = halves.chopped(4) + QLatin1String(restoredPart);
        const QByteArray edtBackup = testfiles::readAll(halves.chopped(4) + ".edt");
        ASSERT_EQ(runCli({"add", halves, "1", "male", "新人"}).exitCode, 0);
        testfiles::writeAll(halves.chopped(4) + ".edt", edtBackup);
        EXPECT_EQ(runCli({"dump", halves}).exitCode, 0);
        const QByteArray backup = testfiles::readAll(restored);
        ASSERT_EQ(runCli({"set", halves, "0", "常规备注", "新的备注"}).exitCode, 0);
        testfiles::writeAll(restored, backup);
        const QByteArray before =
            testfiles::digest(halves) + testfiles::digest(halves.chopped(4) + ".edt");
        for (const char* command : {"dump", "tree"}) {
            run = runCli({command, halves});
            EXPECT_EQ(run.exitCode, 1) << command;
            EXPECT_TRUE(run.err.contains("不是同一次保存的") &&
                        run.err.contains(QStringLiteral("“%1”较旧").arg(restored)))
                << run.err.toStdString();
        }
        EXPECT_EQ(testfiles::digest(halves) + testfiles::digest(halves.chopped(4) + ".edt"),
                  before);
    }

    // An empty or one-byte .edb is damaged, not a database with a password.
    for (const QByteArray& bytes : {QByteArray(), QByteArray("x")}) {
        const QString cut = newDatabase(QStringLiteral("截断%1.edb").arg(bytes.size()));
        testfiles::writeAll(cut, bytes);
        run = runCli({"dump", cut});
        EXPECT_EQ(run.exitCode, 1);
        EXPECT_TRUE(run.err.contains("已损坏")) << run.err.toStdString();
        EXPECT_FALSE(run.err.contains("密码")) << run.err.toStdString();
    }

    // One flipped bit in the records of a plain pair, and in the long values of an encrypted
    // one (where it once read back as empty notes and photos, then was saved so).
    struct Flip {
        const char* name;
        QStringList passwordArgs;
        const char* damagedPart;
    };
    for (const Flip& flip :
         {Flip{"坏.edb", {}, ".edb"}, Flip{"坏密.edb", {"--password-file", "-"}, ".edt"}}) {
        const QString flipped = testfiles::homePath(flip.name);
        const QByteArray password = flip.passwordArgs.isEmpty() ? QByteArray() : "密码\n";
        ASSERT_EQ(
            runCli(QStringList{"sample", flipped, "300"} + flip.passwordArgs, password).exitCode,
            0);
        const QString part = flipped.chopped(4) + QLatin1String(flip.damagedPart);
        QByteArray bytes = testfiles::readAll(part);
        bytes[bytes.size() / 2] = static_cast<char>(bytes[bytes.size() / 2] ^ 0x10);
        testfiles::writeAll(part, bytes);
        const QByteArray flippedBefore = testfiles::digest(flipped) + testfiles::digest(part);
        for (const char* command : {"tree", "dump"}) {
            run = runCli(QStringList{command, flipped} + flip.passwordArgs, password);
            EXPECT_EQ(run.exitCode, 1) << command << flip.name;
            EXPECT_TRUE(run.out.isEmpty()) << command << flip.name;
            EXPECT_TRUE(run.err.contains("已损坏")) << run.err.toStdString();
        }
        EXPECT_EQ(testfiles::digest(flipped) + testfiles::digest(part), flippedBefore) << flip.name;
    }
}

namespace {

// SQLite's variable-length integer at `at`; `at` moves past it.
quint64 readVarint(const QByteArray& bytes, qsizetype& at) {
    quint64 value = 0;
    for (int i = 0; i < 9; ++i) {
        const auto byte = static_cast<quint8>(bytes[at++]);
        if (i == 8)
            return (value << 8) | byte;
        value = (value << 7) | (byte & 0x7f);
        if (!(byte & 0x80))
            break;
    }
    return value;
}

// Makes one record of `table` unreadable while the b-tree stays sound: a text column's length
// in the record header is one byte off, so the record's fields no longer add up to its size.
// SQLite's quick_check passes the page, a read of the record fails. `cell` picks the record on
// the table's first leaf page (the middle one when there are fewer).
void breakOneRecord(const QString& path, const char* table, int cell) {
    SqlConnection conn;
    ASSERT_TRUE(conn.open(path, false, QByteArray()));
    SqlStatement size(conn.handle(), "PRAGMA page_size");
    ASSERT_EQ(size.step(), SQLITE_ROW);
    const qsizetype pageSize = size.columnInt(0);
    SqlStatement root(conn.handle(), "SELECT rootpage FROM sqlite_master WHERE name = ?1");
    root.bindText(1, QString::fromLatin1(table));
    ASSERT_EQ(root.step(), SQLITE_ROW);
    qint64 page = root.columnInt(0);
    conn.close();

    QByteArray bytes = testfiles::readAll(path);
    auto u16 = [&](qsizetype at) {
        return (static_cast<quint8>(bytes[at]) << 8) | static_cast<quint8>(bytes[at + 1]);
    };
    qsizetype start = 0;
    for (;;) { // down the leftmost children to a leaf
        start = (page - 1) * pageSize + (page == 1 ? 100 : 0);
        ASSERT_LT(start, bytes.size());
        if (bytes[start] == 0x0d)
            break;
        ASSERT_EQ(bytes[start], 0x05) << table;
        const qsizetype firstCell = (page - 1) * pageSize + u16(start + 12);
        page = (static_cast<qint64>(u16(firstCell)) << 16) | u16(firstCell + 2);
    }
    const int cells = u16(start + 3);
    ASSERT_GT(cells, 0) << table;
    const int chosen = cell < cells ? cell : cells / 2;
    qsizetype at = (page - 1) * pageSize + u16(start + 8 + 2 * chosen);
    readVarint(bytes, at); // payload size
    readVarint(bytes, at); // row id
    const qsizetype header = at;
    const qsizetype headerEnd = header + static_cast<qsizetype>(readVarint(bytes, at));
    while (at < headerEnd) {
        const quint64 type = readVarint(bytes, at);
        if (type >= 13 && type % 2 == 1) { // a text: its length goes one byte up or down
            bytes[at - 1] = static_cast<char>(bytes[at - 1] ^ 0x02);
            testfiles::writeAll(path, bytes);
            ASSERT_TRUE(conn.open(path, false, QByteArray()));
            SqlStatement check(conn.handle(), "PRAGMA quick_check");
            ASSERT_EQ(check.step(), SQLITE_ROW);
            EXPECT_EQ(check.columnText(0), "ok") << table; // the page itself looks sound
            return;
        }
    }
    FAIL() << "no text in the record of " << table;
}

} // namespace

// A plain file has no page checksums: a record SQLite cannot read (the field list cut short
// at its 70th field, a record, a note) refuses the database as damaged, as a failed checksum
// refuses an encrypted one; it was read as the end of the list, and the next save wrote the
// loss back. Nothing reads or writes it then.
TEST(DamagedFiles, APlainRecordSqliteCannotReadIsRefusedUntouched) {
    struct Case {
        const char* table;
        const char* part;
        int cell;
    };
    for (const Case& c : {Case{"fields", ".edb", 69}, Case{"records", ".edb", 5},
                          Case{"memos", ".edt", 5}, Case{"info", ".edt", 0}}) {
        SCOPED_TRACE(c.table);
        const QString path = testfiles::homePath(QStringLiteral("坏页-%1.edb").arg(c.table));
        ASSERT_EQ(runCli({"sample", path, "300"}).exitCode, 0);
        const QString part = path.chopped(4) + QLatin1String(c.part);
        breakOneRecord(part, c.table, c.cell);
        const QString edt = path.chopped(4) + ".edt";
        const QByteArray before = testfiles::digest(path) + testfiles::digest(edt);
        {
            RecordStore store;
            EXPECT_FALSE(store.openTable(path));
            EXPECT_EQ(store.lastOpenFailure(), RecordStore::OpenFailure::Damaged);
        }
        for (const QStringList& args :
             {QStringList{"dump", path}, QStringList{"add", path, "1", "male", "新人"},
              QStringList{"tree", path}}) {
            const CliRun run = runCli(args);
            EXPECT_EQ(run.exitCode, 1) << args.first().toStdString();
            EXPECT_TRUE(run.out.isEmpty()) << args.first().toStdString();
            EXPECT_TRUE(run.err.contains("已损坏")) << run.err.toStdString();
        }
        EXPECT_EQ(testfiles::digest(path) + testfiles::digest(edt), before);
    }
}

namespace {

// Makes `folder` take no new file: immutable where the system allows it (as root), else
// without write permission. False when neither holds (then the test cannot show the fault).
bool makeReadOnly(const QString& folder) {
    const QString probe = folder + "/probe";
    QProcess::execute("chattr", {"+i", folder});
    if (::getuid() != 0)
        ::chmod(QFile::encodeName(folder).constData(), 0555);
    QFile file(probe);
    if (file.open(QIODevice::WriteOnly)) {
        file.close();
        QFile::remove(probe);
        return false;
    }
    return true;
}

void makeWritable(const QString& folder) {
    QProcess::execute("chattr", {"-i", folder});
    ::chmod(QFile::encodeName(folder).constData(), 0755);
}

} // namespace

// A database on read-only media (here an immutable folder) opens for reading: view, search and
// export work, every edit is refused saying why, and nothing there changes.
TEST(ReadOnlyFolder, OpensForReadingAndRefusesEveryWrite) {
    const QString folder = testfiles::homePath("只读");
    ASSERT_TRUE(QDir().mkpath(folder));
    const QString path = folder + "/光盘.edb";
    ASSERT_EQ(runCli({"sample", path, "30"}).exitCode, 0);
    const QString tree = runCli({"tree", path}).out;
    if (!makeReadOnly(folder)) {
        makeWritable(folder);
        GTEST_SKIP() << "no way to make a read-only folder here";
    }
    const QByteArray before = testfiles::digest(path) + testfiles::digest(folder + "/光盘.edt");

    CliRun run = runCli({"tree", path});
    EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
    EXPECT_EQ(run.out, tree);
    EXPECT_FALSE(run.err.contains("另一个程序")) << run.err.toStdString();
    const QString csv = testfiles::homePath("只读导出.csv");
    run = runCli({"export-csv", path, csv, "--items", "姓名", "--scope", "0"});
    EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
    EXPECT_TRUE(QFileInfo(csv).size() > 0);
    for (const QStringList& args :
         {QStringList{"add", path, "1", "male", "新人"}, QStringList{"rename", path, "2", "新名"},
          QStringList{"delete", path, "3"}}) {
        run = runCli(args);
        EXPECT_EQ(run.exitCode, 1) << args.first().toStdString();
        EXPECT_TRUE(run.err.contains("只读") && run.err.contains("数据库文件没有改变"))
            << run.err.toStdString();
    }
    EXPECT_EQ(testfiles::digest(path) + testfiles::digest(folder + "/光盘.edt"), before);
    makeWritable(folder);
    EXPECT_EQ(runCli({"add", path, "1", "male", "新人"}).exitCode, 0);
}

// A pipe, a folder or a link where the lock file belongs is named as such, not taken for
// another program holding the database.
TEST(ReadOnlyFolder, ALockPathThatIsNoFileIsNamed) {
    const QString path = newDatabase("锁.edb");
    const QString lockPath = path + ".lock";
    const std::function<bool()> makers[] = {
        [&] { return ::mkfifo(QFile::encodeName(lockPath).constData(), 0600) == 0; },
        [&] { return QDir().mkdir(lockPath); },
        [&] { return QFile::link(testfiles::homePath("别处"), lockPath); },
    };
    for (const auto& make : makers) {
        ASSERT_TRUE(make());
        const CliRun run = runCli({"tree", path});
        EXPECT_EQ(run.exitCode, 1);
        EXPECT_TRUE(run.err.contains("不是普通文件") && run.err.contains(".lock"))
            << run.err.toStdString();
        EXPECT_FALSE(run.err.contains("另一个程序")) << run.err.toStdString();
        QFile::remove(lockPath);
        QDir().rmdir(lockPath);
    }
    EXPECT_EQ(runCli({"tree", path}).exitCode, 0);
}
