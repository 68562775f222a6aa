// SPDX-License-Identifier: GPL-3.0-or-later
#include "SyncFixture.h"

#include "store/TableFiles.h"
#include "tree/TreeTable.h"

#include <QFile>

using namespace davsync;

namespace {

// Checks two-way syncing of people with an address book kept in memory: edits, deletions,
// conflicts, broken runs and lost state. A typical test adds people, runs a first sync() that
// levels both sides and fills the state, changes one side or both, and syncs again. The state is
// what tells an edit from a mere difference, so the first run matters. persons() and cards()
// describe the two sides in the same form, name|mobile|email|note, so comparing them shows whether
// they match; a last sync with all counts 0 shows that nothing is left to do.
const QByteArray card1 =
    "BEGIN:VCARD\r\nVERSION:3.0\r\nUID:phone-1\r\nFN:手机甲\r\nN:手机;甲;;;\r\n"
    "TEL;TYPE=CELL:13600000001\r\nEND:VCARD\r\n";
// Unlike card1 this card has no UID and uses another vCard version, so it cannot be recognised by
// a UID of its own.
const QByteArray card2 = "BEGIN:VCARD\r\nVERSION:4.0\r\nFN:手机乙\r\n"
                         "EMAIL;TYPE=home:yi@example.com\r\nEND:VCARD\r\n";

// Expects a successful sync, so it does not suit runs meant to fail. Deletions of both sides are
// added up: one here and one there count as 2. `retry` is not looked at.
void expectCounts(const ContactOutcome& o, int up, int down, int deleted, int conflicts) {
    EXPECT_TRUE(o.ok) << o.failure.toStdString();
    EXPECT_EQ(o.up, up);
    EXPECT_EQ(o.down, down);
    EXPECT_EQ(o.deletedHere + o.deletedThere, deleted);
    EXPECT_EQ(o.conflicts.size(), conflicts);
}

} // namespace

class ContactSync : public SyncFixture {};

TEST_F(ContactSync, FirstSyncSendsEveryPersonOnceAndTheNextSendsNothing) {
    for (int k = 1; k <= 3; ++k)
        addPerson(QStringLiteral("人%1").arg(k), QStringLiteral("1390000000%1").arg(k));
    // The three people go up; the arguments are sent, taken, deleted and conflicts.
    expectCounts(sync(), 3, 0, 0, 0);
    EXPECT_EQ(book.resources.size(), 3);
    EXPECT_EQ(cards(), persons());
    reopen(); // the state is on disk, under the key the database keeps
    EXPECT_TRUE(RecordStore::isEncrypted(StateTable::pathFor(path)));
    // After reopen() the sync still finds nothing to do, so what it knows came from the files.
    expectCounts(sync(), 0, 0, 0, 0);
    EXPECT_EQ(book.resources.size(), 3);
}

TEST_F(ContactSync, APasswordChangeTakesTheStateAlong) {
    addPerson(QStringLiteral("张三"), QStringLiteral("13900000001"));
    expectCounts(sync(), 1, 0, 0, 0);
    ASSERT_TRUE(db.setPassword(QStringLiteral("新钥匙")));
    password = QStringLiteral("新钥匙");
    reopen();
    expectCounts(sync(), 0, 0, 0, 0);
    // A separate store, so nothing already open can help; the old password must no longer open the
    // state table.
    RecordStore other;
    EXPECT_FALSE(other.openTable(StateTable::pathFor(path), {}, QStringLiteral("钥匙")));
}

struct MergeCase {
    const char* name;
    QString localMobile;   // empty: no local edit
    QByteArray remoteFrom; // empty: no remote edit
    QByteArray remoteTo;
    QString mobile, email; // both sides afterwards
    QString noteLine;      // a conflict line in the note, both sides
    int up, down, conflicts;
};

class Merge : public SyncFixture, public testing::WithParamInterface<MergeCase> {};

// The first sync creates the common starting point against which both edits are measured. The
// checks then cover the local record, the reported conflict and the card on the server.
TEST_P(Merge, BothSidesEndAlike) {
    const MergeCase& c = GetParam();
    const int n =
        addPerson(QStringLiteral("张三"), QStringLiteral("13900000001"), "zs@example.com");
    expectCounts(sync(), 1, 0, 0, 0);
    if (!c.localMobile.isEmpty())
        set(n, QStringLiteral("移动电话1"), c.localMobile);
    if (!c.remoteFrom.isEmpty())
        book.edit(book.hrefOfName(QStringLiteral("张三")), c.remoteFrom, c.remoteTo);
    const ContactOutcome o = sync();
    expectCounts(o, c.up, c.down, 0, c.conflicts);
    EXPECT_EQ(get(n, QStringLiteral("移动电话1")), c.mobile);
    EXPECT_EQ(get(n, QStringLiteral("个人电邮1")), c.email);
    EXPECT_EQ(get(n, QStringLiteral("常规备注")), c.noteLine);
    if (c.conflicts > 0) {
        // expectCounts only marks a failure and returns, so this assertion is needed to stop the
        // test before front() is called on an empty list.
        ASSERT_FALSE(o.conflicts.empty());
        EXPECT_EQ(o.conflicts.front().field, QStringLiteral("移动电话1"));
        EXPECT_EQ(o.conflicts.front().name, QStringLiteral("张三"));
    }
    EXPECT_EQ(cards(), persons());
    expectCounts(sync(), 0, 0, 0, 0); // nothing left over
}

// Edits to different fields both survive: one card goes up and one change comes down. The same
// edit on both sides needs no transfer at all. In the conflict row the mobile ends in 2 here and
// in 3 on the server: the local value wins, the server's goes into the note, and since both sides
// then change, the counts are 1 up, 1 down and 1 conflict. Each row's name becomes part of the
// test's name, so it must be unique and free of spaces and dashes.
INSTANTIATE_TEST_SUITE_P(
    ContactSync, Merge,
    testing::Values(
        MergeCase{"local", "13900000002", {}, {}, "13900000002", "zs@example.com", {}, 1, 0, 0},
        MergeCase{"remote",
                  {},
                  "zs@example.com",
                  "zs2@example.com",
                  "13900000001",
                  "zs2@example.com",
                  {},
                  0,
                  1,
                  0},
        MergeCase{"differentFields",
                  "13900000002",
                  "zs@example.com",
                  "zs2@example.com",
                  "13900000002",
                  "zs2@example.com",
                  {},
                  1,
                  1,
                  0},
        MergeCase{"sameChange",
                  "13900000002",
                  "13900000001",
                  "13900000002",
                  "13900000002",
                  "zs@example.com",
                  {},
                  0,
                  0,
                  0},
        MergeCase{"conflict", "13900000002", "13900000001", "13900000003", "13900000002",
                  "zs@example.com", "同步冲突：移动电话1：13900000003", 1, 1, 1}),
    [](const testing::TestParamInfo<MergeCase>& info) { return std::string(info.param.name); });

TEST_F(ContactSync, DeletionsGoBothWays) {
    std::vector<int> n;
    for (int k = 0; k < 10; ++k)
        n.push_back(
            addPerson(QStringLiteral("人%1").arg(k), QStringLiteral("1380000000%1").arg(k)));
    expectCounts(sync(), 10, 0, 0, 0);
    // One person goes here and a different one there, so the result needs a deletion in each
    // direction: 10 - 1 - 1 leaves 8.
    deletePerson(n[2]);
    book.erase(book.hrefOfName(QStringLiteral("人7")));
    expectCounts(sync(), 0, 0, 2, 0); // a tenth on each side: no question
    EXPECT_FALSE(asked);
    EXPECT_EQ(persons().size(), 8);
    // get() answers with this text when the person no longer exists.
    EXPECT_EQ(get(n[7], contact::name), QStringLiteral("<none>"));
    EXPECT_EQ(cards(), persons());
}

TEST_F(ContactSync, MoreThanATenthDeletedAsksAndDeletesNothingWithoutYes) {
    std::vector<int> n;
    for (int k = 0; k < 10; ++k)
        n.push_back(
            addPerson(QStringLiteral("人%1").arg(k), QStringLiteral("1380000000%1").arg(k)));
    expectCounts(sync(), 10, 0, 0, 0);
    // Two of ten on each side is a fifth, above the tenth up to which deletions pass without a
    // question.
    deletePerson(n[0]);
    deletePerson(n[1]);
    book.erase(book.hrefOfName(QStringLiteral("人8")));
    book.erase(book.hrefOfName(QStringLiteral("人9")));
    // The argument is the answer to the deletion question.
    const ContactOutcome held = sync(false);
    // Holding the deletions back is not an error: the sync still reports ok, with every count at
    // 0.
    expectCounts(held, 0, 0, 0, 0);
    EXPECT_TRUE(asked);
    // Two deletions on each side, out of ten people.
    EXPECT_EQ(question, std::make_tuple(2, 2, 10));
    EXPECT_TRUE(held.deletionsHeld);
    EXPECT_EQ(persons().size(), 8);        // 人8 and 人9 are still here
    EXPECT_EQ(book.resources.size(), 8);   // 人0 and 人1 are still there
    expectCounts(sync(false), 0, 0, 0, 0); // asked again, still nothing
    EXPECT_EQ(book.resources.size(), 8);
    // The refused runs must not have forgotten the deletions: with a yes all four go through, two
    // on each side, and 10 - 4 leaves 6.
    expectCounts(sync(true), 0, 0, 4, 0);
    EXPECT_EQ(persons().size(), 6);
    EXPECT_EQ(cards(), persons());
}

TEST_F(ContactSync, NewPersonsFromTheServerGoIntoOneGroup) {
    addPerson(QStringLiteral("本机"), QStringLiteral("13800000000"));
    book.store(QStringLiteral("/me/book/a.vcf"), card1);
    expectCounts(sync(), 1, 1, 0, 0);
    // The second card arrives in a sync of its own, when the group already exists, so this sync
    // has to reuse it instead of adding another.
    book.store(QStringLiteral("/me/book/b.vcf"), card2);
    expectCounts(sync(), 0, 1, 0, 0);
    const QStringList tree = treetable::describeTree(store);
    EXPECT_EQ(tree.filter(newPersonsGroup).size(), 1) << tree.join(u'\n').toStdString();
    EXPECT_EQ(persons(), cards());
    EXPECT_TRUE(persons().contains(QStringLiteral("手机甲|13600000001||")));
    expectCounts(sync(), 0, 0, 0, 0); // their cards are not rewritten back and forth
    // Byte for byte what the server was given: taking a card in must not send it back in another
    // wording.
    EXPECT_EQ(book.resources.value(QStringLiteral("/me/book/a.vcf")).body, card1);
    // Both under the group, the group at the top level.
    store.selectTable(ContactDatabase::alias());
    store.goToFirst();
    // The assertion ends the test when the group is missing; otherwise the reads below would come
    // from some other record.
    ASSERT_TRUE(store.findRecord(
        [](const RecordView& r) { return r.text(contact::itemName) == newPersonsGroup; }));
    const int group = store.readInt(contact::itemIndex);
    EXPECT_EQ(store.readInt(contact::parentIndex), -1);
    // The last index below the group is two beyond its own, which leaves room for exactly the two
    // new people.
    EXPECT_EQ(treetable::lastIndexInSubtree(store, group), group + 2);
}

TEST_F(ContactSync, AServerFailingMidwayChangesNothingHereAndTheNextSyncFinishes) {
    std::vector<int> n;
    for (int k = 0; k < 5; ++k)
        n.push_back(addPerson(QStringLiteral("人%1").arg(k), QStringLiteral("1380000000%1").arg(k),
                              QStringLiteral("p%1@example.com").arg(k)));
    expectCounts(sync(), 5, 0, 0, 0);
    // Three edits here and two on the server, so the broken run has work in both directions.
    for (int k = 0; k < 3; ++k)
        set(n[k], QStringLiteral("移动电话1"), QStringLiteral("1370000000%1").arg(k));
    book.edit(book.hrefOfName(QStringLiteral("人3")), "p3@", "q3@");
    book.edit(book.hrefOfName(QStringLiteral("人4")), "p4@", "q4@");
    const QStringList before = persons();
    // The digest also catches a write to the file that persons() would not show.
    const QByteArray edb = testfiles::digest(path);
    // The limit counts all requests since the start, so it is set relative to those the first sync
    // used.
    book.failAfter = book.requests + 3; // listing, fetch, one card; then the line breaks
    const ContactOutcome broken = sync();
    EXPECT_FALSE(broken.ok);
    EXPECT_FALSE(broken.failure.isEmpty());
    // The server's edits to 人3 and 人4 had already been fetched when the line broke. They must not
    // reach the database while sending can still fail, or a broken run would leave it half
    // updated.
    EXPECT_EQ(persons(), before);
    EXPECT_EQ(testfiles::digest(path), edb);
    reopen();
    EXPECT_EQ(persons(), before);
    book.failAfter = -1;
    const ContactOutcome finished = sync();
    EXPECT_TRUE(finished.ok);
    // Both server edits arrive now. One of the three local edits had already reached the server
    // before the break, so the count of sent cards is left open.
    EXPECT_EQ(finished.down, 2);
    EXPECT_EQ(get(n[3], QStringLiteral("个人电邮1")), QStringLiteral("q3@example.com"));
    EXPECT_EQ(book.resources.size(), 5);
    EXPECT_EQ(cards(), persons());
    expectCounts(sync(), 0, 0, 0, 0);
}

// The run's time limit passing between two cards: said as such, and nothing changed here.
TEST_F(ContactSync, ATimeLimitPassingMidwayChangesNothingHere) {
    for (int k = 0; k < 3; ++k)
        addPerson(QStringLiteral("人%1").arg(k), QStringLiteral("1380000000%1").arg(k));
    // Gives the sync a person to take in, so an unchanged database means that the change was held
    // back and not that there was none.
    book.store(QStringLiteral("/me/book/other.vcf"),
               "BEGIN:VCARD\r\nVERSION:4.0\r\nUID:other\r\nFN:别处\r\nEND:VCARD\r\n");
    const QStringList before = persons();
    const QByteArray edb = testfiles::digest(path);
    book.failAfter = book.requests + 3; // listing, fetch, one card
    book.failWith = {RemoteError::Kind::TimedOut, 0, QStringLiteral("同步超时（10分钟）")};
    const ContactOutcome stopped = sync();
    EXPECT_FALSE(stopped.ok);
    // The error's text is followed by the promise that the local data is unchanged, which the next
    // two checks hold it to.
    EXPECT_EQ(stopped.failure, QStringLiteral("同步超时（10分钟），本机数据没有改变。"));
    EXPECT_EQ(persons(), before);
    EXPECT_EQ(testfiles::digest(path), edb);
}

TEST_F(ContactSync, ACancelledSyncChangesNothingHere) {
    std::vector<int> n;
    for (int k = 0; k < 3; ++k)
        n.push_back(addPerson(QStringLiteral("人%1").arg(k), QStringLiteral("1380000000%1").arg(k),
                              QStringLiteral("p%1@example.com").arg(k)));
    expectCounts(sync(), 3, 0, 0, 0);
    set(n[0], QStringLiteral("移动电话1"), QStringLiteral("13700000000"));
    set(n[1], QStringLiteral("移动电话1"), QStringLiteral("13700000001"));
    book.edit(book.hrefOfName(QStringLiteral("人2")), "p2@", "q2@");
    const QStringList before = persons();
    const int start = book.requests;
    // Reports a cancel once three requests have been made since `start`. It refers to locals of
    // this test, so it must not be called after they are gone.
    cancelled = [&]() {
        return book.requests >= start + 3;
    }; // after the first card
    const ContactOutcome o = sync();
    EXPECT_FALSE(o.ok);
    EXPECT_TRUE(o.failure.contains(QStringLiteral("取消"))) << o.failure.toStdString();
    EXPECT_EQ(persons(), before);
    // Has to be cleared before the next sync: the request count is already past the limit, so that
    // run would be cancelled at once.
    cancelled = nullptr;
    // Two people were edited here, but the card sent before the cancel is not counted again: one
    // is left to send and one to take.
    expectCounts(sync(), 1, 1, 0, 0);
    EXPECT_EQ(cards(), persons());
}

// A sync cut short after the server answered and the database was written, before its state
// was saved (or with the state lost altogether): nobody is sent or taken twice.
TEST_F(ContactSync, AStateNotSavedMakesNoDuplicates) {
    addPerson(QStringLiteral("老人"), QStringLiteral("13800000000"));
    expectCounts(sync(), 1, 0, 0, 0);
    addPerson(QStringLiteral("新人甲"), QStringLiteral("13800000001"));
    addPerson(QStringLiteral("新人乙"), QStringLiteral("13800000002"));
    book.store(QStringLiteral("/me/book/a.vcf"), card1);
    book.store(QStringLiteral("/me/book/b.vcf"), card2);
    const TablePaths state = TablePaths::of(StateTable::pathFor(path));
    // These copies know only 老人. Putting them back later gives a state older than both the
    // database and the server, as if the run in between had ended before saving.
    const QByteArray oldEdb = testfiles::readAll(state.edb);
    const QByteArray oldEdt = testfiles::readAll(state.edt);
    expectCounts(sync(), 2, 2, 0, 0);
    // Both files come from the same moment and are put back together; the contact database keeps
    // the people it took in.
    testfiles::writeAll(state.edb, oldEdb);
    testfiles::writeAll(state.edt, oldEdt);
    // The old state lists neither the two people already sent nor the two already taken, yet all
    // four must be recognised. 1 + 2 + 2 makes 5 on each side.
    expectCounts(sync(), 0, 0, 0, 0);
    EXPECT_EQ(persons().size(), 5);
    EXPECT_EQ(book.resources.size(), 5);
    // Now there is no state at all. The sides are equal, so matching them again must bring no
    // transfer and no conflict, even for card2, which came without a UID.
    ASSERT_TRUE(QFile::remove(state.edb) && QFile::remove(state.edt));
    expectCounts(sync(), 0, 0, 0, 0);
    EXPECT_EQ(persons().size(), 5);
    EXPECT_EQ(cards(), persons());
}

TEST_F(ContactSync, ACardChangedWhileSendingIsMergedNotOverwritten) {
    const int n =
        addPerson(QStringLiteral("张三"), QStringLiteral("13900000001"), "zs@example.com");
    expectCounts(sync(), 1, 0, 0, 0);
    set(n, QStringLiteral("移动电话1"), QStringLiteral("13900000002"));
    const QString href = book.hrefOfName(QStringLiteral("张三"));
    book.beforePut = [&](const QString&) {
        book.beforePut = nullptr;
        book.edit(href, "zs@", "other@");
    };
    const ContactOutcome o = sync();
    EXPECT_TRUE(o.ok);
    // The card changed after the sync had looked at it, so sending is given up and counted under
    // `retry`; the server keeps the newer email.
    EXPECT_EQ(o.up, 0);
    EXPECT_EQ(o.retry, 1);
    EXPECT_TRUE(book.resources.value(href).body.contains("other@example.com"));
    // The next run sees both edits and merges them: the mobile goes up, the email comes down.
    expectCounts(sync(), 1, 1, 0, 0);
    EXPECT_EQ(get(n, QStringLiteral("个人电邮1")), QStringLiteral("other@example.com"));
    EXPECT_EQ(cards(), QStringList{QStringLiteral("张三|13900000002|other@example.com|")});
}

TEST_F(ContactSync, ACollectionWithoutTokensIsListedWhole) {
    // Without tokens the server cannot say what changed since the last run, so edits and deletions
    // must be found by comparing the whole listing with the state.
    book.tokens = false;
    const int n = addPerson(QStringLiteral("张三"), QStringLiteral("13900000001"));
    expectCounts(sync(), 1, 0, 0, 0);
    book.edit(book.hrefOfName(QStringLiteral("张三")), "13900000001", "13900000009");
    expectCounts(sync(), 0, 1, 0, 0);
    EXPECT_EQ(get(n, QStringLiteral("移动电话1")), QStringLiteral("13900000009"));
    book.erase(book.hrefOfName(QStringLiteral("张三")));
    // One person out of one is more than a tenth, so this deletion needs the yes.
    expectCounts(sync(true), 0, 0, 1, 0);
    EXPECT_TRUE(persons().isEmpty());
}

// The state lost after both a person of this database and one made on a phone were edited
// here: each is found again by its UID (the phone's kept in the database), the edits are sent,
// the server's older values kept in the notes, and nobody is doubled on either side.
TEST_F(ContactSync, ALostStateFindsEveryCardByItsUid) {
    const int own = addPerson(QStringLiteral("张三"), QStringLiteral("13900000001"));
    book.store(QStringLiteral("/me/book/a.vcf"), card1);
    expectCounts(sync(), 1, 1, 0, 0);
    // set() and get() need the item number. addPerson returned it for 张三, but the sync itself
    // assigned the one for 手机甲, so it is looked up by name; 0 means not found.
    int phone = 0;
    store.selectTable(ContactDatabase::alias());
    for (const int record : contact::personsOncePerNumber(store)) {
        store.goToRecord(record);
        if (store.readText(contact::name) == QStringLiteral("手机甲"))
            phone = store.readInt(contact::itemNumber);
    }
    ASSERT_GT(phone, 0);
    set(own, QStringLiteral("移动电话1"), QStringLiteral("13900000009"));
    set(phone, QStringLiteral("移动电话1"), QStringLiteral("13600000009"));
    // Deleted after the edits, so the next sync has no record of the older values.
    tablefiles::remove(TablePaths::of(StateTable::pathFor(path)));
    const ContactOutcome o = sync();
    // Without a common starting point a differing field cannot be put down to one side, so both
    // mobiles count as conflicts. As in the conflict row of the merge test, the local value goes
    // up and the note changes here, once for each person.
    expectCounts(o, 2, 2, 0, 2);
    EXPECT_EQ(book.resources.size(), 2);
    EXPECT_EQ(persons().size(), 2);
    EXPECT_EQ(get(phone, QStringLiteral("移动电话1")), QStringLiteral("13600000009"));
    // The number the server still held is kept in the note and not dropped.
    EXPECT_EQ(get(phone, QStringLiteral("常规备注")),
              conflictLine(QStringLiteral("移动电话1"), QStringLiteral("13600000001")));
    // The updated card still carries the phone's UID, so it remains the same contact there.
    EXPECT_TRUE(
        book.resources.value(QStringLiteral("/me/book/a.vcf")).body.contains("UID:phone-1"));
    EXPECT_EQ(cards(), persons());
    expectCounts(sync(), 0, 0, 0, 0);
}
