// SPDX-License-Identifier: GPL-3.0-or-later
#include "SmallTable.h"
#include "store/TableFiles.h"
#include "support/ScriptedDialogs.h"

#include <QFile>
#include <QProcess>
#include <QThread>
#include <gtest/gtest.h>

namespace {

// Tests what RecordStore leaves on disk: encryption, refusal of damaged or mismatched files,
// recovery of a replacement cut short, and actions that span both files. A table is a pair, the
// .edb with the records and the .edt with the long values, so most checks look at both. The usual
// path is to make a small table, close it so the bytes are settled, alter or swap files, then
// reopen and check both the outcome and that a refusal changed nothing. These two strings go one
// into each half.
const QString secretName = QStringLiteral("欧阳秘密");
const QString secretNote = QStringLiteral("绝密备注内容");

// Joins both halves, so a single comparison or search covers the whole table.
QByteArray pairBytes(const QString& path) {
    const TablePaths paths = TablePaths::of(path);
    return testfiles::readAll(paths.edb) + testfiles::readAll(paths.edt);
}

// SQLite can store text as UTF-8 or UTF-16, so both forms are looked for. The UTF-16 length is in
// code units of two bytes, hence the doubling: 欧阳秘密 is 4 units and 8 bytes. Searching one form
// alone could miss text that is there in the clear.
bool containsText(const QByteArray& bytes, const QString& text) {
    return bytes.contains(text.toUtf8()) ||
           bytes.contains(QByteArray(reinterpret_cast<const char*>(text.utf16()), text.size() * 2));
}

// makeSmallTable() leaves the new table open on its record, so the note can be written at once.
// The table is still open on return, which lets the caller set a password directly.
QString makeSecretTable(RecordStore& store) {
    const QString path = makeSmallTable(store, "secret.edb", {secretName});
    EXPECT_TRUE(store.writeField("备注", secretNote));
    return path;
}

TEST(RecordStorePassword, SetChangeAndRemove) {
    RecordStore store;
    const QString path = makeSecretTable(store);
    EXPECT_FALSE(RecordStore::isEncrypted(path));
    EXPECT_TRUE(containsText(pairBytes(path), secretName)); // the check can see plain text

    ASSERT_TRUE(store.setPassword("口令1"));
    EXPECT_EQ(store.readText("名称"), secretName); // still open and readable
    store.closeAllTables();
    EXPECT_TRUE(RecordStore::isEncrypted(path));
    // Taken after the close, and used twice: to look for the plain strings, and as the state that
    // the refused opens below must leave behind.
    const QByteArray encrypted = pairBytes(path);
    EXPECT_FALSE(containsText(encrypted, secretName));
    EXPECT_FALSE(containsText(encrypted, secretNote));

    EXPECT_FALSE(store.openTable(path, "t"));
    EXPECT_FALSE(store.openTable(path, "t", "错误"));
    EXPECT_EQ(pairBytes(path), encrypted); // a failed open changes nothing
    ASSERT_TRUE(store.openTable(path, "t", "口令1"));
    EXPECT_EQ(store.readText("名称"), secretName);
    EXPECT_EQ(store.readText("备注"), secretNote);

    // Changes the password of a table that is already encrypted, which is another case than
    // encrypting a plain one. The old password must stop working, not just the new one start.
    ASSERT_TRUE(store.setPassword("口令2"));
    store.closeAllTables();
    EXPECT_FALSE(store.openTable(path, "t", "口令1"));
    ASSERT_TRUE(store.openTable(path, "t", "口令2"));

    // The way back to a plain pair: the note must survive the removal too, as it lies in the other
    // file.
    ASSERT_TRUE(store.setPassword(""));
    store.closeAllTables();
    EXPECT_FALSE(RecordStore::isEncrypted(path));
    ASSERT_TRUE(store.openTable(path, "t"));
    EXPECT_EQ(store.readText("备注"), secretNote);
}

// A table made under a password is encrypted from its first byte, both files (a work table
// that is never flushed too): nothing of it is ever written in the clear.
TEST(RecordStorePassword, ATableCreatedUnderAPasswordIsEncryptedFromTheStart) {
    for (const RecordStore::Keeping keeping :
         {RecordStore::Keeping::Durable, RecordStore::Keeping::ThisRunOnly}) {
        SCOPED_TRACE(static_cast<int>(keeping));
        RecordStore store;
        const QString path = testfiles::homePath("keyed.edb");
        ASSERT_TRUE(store.createTable(path, smallFields(), "口令", keeping));
        const TablePaths paths = TablePaths::of(path);
        // An unencrypted SQLite file begins with the text "SQLite format 3". Checking before any
        // open or write shows that creation itself already encrypts both files.
        for (const QString& file : {paths.edb, paths.edt})
            EXPECT_NE(testfiles::readAll(file).left(6), QByteArray("SQLite")) << file.toStdString();
        EXPECT_FALSE(store.openTable(path, "t"));
        EXPECT_FALSE(store.openTable(path, "t", "错误"));
        ASSERT_TRUE(store.openTable(path, "t", "口令"));
        if (keeping == RecordStore::Keeping::ThisRunOnly) {
            // The mode is asked for again here because the table was closed after its creation and
            // this is a new open.
            ASSERT_TRUE(store.keepForThisRunOnly());
        }
        ASSERT_TRUE(store.addRecord({{"名称", secretName}, {"备注", secretNote}}));
        store.closeAllTables();
        // Closed first, so that whatever the store still held has reached the files before they
        // are searched.
        EXPECT_FALSE(containsText(pairBytes(path), secretName));
        EXPECT_FALSE(containsText(pairBytes(path), secretNote));
        ASSERT_TRUE(store.openTable(path, "t", "口令"));
        EXPECT_EQ(store.readText("备注"), secretNote);
    }
}

TEST(RecordStorePassword, SortAndCopyKeepThePasswordState) {
    RecordStore store;
    const QString path = makeSecretTable(store);
    ASSERT_TRUE(store.setPassword("pw"));
    const QString sorted = testfiles::homePath("排序库.edb");
    // The sorted copy is a new file, so its encryption has to come from the source table. The open
    // without a password below shows that it is real and not just reported.
    ASSERT_TRUE(store.sortInto(sorted, "数量"));
    EXPECT_TRUE(RecordStore::isEncrypted(sorted));
    EXPECT_FALSE(store.openTable(sorted));
    ASSERT_TRUE(store.openTable(sorted, QString(), "pw"));
    EXPECT_EQ(store.readText("备注"), secretNote);

    // A copy takes the current table's state: a plain table copied over an encrypted one.
    const QString plain = makeSmallTable(store, "plain.edb", {"明文"}, "明");
    ASSERT_TRUE(store.copyInto(sorted + "x"));
    // The target is still open from the check above and has to be let go before it is replaced.
    // The plain table stays current.
    store.closeTable(sorted);
    ASSERT_TRUE(store.copyInto(sorted));
    // The overwritten file was encrypted; what counts is the state of the source, not of the file
    // that stood there.
    EXPECT_FALSE(RecordStore::isEncrypted(sorted));
    ASSERT_TRUE(store.openTable(sorted, "s"));
    EXPECT_EQ(store.readText("名称"), "明文");
    (void)path;
    (void)plain;
}

TEST(RecordStorePassword, PromptGoesThroughTheDialogSeam) {
    ScriptedDialogs answers;
    // One answer for two prompts: the second finds the queue empty, which stands for a dialog that
    // was cancelled.
    answers.passwords.enqueue(QStringLiteral("输入的口令"));
    RecordStore store;
    EXPECT_EQ(store.promptPassword(), "输入的口令");
    EXPECT_EQ(store.promptPassword(), ""); // cancelled
    // The cancelled prompt counts as well: it was shown and then gave no password.
    ASSERT_EQ(answers.shown.size(), 2);
    EXPECT_EQ(answers.shown[0].kind, "password");
}

TEST(RecordStoreFiles, BadFilesFailToOpenAndStayUnchanged) {
    RecordStore store;
    const QString good = makeSmallTable(store, "good.edb", {"甲", "乙"});
    // Makes both files large enough that a third of the .edb is a file with its start intact and
    // most of its content cut off.
    for (int i = 0; i < 300; ++i) {
        EXPECT_TRUE(store.addBlankRecord());
        EXPECT_TRUE(
            store.writeFields({{"名称", QString(20, u'名')}, {"备注", QString(300, u'注')}}));
    }
    store.closeAllTables();
    const TablePaths goodPaths = TablePaths::of(good);

    struct Case {
        const char* name;
        QByteArray edb;
        QByteArray edt;
    };
    // Read after everything is closed, so the bytes are those of a complete, settled pair. All but
    // one of the bad cases pair one spoiled half with a good one.
    const QByteArray goodEdb = testfiles::readAll(goodPaths.edb);
    const QByteArray goodEdt = testfiles::readAll(goodPaths.edt);
    QByteArray foreign; // a plain SQLite file that is not ours
    {
        const QString path = testfiles::homePath("foreign.db");
        SqlConnection conn;
        // The file does not exist yet, so the connection is told to create it. It is an intact
        // database that merely lacks what the store expects in its own tables.
        ASSERT_TRUE(conn.open(path, true, QByteArray()));
        ASSERT_TRUE(conn.exec("CREATE TABLE people(name TEXT); INSERT INTO people VALUES('x')"));
        conn.close();
        foreign = testfiles::readAll(path);
    }
    const Case cases[] = {
        {"text file", "姓名,电话\n张三,123\n", goodEdt},
        {"foreign sqlite", foreign, foreign},
        {"truncated edb", goodEdb.left(goodEdb.size() / 3), goodEdt},
        {"empty edb", QByteArray(), goodEdt},
        {"edt of another table", goodEdb,
         testfiles::readAll(TablePaths::of(makeSmallTable(store, "o.edb", {})).edt)},
    };
    // Building the last case made and opened another table; it is closed before the trials start.
    store.closeAllTables();
    for (const Case& c : cases) {
        const TablePaths paths =
            TablePaths::of(testfiles::homePath(QStringLiteral("bad-%1.edb").arg(c.name)));
        testfiles::writeAll(paths.edb, c.edb);
        testfiles::writeAll(paths.edt, c.edt);
        // Taken from the spoiled files as written, so the check after the refusal notices any
        // repair, conversion or added header.
        const QByteArray before = testfiles::digest(paths.edb) + testfiles::digest(paths.edt);
        EXPECT_FALSE(store.openTable(paths.edb, "bad")) << c.name;
        EXPECT_EQ(testfiles::digest(paths.edb) + testfiles::digest(paths.edt), before) << c.name;
    }
    // A missing file or a missing companion is not created.
    const TablePaths lonely = TablePaths::of(testfiles::homePath("lonely.edb"));
    // A good .edb without its .edt. Creating an empty companion would make the table open with its
    // long values gone, so the open must fail and leave no new file.
    testfiles::writeAll(lonely.edb, goodEdb);
    EXPECT_FALSE(store.openTable(lonely.edb));
    EXPECT_FALSE(QFile::exists(lonely.edt));
    EXPECT_FALSE(store.openTable(testfiles::homePath("missing.edb")));
    EXPECT_FALSE(QFile::exists(testfiles::homePath("missing.edb")));
    EXPECT_TRUE(store.openTable(good)); // the original is fine
}

// Both files of one table, but from different saves (one put back from a copy): the memos
// would silently be old, so the pair is refused, the older file named and nothing written.
// A companion of another table is refused as foreign. A save that left the .edt alone (a new
// record without long values) makes its copies interchangeable.
TEST(RecordStoreFiles, HalvesOfDifferentSavesAreRefused) {
    enum class Restored { Edt, Edb, EdtAfterAnAdd, ForeignEdt };
    const struct {
        const char* name;
        Restored restored;
        RecordStore::OpenFailure failure;
    } cases[] = {
        {"older edt", Restored::Edt, RecordStore::OpenFailure::MismatchedHalves},
        {"older edb", Restored::Edb, RecordStore::OpenFailure::MismatchedHalves},
        {"edt copy from before an add", Restored::EdtAfterAnAdd, RecordStore::OpenFailure::None},
        {"edt of another table", Restored::ForeignEdt, RecordStore::OpenFailure::ForeignCompanion},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        RecordStore store;
        const QString path =
            makeSmallTable(store, QStringLiteral("halves-%1.edb").arg(c.name), {"甲"});
        ASSERT_FALSE(path.isEmpty());
        ASSERT_TRUE(store.goToRecord(1));
        ASSERT_TRUE(store.writeFields({{"备注", QStringLiteral("旧的备注")}}));
        store.closeAllTables();
        const TablePaths paths = TablePaths::of(path);
        // The half named here is saved now and put back after a later save. In the refused cases
        // with mismatched halves it is therefore the older one, and its path is what the store
        // must report.
        const QString copied = c.restored == Restored::Edb ? paths.edb : paths.edt;
        // Read between two closes: it holds the state with the old memo, before the second save.
        QByteArray copy = testfiles::readAll(copied);
        ASSERT_TRUE(store.openTable(path, "小表"));
        // The new record gets only a short name, so this save has no long value to store and
        // leaves the .edt alone. The other cases change the memo, which does reach the .edt.
        if (c.restored == Restored::EdtAfterAnAdd) {
            ASSERT_TRUE(store.addBlankRecord());
            ASSERT_TRUE(store.writeFields({{"名称", QStringLiteral("乙")}}));
        } else {
            ASSERT_TRUE(store.goToRecord(1));
            ASSERT_TRUE(store.writeFields({{"备注", QStringLiteral("新的备注")}}));
        }
        store.closeAllTables();
        // The other table is made by the same helper with the same single name, so its .edt has
        // the same structure. Only its identity can give it away.
        if (c.restored == Restored::ForeignEdt) {
            RecordStore other;
            const QString foreign =
                makeSmallTable(other, QStringLiteral("halves-other-%1.edb").arg(c.name), {"甲"});
            other.closeAllTables();
            copy = testfiles::readAll(TablePaths::of(foreign).edt);
        }
        testfiles::writeAll(copied, copy);
        // Taken after the old half is put back, so it describes the mixed pair that a refused open
        // must leave as it is.
        const QByteArray before = testfiles::digest(paths.edb) + testfiles::digest(paths.edt);
        const bool opened = store.openTable(path, "小表");
        EXPECT_EQ(store.lastOpenFailure(), c.failure);
        if (c.failure == RecordStore::OpenFailure::None) {
            ASSERT_TRUE(opened);
            EXPECT_EQ(column(store, "名称"), QStringList({"甲", "乙"}));
            ASSERT_TRUE(store.goToRecord(1));
            // The memo was never changed in this case, so the old text is the right one and the
            // restored copy lost nothing.
            EXPECT_EQ(store.readText("备注"), QStringLiteral("旧的备注"));
            store.closeAllTables();
            continue;
        }
        EXPECT_FALSE(opened);
        // Only a mismatch names a file. For a foreign companion the failure code alone is checked.
        if (c.failure == RecordStore::OpenFailure::MismatchedHalves) {
            EXPECT_EQ(store.lastSideFileInTheWay(), copied);
        }
        EXPECT_EQ(testfiles::digest(paths.edb) + testfiles::digest(paths.edt), before);
    }
}

// Reads the pair's identity from the info table through a connection of its own, without going
// through RecordStore, whose open might itself finish or refuse a replacement. The result is an
// empty string when the file does not open under the key or has no such row.
QString pairIdOf(const QString& edb, const QByteArray& key = QByteArray()) {
    SqlConnection conn;
    if (!conn.open(edb, false, key))
        return QString();
    SqlStatement q(conn.handle(), QStringLiteral("SELECT value FROM info WHERE key = 'pair'"));
    return q.step() == SQLITE_ROW ? q.columnText(0) : QString();
}

// A rewrite of a pair cut short between its marker and its renames is finished at the next
// open only when the files to move in are the pair the marker names, under the key given;
// anything else (garbage, another table's pair, an empty marker) is left as found.
TEST(RecordStoreFiles, AReplacementCutShortIsFinishedOnlyWhenVerified) {
    // How far the replacement had got when it was cut short. The .edt moves before the .edb, so
    // the state halfway has only the .edb left in staging.
    enum class Staged { Both, EdbOnly, Neither, Garbage, NoMarker };
    struct Case {
        const char* name;
        Staged staged;
        bool markerNamesPair;
        bool finished;
    };
    // The last two columns are whether the marker carries the new pair's identity and whether the
    // open should finish the move. All three stages of a real interruption are finished, even the
    // one where nothing is left to move.
    const Case cases[] = {
        {"both staged", Staged::Both, true, true},
        {"edt already moved in", Staged::EdbOnly, true, true},
        {"both moved in, marker left", Staged::Neither, true, true},
        {"marker names another pair", Staged::Both, false, false},
        {"garbage staged", Staged::Garbage, true, false},
        {"staging without marker", Staged::NoMarker, true, false},
    };
    int n = 0;
    for (const Case& c : cases) {
        RecordStore store;
        // The number goes up here and is used again on the next line, so each case has its own
        // target and fresh pair, such as target1 and fresh1, and no leftovers of an earlier case.
        const QString path = makeSmallTable(store, QStringLiteral("target%1.edb").arg(++n), {"旧"});
        const QString fresh = makeSmallTable(store, QStringLiteral("fresh%1.edb").arg(n), {"新"});
        store.closeAllTables();
        const TablePaths target = TablePaths::of(path);
        const TablePaths staging = target.staging();
        const TablePaths made = TablePaths::of(fresh);
        // Has to be read before the switch below renames the fresh .edb away. The identity travels
        // inside the file, so it still fits after the move.
        QString marker = pairIdOf(made.edb);
        // The old pair's own identity is a well-formed value that fits the target but not the
        // staged files, so the staged pair must not be moved in.
        if (!c.markerNamesPair)
            marker = pairIdOf(target.edb);
        // QFile::rename() does not replace an existing file, so the target is removed first.
        // Without that, the cases that move onto the old pair would fail in their setup.
        auto move = [](const QString& from, const QString& to) {
            QFile::remove(to);
            return QFile::rename(from, to);
        };
        switch (c.staged) {
        case Staged::Both:
        case Staged::NoMarker:
            ASSERT_TRUE(move(made.edb, staging.edb) && move(made.edt, staging.edt));
            break;
        case Staged::EdbOnly:
            // The new .edt now stands beside the old .edb. The pair in place is useless by itself
            // until the staged .edb follows.
            ASSERT_TRUE(move(made.edb, staging.edb) && move(made.edt, target.edt));
            break;
        case Staged::Neither:
            // Both files are in place and only the marker remains. The open must see that the pair
            // there is the one named and clear the marker.
            ASSERT_TRUE(move(made.edb, target.edb) && move(made.edt, target.edt));
            break;
        case Staged::Garbage:
            // The marker names a real pair, but these files are not it: a correct marker alone
            // must not be enough to overwrite the table.
            testfiles::writeAll(staging.edb, "x\n");
            testfiles::writeAll(staging.edt, "x\n");
            break;
        }
        if (c.staged != Staged::NoMarker)
            testfiles::writeAll(target.swapMarker(), marker.toLatin1());
        // Covers the files in place, not the staged ones. It is taken after the setup, so it
        // includes what the switch moved in.
        const QByteArray before = pairBytes(path);

        const bool opened = store.openTable(path, "t");
        // Staging without a marker means that the replacement never reached its final step. The
        // old pair is still whole, so it opens with its old content and the staged files are
        // cleared away.
        if (c.finished || c.staged == Staged::NoMarker) {
            ASSERT_TRUE(opened) << c.name;
            EXPECT_EQ(store.readText("名称"), c.finished ? "新" : "旧") << c.name;
            EXPECT_FALSE(QFile::exists(target.swapMarker())) << c.name;
            EXPECT_FALSE(QFile::exists(staging.edb) || QFile::exists(staging.edt)) << c.name;
        } else {
            EXPECT_FALSE(opened) << c.name;
            EXPECT_EQ(store.lastOpenFailure(), RecordStore::OpenFailure::UnfinishedReplacement)
                << c.name;
            // In the refused cases the pair in place, the marker and the staged files must all
            // survive, so that nothing is lost which could still settle the matter.
            EXPECT_EQ(pairBytes(path), before) << c.name;
            EXPECT_TRUE(QFile::exists(target.swapMarker()) && QFile::exists(staging.edb)) << c.name;
        }
    }

    // A password change cut short: the new pair is under the new key, so only that key
    // finishes it; the old one is refused without touching anything.
    RecordStore store;
    const QString path = makeSmallTable(store, "rekey.edb", {"旧"});
    const QString fresh = makeSmallTable(store, "rekey-new.edb", {"新"});
    // The pair made last is the current table, so this encrypts the replacement and leaves
    // rekey.edb plain.
    ASSERT_TRUE(store.setPassword("新密码"));
    store.closeAllTables();
    const TablePaths target = TablePaths::of(path);
    const TablePaths made = TablePaths::of(fresh);
    ASSERT_TRUE(QFile::rename(made.edb, target.staging().edb) &&
                QFile::rename(made.edt, target.staging().edt));
    // The staged .edb is already encrypted, so its identity can be read only with the new
    // password.
    testfiles::writeAll(target.swapMarker(),
                        pairIdOf(target.staging().edb, QByteArray("新密码")).toLatin1());
    const QByteArray before = pairBytes(path);
    // The pair in place is plain and would open without a password by itself. The marker has to be
    // heeded first, or the old content would appear as if the change had never begun.
    EXPECT_FALSE(store.openTable(path, "t"));
    EXPECT_EQ(pairBytes(path), before);
    // The refusal above must have kept the marker and the staged files, since this open finishes
    // the move from them.
    ASSERT_TRUE(store.openTable(path, "t", "新密码"));
    EXPECT_EQ(store.readText("名称"), "新");
}

TEST(RecordStoreFiles, AnActionCommitsItsWritesTogether) {
    RecordStore writer;
    const QString path = makeSmallTable(writer, "t.edb", {"甲", "乙", "丙"});
    {
        RecordStore::Action action(writer);
        // The empty condition matches all three records, so 1, 2, 3 become 7, 7, 7 in the .edb.
        // The memo written next goes to the .edt, which makes the action span both files.
        EXPECT_TRUE(writer.replaceWhere({}, {Assignment("数量", QVariant(7))}));
        writer.goToRecord(2);
        EXPECT_TRUE(writer.writeField("备注", "改过"));
        RecordStore reader; // another program sees nothing before the action ends
        ASSERT_TRUE(reader.openTable(path, "r"));
        EXPECT_EQ(column(reader, "数量"), QStringList({"1", "2", "3"}));
        EXPECT_EQ(column(reader, "备注"), QStringList({"", "", ""}));
        // Called while the other reader is still open; an open table elsewhere must not keep the
        // action from ending.
        EXPECT_TRUE(action.commit());
    }
    // A new store reads from the files, so it shows what was really committed and not what the
    // writer keeps in memory.
    RecordStore reader;
    ASSERT_TRUE(reader.openTable(path, "r"));
    EXPECT_EQ(column(reader, "数量"), QStringList({"7", "7", "7"}));
    EXPECT_EQ(column(reader, "备注"), QStringList({"", "改过", ""}));
}

// The first failed write of an action loses all of it: later writes are refused, and what
// came before is undone in the files and in memory. Leaving without commit() undoes too.
TEST(RecordStoreFiles, AnActionIsAllOrNothing) {
    RecordStore writer;
    const QString path = makeSmallTable(writer, "t.edb", {"甲", "乙", "丙"});
    {
        RecordStore::Action action(writer);
        EXPECT_TRUE(writer.replaceWhere({}, {Assignment("数量", QVariant(7))}));
        writer.goToRecord(2);
        EXPECT_TRUE(writer.writeField("备注", "改过"));
        EXPECT_FALSE(writer.actionFailed());
        // A field that does not exist makes a write fail reliably without any damage to the files.
        // The two good writes before it are what must be undone.
        EXPECT_FALSE(writer.writeField("没有这个字段", 1));
        EXPECT_TRUE(writer.actionFailed());
        EXPECT_FALSE(writer.writeField("备注", "之后")); // refused: the action is lost
        EXPECT_FALSE(action.commit());
    }
    // Read through the writer, whose own view of the records had already changed to 7 and must go
    // back as well.
    EXPECT_EQ(column(writer, "数量"), QStringList({"1", "2", "3"}));
    {
        // No write fails here: leaving the scope without commit() is the only reason for the undo.
        // It also shows that a new action can begin after a lost one.
        RecordStore::Action abandoned(writer);
        EXPECT_TRUE(writer.replaceWhere({}, {Assignment("数量", QVariant(5))}));
    }
    EXPECT_EQ(column(writer, "数量"), QStringList({"1", "2", "3"}));
    // The checks above went through the writer; this one shows that the files hold none of the
    // three undone writes either.
    RecordStore reader;
    ASSERT_TRUE(reader.openTable(path, "r"));
    EXPECT_EQ(column(reader, "数量"), QStringList({"1", "2", "3"}));
    EXPECT_EQ(column(reader, "备注"), QStringList({"", "", ""}));
}

// A writer killed at arbitrary moments of multi-record changes across both files leaves a pair
// that opens with each change either complete or absent.
TEST(RecordStoreFiles, KilledWriterLeavesAllOrNothing) {
    const int rows = 200;
    RecordStore store;
    const QString path = makeSmallTable(store, "crash.edb", {});
    for (int i = 0; i < rows; ++i) {
        EXPECT_TRUE(store.addBlankRecord());
        // The number and the memo agree from the start (0 and 第0轮), so the check below also holds
        // for a writer killed before its first commit.
        EXPECT_TRUE(store.writeFields({{"数量", 0}, {"备注", "第0轮"}}));
    }
    // The writer is another process and opens the same files, so this one lets go of them first.
    store.closeAllTables();

    for (int round = 0; round < 6; ++round) {
        QProcess victim;
        victim.start(QStringLiteral(CRASH_WRITER), {path});
        // The writer prints a line once it has opened the table. Waiting for it keeps the kill
        // from falling into the program's start, where nothing would be tested.
        ASSERT_TRUE(victim.waitForReadyRead(20000)) << "writer did not start";
        // The delays are 15, 52, 89, 126, 163 and 200 ms, so the kills fall at different points of
        // the writer's work.
        QThread::msleep(static_cast<unsigned long>(15 + 37 * round));
        victim.kill();
        // Waits until the process is really gone, so that it no longer writes or holds locks when
        // the table is opened here.
        victim.waitForFinished();

        ASSERT_TRUE(store.openTable(path, "c")) << "round " << round;
        // Taken from the first record after the open; which round it is does not matter, only that
        // all the others agree. The next writer goes on from this number plus one.
        const int value = store.readInt("数量");
        for (store.goToFirst(); !store.atEnd(); store.skipRecord()) {
            ASSERT_EQ(store.readInt("数量"), value)
                << "round " << round << " record " << store.recordNumber();
            // The number lies in the .edb and the memo in the .edt. Comparing them catches a round
            // that reached one file but not the other, which equal numbers alone would not show.
            ASSERT_EQ(store.readText("备注"), QStringLiteral("第%1轮").arg(value));
        }
        store.closeAllTables();
    }
}

} // namespace
