// SPDX-License-Identifier: GPL-3.0-or-later
#include "sync/SyncSession.h"
#include "RadicaleServer.h"
#include "platform/ProgramDirectory.h"
#include "store/ContactDatabase.h"
#include "store/ContactSchema.h"
#include "store/RecordStore.h"
#include "support/TestFiles.h"
#include "sync/DavCollection.h"
#include "tree/TreeEditing.h"

namespace {

// The session the window and the command line both run, on a real database and a real
// Radicale with two address books.
class SyncSessionTest : public RadicaleTest {
protected:
    // Declared before db, which is constructed with it: members are built in declaration order and
    // destroyed in reverse, so the store outlives the database using it.
    RecordStore store;
    ContactDatabase db{store, programDirectory()};
    const QString path = testfiles::homePath(QStringLiteral("会话.edb"));

    void SetUp() override {
        RadicaleTest::SetUp();
        // A skip or fatal failure in the base SetUp only returns from that function, so it has to
        // be checked here before server() is used.
        if (IsSkipped() || HasFatalFailure())
            return;
        ASSERT_TRUE(
            server().makeAddressBook(QStringLiteral("/alice/book/"), QStringLiteral("通讯录")));
        ASSERT_TRUE(
            server().makeAddressBook(QStringLiteral("/alice/other/"), QStringLiteral("另一个")));
        ASSERT_TRUE(treeedit::createDatabase(db, path, {QStringLiteral("朋友")}));
        for (const QString& name : {QStringLiteral("张三"), QStringLiteral("李四")}) {
            // The place is asked for again in each round, because the insert before it has added a
            // child at the end.
            const treeedit::Placement place = treeedit::lastChildOf(db, 0);
            ASSERT_GT(treeedit::insertItemRecord(db, name, place.position, place.parent,
                                                 contact::MaleIcon, true),
                      0);
        }
    }

    // An empty book leaves addressBook empty, which stands for no book named. The password is not
    // part of the account; it goes to connectionFor separately.
    davsync::Account account(const QString& book) {
        davsync::Account a;
        a.url = server().url(QStringLiteral("/alice/")).toString();
        a.user = QString::fromLatin1(RadicaleServer::user);
        a.addressBook = book.isEmpty() ? QString() : server().url(book).toString();
        return a;
    }

    // Each call runs a new session on the same db, so anything a later call knows of an earlier
    // one comes through the database. A session that does not open is returned as an outcome with
    // its failure text, so callers need to check only failure.
    davsync::SessionOutcome sync(const davsync::Account& wanted) {
        davsync::SyncSession session(db);
        if (!session.open([] { return false; }, davsync::olderDatabaseRefusal())) {
            davsync::SessionOutcome failed;
            failed.failure = session.failure();
            return failed;
        }
        return session.run(wanted,
                           davsync::connectionFor(wanted,
                                                  QString::fromLatin1(RadicaleServer::password),
                                                  std::chrono::seconds(60)),
                           {}, QDate(2026, 5, 1));
    }

    // Counts the cards over a connection of its own, independent of the session under test. An
    // empty token asks for changes since nothing, so the changed list holds the whole book.
    // Failures return -1, which matches no expected count; EXPECT is used because ASSERT cannot
    // stand in a function that returns a value.
    int cardsIn(const QString& book) {
        auto http = std::make_shared<davsync::DavHttp>(server().account());
        auto collection = davsync::DavCollection::open(http, server().url(book));
        EXPECT_TRUE(collection.ok());
        if (!collection.ok())
            return -1;
        const auto listing = (*collection.value)->changesSince({});
        EXPECT_TRUE(listing.ok());
        return listing.ok() ? int(listing.value->changed.size()) : -1;
    }
};

// Once persons were synced, another server or another address book is refused by the same rule
// for the window and the command line, before anything is sent; the stored one still syncs.
TEST_F(SyncSessionTest, RefusesAnotherAddressBookOnceAnyoneWasSynced) {
    // The book made second is synced first, so that the last part of the test can tell the stored
    // book from the first one found.
    const davsync::SessionOutcome first = sync(account(QStringLiteral("/alice/other/")));
    ASSERT_TRUE(first.failure.isEmpty()) << first.failure.toStdString();
    EXPECT_EQ(first.summary.up, 2);
    EXPECT_EQ(first.account.addressBook, server().url(QStringLiteral("/alice/other/")).toString());

    // Taken after the first sync has written its results, so a difference later can only come from
    // the refused runs.
    const QByteArray before = testfiles::digest(path);
    davsync::Account otherServer = account({});
    // Same host and login, only the path differs: /bob/ instead of /alice/ already counts as
    // another server. No book is named, so the refusal has to rest on the url.
    otherServer.url = server().url(QStringLiteral("/bob/")).toString();
    struct Case {
        const char* name;
        davsync::Account wanted;
        const char* said;
    } cases[] = {
        {"another address book", account(QStringLiteral("/alice/book/")), "已经与通讯簿"},
        {"another server", otherServer, "已经与另一个服务器同步过"},
    };
    for (const Case& c : cases) {
        davsync::SyncSession session(db);
        ASSERT_TRUE(session.open([] { return false; }, {})) << session.failure().toStdString();
        // The check alone gives the reason without a run; the run below must fail with the same
        // words.
        EXPECT_TRUE(session.refused(c.wanted).contains(QString::fromUtf8(c.said))) << c.name;
        const davsync::SessionOutcome refused = session.run(
            c.wanted,
            davsync::connectionFor(c.wanted, QString::fromLatin1(RadicaleServer::password),
                                   std::chrono::seconds(60)),
            {}, QDate(2026, 5, 1));
        EXPECT_FALSE(refused.connected) << c.name;
        EXPECT_TRUE(refused.failure.contains(QString::fromUtf8(c.said)))
            << c.name << ": " << refused.failure.toStdString();
    }
    EXPECT_EQ(cardsIn(QStringLiteral("/alice/book/")), 0);
    EXPECT_EQ(testfiles::digest(path), before);

    // No address book named (the command line names none, the window's choice was cleared):
    // the stored one is taken, not the first one found.
    const davsync::SessionOutcome again = sync(account({}));
    ASSERT_TRUE(again.failure.isEmpty()) << again.failure.toStdString();
    EXPECT_EQ(again.account.addressBook.toStdString(),
              server().url(QStringLiteral("/alice/other/")).toString().toStdString());
    // One sum covers the three counts: both persons are already on the server, so nothing may move
    // in either direction.
    EXPECT_EQ(again.summary.up + again.summary.down + again.summary.deleted, 0);
    EXPECT_FALSE(again.summary.deletionsHeld);
    EXPECT_EQ(cardsIn(QStringLiteral("/alice/other/")), 2);
    EXPECT_EQ(cardsIn(QStringLiteral("/alice/book/")), 0);
}

} // namespace
