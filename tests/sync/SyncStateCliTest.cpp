// SPDX-License-Identifier: GPL-3.0-or-later
// The sync state as part of its database, through the real quelmora-cli against Radicale: a
// state lost, half made, of another database or older than the database never doubles or
// deletes anyone; a password change leaves it usable.
#include "RadicaleServer.h"
#include "platform/ProgramDirectory.h"
#include "store/ContactDatabase.h"
#include "store/ContactSchema.h"
#include "store/RecordStore.h"
#include "store/SyncStatePath.h"
#include "store/TableFiles.h"
#include "support/CliRun.h"
#include "support/TestFiles.h"
#include "sync/DavCollection.h"
#include "sync/MappedCard.h"
#include "tree/TreeEditing.h"

#include <QDir>
#include <QFile>
#include <QProcess>

namespace {

// The real quelmora-cli; a sync of many persons takes a while on a busy machine.
CliRun cli(const QStringList& args, const QByteArray& input = {}) {
    return runCli(args, input, 600000);
}

const QString zeroSummary = QStringLiteral("up 0\ndown 0\ndeleted 0\nconflicts 0\ncalendar 0\n");

} // namespace

class SyncStateCli : public RadicaleTest {
protected:
    const QString file = testfiles::homePath(QStringLiteral("状态.edb"));
    const QString passwordFile = testfiles::homePath(QStringLiteral("db-pw"));
    const QString serverPasswordFile = testfiles::homePath(QStringLiteral("server-pw"));
    static constexpr int sampled = 12;

    void SetUp() override {
        RadicaleTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        testfiles::writeAll(passwordFile, QByteArrayLiteral("库口令"));
        testfiles::writeAll(serverPasswordFile, QByteArray(RadicaleServer::password));
        ASSERT_TRUE(makeBook(QStringLiteral("/alice/book/")));
        ASSERT_EQ(cli({QStringLiteral("sample"), file, QString::number(sampled),
                       QStringLiteral("--password-file"), passwordFile})
                      .exitCode,
                  0);
    }
    bool makeBook(const QString& path) {
        return server().makeAddressBook(path, QStringLiteral("通讯录"));
    }
    CliRun sync(const QString& db, const QString& book = QStringLiteral("/alice/book/"),
                const QStringList& more = {}) {
        return cli(QStringList{QStringLiteral("sync"), db, QStringLiteral("--url"),
                               server().url(book).toString(), QStringLiteral("--user"),
                               QString::fromLatin1(RadicaleServer::user),
                               QStringLiteral("--password-file"), serverPasswordFile,
                               QStringLiteral("--db-password-file"), passwordFile} +
                   more);
    }
    CliRun sync() { return syncWith({}); }
    CliRun syncWith(const QStringList& more) {
        return sync(file, QStringLiteral("/alice/book/"), more);
    }
    // The names on the server's cards, sorted.
    QStringList serverNames(const QString& book = QStringLiteral("/alice/book/")) {
        auto http = std::make_shared<davsync::DavHttp>(server().account());
        auto collection = davsync::DavCollection::open(http, server().url(book));
        EXPECT_TRUE(collection.ok());
        if (!collection.ok())
            return {};
        const auto listing = (*collection.value)->changesSince(QString());
        EXPECT_TRUE(listing.ok());
        QStringList hrefs;
        for (const davsync::RemoteItem& item : listing.value->changed)
            hrefs << item.href;
        const auto items = (*collection.value)->fetch(hrefs);
        EXPECT_TRUE(items.ok());
        QStringList names;
        for (const davsync::RemoteItem& item : *items.value)
            names << davsync::mappedCard(item.body)
                         .value_or(davsync::MappedCard{})
                         .texts.value(contact::name);
        names.sort();
        return names;
    }
    // The names of the database's persons, sorted.
    QStringList localNames(const QString& db) {
        RecordStore store;
        ContactDatabase database(store, programDirectory());
        EXPECT_TRUE(treeedit::openDatabase(database, db, QStringLiteral("库口令"), {}));
        QStringList names;
        for (const int record : contact::personsOncePerNumber(store)) {
            store.goToRecord(record);
            names << store.readText(contact::name);
        }
        names.sort();
        return names;
    }
    QStringList localNames() { return localNames(file); }
    // What the database keeps of its sync, or writes there (the test's own way in).
    QString databaseInfo(const QString& key) {
        RecordStore store;
        ContactDatabase database(store, programDirectory());
        EXPECT_TRUE(database.openAsStored(file, QStringLiteral("库口令")));
        return store.tableInfo(key);
    }
    void addPerson(const QString& name) {
        const CliRun added =
            cli({QStringLiteral("add"), file, QStringLiteral("0"), QStringLiteral("male"), name,
                 QStringLiteral("--password-file"), passwordFile});
        ASSERT_EQ(added.exitCode, 0) << added.err.toStdString();
        const QString at = added.out.section(u'=', 1, 1).section(u' ', 0, 0);
        ASSERT_EQ(cli({QStringLiteral("set"), file, at, contact::name, name,
                       QStringLiteral("--password-file"), passwordFile})
                      .exitCode,
                  0);
    }
    TablePaths statePaths(const QString& db) const { return TablePaths::of(syncstate::pathOf(db)); }
    static void expectNoTwice(const QStringList& names) {
        EXPECT_EQ(QSet<QString>(names.begin(), names.end()).size(), names.size())
            << names.join(u' ').toStdString();
    }
};

// A state the program cannot use: the plain pair (with the side files of a rewrite cut short)
// that a kill during its first creation left, or bytes that are no table at all. Made anew and
// matched by UID: nobody twice, nobody deleted, and the user is told.
TEST_F(SyncStateCli, AStateLeftPlainOrDamagedIsRebuiltWithoutDuplicates) {
    const CliRun first = sync();
    ASSERT_EQ(first.exitCode, 0) << first.err.toStdString();
    const QStringList names = localNames();
    ASSERT_EQ(serverNames(), names);
    for (const char* how : {"plain", "damaged"}) {
        SCOPED_TRACE(how);
        const TablePaths state = statePaths(file);
        tablefiles::remove(state);
        if (QByteArray(how) == "plain") {
            RecordStore store;
            ASSERT_TRUE(
                store.createTable(state.edb, {{QStringLiteral("种类"), FieldType::Text, 8},
                                              {QStringLiteral("数据"), FieldType::Memo, 0}}));
            QFile::copy(state.edb, state.staging().edb);
            QFile::copy(state.edt, state.staging().edt);
            testfiles::writeAll(state.edb + QStringLiteral("-journal"), {});
        } else {
            testfiles::writeAll(state.edb, QByteArray(4096, 'x'));
            testfiles::writeAll(state.edt, QByteArray(4096, 'y'));
        }
        const CliRun rebuilt = sync();
        ASSERT_EQ(rebuilt.exitCode, 0) << rebuilt.err.toStdString();
        EXPECT_TRUE(
            rebuilt.out.startsWith(QStringLiteral("up 0\ndown 0\ndeleted 0\nconflicts 0\n")))
            << rebuilt.out.toStdString();
        EXPECT_TRUE(rebuilt.out.contains(QStringLiteral("\n同步状态已重建")))
            << rebuilt.out.toStdString();
        EXPECT_TRUE(RecordStore::isEncrypted(state.edb));
        EXPECT_EQ(localNames(), names);
        EXPECT_EQ(serverNames(), names);
        EXPECT_EQ(sync().out, zeroSummary);
    }
}

// The first sync of a database whose state the older program left plain and half made when it
// was killed: taken as it is, the sync goes through and the state is put under its key.
TEST_F(SyncStateCli, AHalfMadeStateOfTheOlderProgramDoesNotStopTheFirstSync) {
    const TablePaths state = statePaths(file);
    {
        RecordStore store;
        ASSERT_TRUE(store.createTable(state.edb, {{QStringLiteral("种类"), FieldType::Text, 8},
                                                  {QStringLiteral("数据"), FieldType::Memo, 0}}));
    }
    QFile::copy(state.edb, state.staging().edb);
    QFile::copy(state.edt, state.staging().edt);
    const CliRun first = sync();
    ASSERT_EQ(first.exitCode, 0) << first.err.toStdString();
    EXPECT_TRUE(first.out.startsWith(QStringLiteral("up %1\n").arg(sampled)))
        << first.out.toStdString();
    EXPECT_TRUE(RecordStore::isEncrypted(state.edb));
    EXPECT_FALSE(QFile::exists(state.staging().edb));
    EXPECT_EQ(sync().out, zeroSummary);
}

// A password change re-keys the database only: the state stays as it is and opens afterwards.
TEST_F(SyncStateCli, APasswordChangeLeavesTheStateUsable) {
    ASSERT_EQ(sync().exitCode, 0);
    const QByteArray state = testfiles::digest(statePaths(file).edb);
    const QString newPasswordFile = testfiles::homePath(QStringLiteral("new-pw"));
    testfiles::writeAll(newPasswordFile, QByteArrayLiteral("新口令"));
    const CliRun changed =
        cli({QStringLiteral("password"), file, QStringLiteral("--password-file"), passwordFile,
             QStringLiteral("--new-password-file"), newPasswordFile});
    ASSERT_EQ(changed.exitCode, 0) << changed.err.toStdString();
    EXPECT_EQ(testfiles::digest(statePaths(file).edb), state);
    QFile::remove(passwordFile);
    ASSERT_TRUE(QFile::copy(newPasswordFile, passwordFile));
    const CliRun after = sync();
    EXPECT_EQ(after.out, zeroSummary) << after.err.toStdString();
}

// The older program's state, under the database's password with the UID key inside: carried
// over at the next sync, the cards on the server keep their UIDs and nobody is sent again.
TEST_F(SyncStateCli, AnOlderStateIsCarriedOverWithItsUids) {
    ASSERT_EQ(sync().exitCode, 0);
    const QString uidKey = databaseInfo(syncstate::info::uidKey);
    ASSERT_FALSE(uidKey.isEmpty());
    {
        // The state as the older program kept it: the same rows under the database's password,
        // and a database that knows nothing of its sync.
        RecordStore store;
        ContactDatabase database(store, programDirectory());
        ASSERT_TRUE(database.openAsStored(file, QStringLiteral("库口令")));
        const QString raw = store.tableInfo(syncstate::info::stateKey);
        const QString older = testfiles::homePath(QStringLiteral("older.edb"));
        ASSERT_TRUE(
            store.openTableWithKey(syncstate::pathOf(file), QStringLiteral("新"), raw.toLatin1()));
        ASSERT_TRUE(store.createTable(older, store.fields()));
        ASSERT_TRUE(store.openTable(older, QStringLiteral("旧")));
        ASSERT_TRUE(store.setPassword(QStringLiteral("库口令")));
        ASSERT_TRUE(store.appendFrom(QStringLiteral("新")));
        store.closeTable(QStringLiteral("新"));
        store.closeTable(QStringLiteral("旧"));
        ASSERT_TRUE(store.selectTable(ContactDatabase::alias()));
        for (const QString& key :
             {syncstate::info::stateKey, syncstate::info::uidKey, syncstate::info::identity,
              syncstate::info::count, syncstate::info::account, syncstate::info::uids})
            ASSERT_TRUE(store.writeTableInfo(key, QString()));
        database.close();
        const TablePaths from = TablePaths::of(older), to = statePaths(file);
        tablefiles::remove(to);
        ASSERT_TRUE(QFile::rename(from.edb, to.edb) && QFile::rename(from.edt, to.edt));
    }
    const CliRun carried = sync();
    EXPECT_EQ(carried.out, zeroSummary) << carried.err.toStdString();
    EXPECT_EQ(databaseInfo(syncstate::info::uidKey), uidKey);
    EXPECT_EQ(serverNames().size(), sampled);
    EXPECT_EQ(sync().out, zeroSummary);
}

// The state lost after an edit: rebuilt by UID, the edit sent, the server's value kept in the
// note, nobody twice on either side.
TEST_F(SyncStateCli, AStateDeletedAfterAnEditIsRebuiltByUid) {
    ASSERT_EQ(sync().exitCode, 0);
    const QStringList names = localNames();
    const QString at = QStringLiteral("3");
    ASSERT_EQ(cli({QStringLiteral("set"), file, at, QStringLiteral("移动电话1"),
                   QStringLiteral("13912345678"), QStringLiteral("--password-file"), passwordFile})
                  .exitCode,
              0);
    tablefiles::remove(statePaths(file));
    const CliRun rebuilt = sync();
    ASSERT_EQ(rebuilt.exitCode, 0) << rebuilt.err.toStdString();
    EXPECT_TRUE(rebuilt.out.startsWith(QStringLiteral("up 1\n"))) << rebuilt.out.toStdString();
    EXPECT_TRUE(rebuilt.out.contains(QStringLiteral("deleted 0\n")));
    EXPECT_TRUE(rebuilt.out.contains(QStringLiteral("\n同步状态已重建")))
        << rebuilt.out.toStdString();
    EXPECT_EQ(localNames(), names);
    EXPECT_EQ(serverNames(), names);
    EXPECT_EQ(sync().out, zeroSummary);
}

// A database put back to a copy made before its last sync: refused, nothing deleted on the
// server; with --rebuild-state the persons added since the copy come back down.
TEST_F(SyncStateCli, ADatabaseRestoredToAnOlderCopyIsRefusedThenRebuiltOnRequest) {
    ASSERT_EQ(sync().exitCode, 0);
    const TablePaths db = TablePaths::of(file);
    const QByteArray edb = testfiles::readAll(db.edb), edt = testfiles::readAll(db.edt);
    for (const char* name : {"新甲", "新乙", "新丙"})
        addPerson(QString::fromUtf8(name));
    const CliRun added = sync();
    ASSERT_TRUE(added.out.startsWith(QStringLiteral("up 3\n"))) << added.out.toStdString();
    const QStringList all = serverNames();
    ASSERT_EQ(all.size(), sampled + 3);
    testfiles::writeAll(db.edb, edb);
    testfiles::writeAll(db.edt, edt);
    const CliRun refused = sync();
    EXPECT_EQ(refused.exitCode, 1);
    EXPECT_TRUE(refused.err.startsWith(QStringLiteral("数据库比上次同步时旧")))
        << refused.err.toStdString();
    EXPECT_TRUE(refused.err.contains(QStringLiteral("--rebuild-state")));
    EXPECT_EQ(serverNames(), all);
    const CliRun rebuilt = syncWith({QStringLiteral("--rebuild-state")});
    ASSERT_EQ(rebuilt.exitCode, 0) << rebuilt.err.toStdString();
    EXPECT_TRUE(rebuilt.out.startsWith(QStringLiteral("up 0\ndown 3\ndeleted 0\n")))
        << rebuilt.out.toStdString();
    EXPECT_TRUE(rebuilt.out.contains(QStringLiteral("\n同步状态已重建")));
    EXPECT_EQ(serverNames(), all);
    EXPECT_EQ(localNames(), all);
    EXPECT_EQ(sync().out, zeroSummary);
}

// Another database's state copied beside this one (same password): it does not open for this
// database, whose own account and book are used; the other book is not touched.
TEST_F(SyncStateCli, AStateOfAnotherDatabaseIsNotUsed) {
    const QString other = testfiles::homePath(QStringLiteral("另一个.edb"));
    ASSERT_EQ(cli({QStringLiteral("sample"), other, QStringLiteral("20"),
                   QStringLiteral("--password-file"), passwordFile})
                  .exitCode,
              0);
    ASSERT_TRUE(makeBook(QStringLiteral("/alice/other/")));
    ASSERT_EQ(sync(other, QStringLiteral("/alice/other/")).exitCode, 0);
    ASSERT_EQ(sync().exitCode, 0);
    const QStringList mine = localNames(), theirs = serverNames(QStringLiteral("/alice/other/"));
    const TablePaths from = statePaths(other), to = statePaths(file);
    tablefiles::remove(to);
    ASSERT_TRUE(QFile::copy(from.edb, to.edb) && QFile::copy(from.edt, to.edt));
    // Only the password: the account is the database's own.
    const CliRun run =
        cli({QStringLiteral("sync"), file, QStringLiteral("--password-file"), serverPasswordFile,
             QStringLiteral("--db-password-file"), passwordFile});
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    EXPECT_TRUE(run.out.startsWith(QStringLiteral("up 0\ndown 0\ndeleted 0\n")))
        << run.out.toStdString();
    EXPECT_TRUE(run.out.contains(QStringLiteral("\n同步状态已重建")));
    EXPECT_EQ(serverNames(), mine);
    EXPECT_EQ(localNames(), mine);
    EXPECT_EQ(serverNames(QStringLiteral("/alice/other/")), theirs);
    expectNoTwice(serverNames());
}

// A database in a folder that takes no writes is said to be so, not taken for a wrong password.
TEST_F(SyncStateCli, AReadOnlyFolderIsNamed) {
    const QString folder = QFileInfo(file).absolutePath();
    QProcess lock;
    lock.start(QStringLiteral("chattr"), {QStringLiteral("+i"), folder});
    if (!lock.waitForFinished(10000) || lock.exitCode() != 0)
        GTEST_SKIP() << "chattr +i is refused here";
    const CliRun run = sync();
    QProcess::execute(QStringLiteral("chattr"), {QStringLiteral("-i"), folder});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_TRUE(run.err.contains(QStringLiteral("只读"))) << run.err.toStdString();
    EXPECT_TRUE(run.err.contains(QDir::toNativeSeparators(folder))) << run.err.toStdString();
    EXPECT_FALSE(run.err.contains(QStringLiteral("密码"))) << run.err.toStdString();
}
