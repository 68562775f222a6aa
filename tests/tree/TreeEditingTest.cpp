// SPDX-License-Identifier: GPL-3.0-or-later
#include "tree/TreeEditing.h"
#include "platform/ProgramDirectory.h"
#include "store/ContactDatabase.h"
#include "store/ContactSchema.h"
#include "store/RecordStore.h"
#include "support/TestFiles.h"
#include "tree/DeletionUndo.h"
#include "tree/SubtreeClipboard.h"
#include "tree/TreeTable.h"

#include <QFile>
#include <functional>
#include <gtest/gtest.h>
#include <sys/stat.h>

namespace {

using Mode = SubtreeClipboard::Mode;

class TreeEditing : public testing::Test {
public:
    RecordStore store;
    ContactDatabase db{store, programDirectory()};
    SubtreeClipboard clipboard{db};

    // 我 ─ 亲人 / 朋友 ─ 张三, 李四 ─ 小张 / 同事
    void SetUp() override {
        ASSERT_TRUE(
            treeedit::createDatabase(db, testfiles::homePath("树.edb"), {"亲人", "朋友", "同事"}));
        ASSERT_TRUE(db.createWorkTables()); // the database's own clipboard, as on every open
        add(2, "张三", contact::MaleIcon);
        add(2, "李四", contact::FemaleIcon);
        add(4, "小张", contact::MaleIcon);
        ASSERT_EQ(tree(), base());
    }

    void add(int parent, const QString& name, int icon) {
        const treeedit::Placement place = treeedit::lastChildOf(db, parent);
        EXPECT_NE(treeedit::insertItemRecord(db, name, place.position, place.parent, icon), 0);
    }

    QStringList tree() {
        store.selectTable(ContactDatabase::alias());
        return treetable::describeTree(store);
    }

    static QStringList base() {
        return {"0 1 0 我",       "  1 2 4 亲人",     "  2 3 4 朋友", "    3 5 0 张三",
                "    4 6 2 李四", "      5 7 0 小张", "  6 4 4 同事"};
    }
};

TEST_F(TreeEditing, StructuralChangesKeepTheNumbering) {
    struct Case {
        const char* name;
        std::function<void(TreeEditing&)> change;
        QStringList expected;
    };
    const Case cases[] = {
        {"add a top-level item at the end",
         [](TreeEditing& t) { t.add(-1, "新组", contact::GroupIcon); },
         base() + QStringList{"7 8 4 新组"}},
        {"add into an empty group",
         [](TreeEditing& t) { t.add(1, "王五", contact::MaleIcon); },
         {"0 1 0 我", "  1 2 4 亲人", "    2 8 0 王五", "  3 3 4 朋友", "    4 5 0 张三",
          "    5 6 2 李四", "      6 7 0 小张", "  7 4 4 同事"}},
        {"add at the end of a group with a deep last child",
         [](TreeEditing& t) { t.add(2, "赵六", contact::FemaleIcon); },
         {"0 1 0 我", "  1 2 4 亲人", "  2 3 4 朋友", "    3 5 0 张三", "    4 6 2 李四",
          "      5 7 0 小张", "    6 8 2 赵六", "  7 4 4 同事"}},
        {"delete a branch in the middle",
         [](TreeEditing& t) { EXPECT_TRUE(treeedit::deleteSubtree(t.db, 4)); },
         {"0 1 0 我", "  1 2 4 亲人", "  2 3 4 朋友", "    3 5 0 张三", "  4 4 4 同事"}},
        {"delete the last item",
         [](TreeEditing& t) { EXPECT_TRUE(treeedit::deleteSubtree(t.db, 6)); }, base().mid(0, 6)},
        {"delete 我 empties the table",
         [](TreeEditing& t) { EXPECT_TRUE(treeedit::deleteSubtree(t.db, 0)); },
         {}},
        {"copy a branch after a sibling",
         [](TreeEditing& t) {
             EXPECT_TRUE(t.clipboard.copyBranch(4));
             EXPECT_TRUE(t.clipboard.pasteBranch(Mode::After, 3));
         },
         {"0 1 0 我", "  1 2 4 亲人", "  2 3 4 朋友", "    3 5 0 张三", "    4 6 2 李四",
          "      5 7 0 小张", "    6 6 2 李四", "      7 7 0 小张", "  8 4 4 同事"}},
        {"\"after\" goes behind the whole subtree",
         [](TreeEditing& t) {
             EXPECT_TRUE(t.clipboard.copyBranch(1));
             EXPECT_TRUE(t.clipboard.pasteBranch(Mode::After, 2));
         },
         {"0 1 0 我", "  1 2 4 亲人", "  2 3 4 朋友", "    3 5 0 张三", "    4 6 2 李四",
          "      5 7 0 小张", "  6 2 4 亲人", "  7 4 4 同事"}},
        {"cut a branch and paste it as the last child",
         [](TreeEditing& t) {
             ASSERT_TRUE(t.clipboard.cutBranch(2).has_value());
             EXPECT_TRUE(t.clipboard.pasteBranch(Mode::Child, 2)); // 同事, counted after the cut
         },
         {"0 1 0 我", "  1 2 4 亲人", "  2 4 4 同事", "    3 3 4 朋友", "      4 5 0 张三",
          "      5 6 2 李四", "        6 7 0 小张"}},
        {"paste before the top item makes a new top-level item",
         [](TreeEditing& t) {
             EXPECT_TRUE(t.clipboard.copyBranch(6));
             EXPECT_TRUE(t.clipboard.pasteBranch(Mode::Before, 0));
         },
         {"0 4 4 同事", "1 1 0 我", "  2 2 4 亲人", "  3 3 4 朋友", "    4 5 0 张三",
          "    5 6 2 李四", "      6 7 0 小张", "  7 4 4 同事"}},
        {"paste after the top item",
         [](TreeEditing& t) {
             EXPECT_TRUE(t.clipboard.copyBranch(3));
             EXPECT_TRUE(t.clipboard.pasteBranch(Mode::After, 0));
         },
         base() + QStringList{"7 5 0 张三"}},
        {"cut, paste, paste inserts once",
         [](TreeEditing& t) {
             ASSERT_TRUE(t.clipboard.cutBranch(3).has_value());
             EXPECT_TRUE(t.clipboard.pasteBranch(Mode::Child, 1));
             EXPECT_FALSE(t.clipboard.pasteBranch(Mode::Child, 1)); // a cut is pasted once
         },
         {"0 1 0 我", "  1 2 4 亲人", "    2 5 0 张三", "  3 3 4 朋友", "    4 6 2 李四",
          "      5 7 0 小张", "  6 4 4 同事"}},
        {"paste with an empty clipboard changes nothing",
         [](TreeEditing& t) { EXPECT_FALSE(t.clipboard.pasteBranch(Mode::Child, 1)); }, base()},
        {"the only top item cannot be cut",
         [](TreeEditing& t) { EXPECT_FALSE(t.clipboard.cutBranch(0).has_value()); }, base()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TearDown();
        store.closeAllTables();
        SetUp();
        c.change(*this);
        EXPECT_EQ(tree(), c.expected);
        EXPECT_EQ(treeedit::checkInvariants(db), "");
    }
}

// Every item deleted and taken back: the same tree, numbers and icons, the kept branch under the
// database's key meanwhile and gone afterwards; a forgotten or closed deletion is not put back.
TEST_F(TreeEditing, ADeletedBranchIsPutBackAtItsPlace) {
    ASSERT_TRUE(db.setPassword("口令"));
    store.selectTable(ContactDatabase::alias());
    ASSERT_TRUE(treetable::recordExpansion(store, 2, true)); // 朋友 open, as a click leaves it
    const QStringList before = tree();
    DeletionUndo undo(db);
    for (int a = 0; a < static_cast<int>(before.size()); ++a) {
        SCOPED_TRACE(a);
        ASSERT_TRUE(undo.deleteBranch(a).has_value());
        EXPECT_NE(tree(), before);
        EXPECT_TRUE(RecordStore::isEncrypted(db.undoTablePath()));
        const auto restored = undo.undo();
        ASSERT_TRUE(restored.has_value());
        EXPECT_EQ(restored->first, a);
        EXPECT_EQ(tree(), before);
        EXPECT_EQ(treeedit::checkInvariants(db), "");
        EXPECT_FALSE(undo.canUndo()); // once
        EXPECT_FALSE(QFile::exists(db.undoTablePath()));
    }
    ASSERT_TRUE(undo.deleteBranch(3).has_value());
    undo.forget();
    EXPECT_FALSE(undo.undo().has_value());
    ASSERT_TRUE(undo.deleteBranch(1).has_value());
    const QString kept = db.undoTablePath();
    EXPECT_TRUE(QFile::exists(kept));
    db.close();
    EXPECT_FALSE(QFile::exists(kept));
}

// The kept branch's table is made once a run: a later deletion (after a forgotten one too)
// empties and refills the same files, and takes back only its own branch.
TEST_F(TreeEditing, LaterDeletionsReuseTheUndoTable) {
    ASSERT_TRUE(db.setPassword("口令"));
    DeletionUndo undo(db);
    auto inode = [&] {
        struct stat info {};
        return ::stat(QFile::encodeName(db.undoTablePath()).constData(), &info) == 0 ? info.st_ino
                                                                                     : ino_t(0);
    };
    ASSERT_TRUE(undo.deleteBranch(4).has_value()); // 李四 and 小张
    const ino_t made = inode();
    ASSERT_NE(made, ino_t(0));
    undo.forget();
    EXPECT_FALSE(undo.canUndo());
    const QStringList withoutLi = tree();
    ASSERT_TRUE(undo.deleteBranch(3).has_value()); // 张三 alone
    EXPECT_EQ(inode(), made);
    EXPECT_TRUE(RecordStore::isEncrypted(db.undoTablePath()));
    const auto restored = undo.undo();
    ASSERT_TRUE(restored.has_value());
    EXPECT_EQ(restored->first, 3);
    EXPECT_EQ(restored->count, 1);
    const QStringList after = tree(); // 朋友 shows its restored child: its icon is opened
    ASSERT_EQ(after.size(), withoutLi.size());
    EXPECT_EQ(after[3], withoutLi[3]);
    EXPECT_FALSE(after.join(u'\n').contains(QStringLiteral("李四")));
    EXPECT_EQ(treeedit::checkInvariants(db), "");
}

TEST_F(TreeEditing, DeletingInAnOpenedGroupClosesIt) {
    store.selectTable(ContactDatabase::alias());
    store.goToRecord(3); // 朋友, opened by the user
    EXPECT_TRUE(store.writeFields(
        {{contact::iconIndex, 6}, {contact::selectedIconIndex, 7}, {contact::expanded, true}}));
    const treeedit::Deletion d = treeedit::deleteSubtree(db, 3).value();
    EXPECT_EQ(d.parentIndex, 2);
    EXPECT_TRUE(d.parentClosed);
    store.goToRecord(3);
    EXPECT_EQ(store.readInt(contact::iconIndex), 4);
    EXPECT_FALSE(store.readBool(contact::expanded));
}

TEST_F(TreeEditing, PersonDataFollowsTheItemNumber) {
    EXPECT_TRUE(clipboard.copyBranch(4)); // 李四 and 小张
    EXPECT_TRUE(clipboard.pasteBranch(Mode::Child, 1));
    EXPECT_EQ(treeedit::checkInvariants(db), "");
    // 李四 now stands at 2 (copy) and 6 (original), sharing 项目编号 6.
    EXPECT_EQ(treeedit::renameItem(db, 2, "李 四"), std::vector<int>({2, 6}));
    EXPECT_EQ(treeedit::renameItem(db, 2, "李 四"), std::vector<int>()); // unchanged text
    EXPECT_EQ(treeedit::renameItem(db, 2, "  "), std::vector<int>());    // blanks only
    EXPECT_TRUE(treeedit::setGender(db, 6, 1));
    EXPECT_EQ(db.positionsOf(6), std::vector<int>({2, 6}));
    EXPECT_TRUE(treeedit::setStarLevel(db, 6, 9));
    store.selectTable(ContactDatabase::alias());
    QStringList both;
    for (int position : {3, 7}) {
        store.goToRecord(position);
        both << QStringLiteral("%1/%2/%3/%4")
                    .arg(store.readText(contact::itemName))
                    .arg(store.readInt(contact::iconIndex))
                    .arg(store.readInt(contact::starLevel))
                    .arg(store.readInt(contact::gender));
    }
    EXPECT_EQ(both, QStringList({"李 四/0/3/1", "李 四/0/3/1"}));
    EXPECT_TRUE(treeedit::setStarLevel(db, 6, -7));
    store.goToRecord(3);
    EXPECT_EQ(store.readInt(contact::starLevel), -3);
}

TEST_F(TreeEditing, InvariantCheckerNamesTheBrokenRule) {
    store.selectTable(ContactDatabase::alias());
    store.goToRecord(4);
    EXPECT_TRUE(
        store.writeField(contact::parentIndex, 1)); // 张三 claims 亲人, which is not on its path
    EXPECT_TRUE(treeedit::checkInvariants(db).contains("父项索引"));
    EXPECT_TRUE(store.writeField(contact::parentIndex, 2));
    EXPECT_TRUE(store.writeField(contact::selectedIconIndex, 5));
    EXPECT_TRUE(treeedit::checkInvariants(db).contains("选中图片索引"));
    EXPECT_TRUE(store.writeFields({{contact::selectedIconIndex, 1}, {contact::itemIndex, 9}}));
    EXPECT_TRUE(treeedit::checkInvariants(db).contains("项目索引 9"));
}

// What was cut lives in the clipboard of its database until it is pasted: the program ending
// in between (killed or closed) loses nothing, and the next open offers it again. The end of a
// program is the store going away without the exit's clean-up.
TEST_F(TreeEditing, ACutBranchOutlivesTheProgramUntilItIsPasted) {
    const QString path = testfiles::homePath("树.edb");
    ASSERT_TRUE(db.setPassword("密"));
    const QString clipboardFile = db.workTablePath();
    ASSERT_TRUE(clipboard.cutBranch(2).has_value()); // 朋友 with 张三, 李四 and 小张
    store.closeAllTables();

    {
        RecordStore again;
        ContactDatabase reopened(again, programDirectory());
        SubtreeClipboard board(reopened);
        ASSERT_TRUE(treeedit::openDatabase(reopened, path, "密", {}));
        ASSERT_TRUE(reopened.createWorkTables("密"));
        const auto pending = board.pendingCut();
        ASSERT_TRUE(pending.has_value());
        EXPECT_EQ(pending->topName, "朋友");
        EXPECT_EQ(pending->count, 4);
        reopened.shutdown(); // a normal exit keeps it too
    }
    EXPECT_TRUE(QFile::exists(clipboardFile));
    // Under the database's key: no name readable in either file.
    const QString name = QStringLiteral("张三");
    const QByteArray bytes =
        testfiles::readAll(clipboardFile) + testfiles::readAll(clipboardFile.chopped(4) + ".edt");
    EXPECT_FALSE(bytes.contains(name.toUtf8()));
    EXPECT_FALSE(
        bytes.contains(QByteArray(reinterpret_cast<const char*>(name.utf16()), name.size() * 2)));

    RecordStore last;
    ContactDatabase reopened(last, programDirectory());
    SubtreeClipboard board(reopened);
    ASSERT_TRUE(treeedit::openDatabase(reopened, path, "密", {}));
    ASSERT_TRUE(reopened.createWorkTables("密"));
    ASSERT_TRUE(board.pendingCut().has_value());
    ASSERT_TRUE(board.pasteBranch(Mode::After, 1).has_value());
    last.selectTable(ContactDatabase::alias());
    EXPECT_EQ(treetable::describeTree(last), base());
    EXPECT_FALSE(board.pendingCut().has_value());
    reopened.shutdown(); // nothing waits now: the clipboard goes
    EXPECT_FALSE(QFile::exists(clipboardFile));
}

// A program that ended after the clipboard was marked but before the branch was deleted left
// the branch where it was: nothing is offered, the clipboard is an ordinary copy.
TEST_F(TreeEditing, AMarkWhoseBranchIsStillThereOffersNothing) {
    ASSERT_TRUE(clipboard.copyBranch(2));
    ASSERT_TRUE(db.markCutPending());
    store.closeAllTables();
    RecordStore again;
    ContactDatabase reopened(again, programDirectory());
    SubtreeClipboard board(reopened);
    ASSERT_TRUE(treeedit::openDatabase(reopened, testfiles::homePath("树.edb"), "", {}));
    ASSERT_TRUE(reopened.createWorkTables());
    EXPECT_FALSE(board.pendingCut().has_value());
    EXPECT_FALSE(reopened.cutPending());
}

// A number freed by a cut stays reserved while the clipboard may paste it back: a person added
// in between gets a number of its own, and the paste brings back two distinct persons.
TEST_F(TreeEditing, ANumberHeldByTheClipboardIsNotHandedOut) {
    ASSERT_TRUE(clipboard.cutBranch(4).has_value()); // 李四 (6) and 小张 (7), the greatest
    add(2, "王五", contact::MaleIcon);
    ASSERT_TRUE(clipboard.pasteBranch(Mode::Child, 1).has_value());
    EXPECT_EQ(tree(),
              QStringList({"0 1 0 我", "  1 2 4 亲人", "    2 6 2 李四", "      3 7 0 小张",
                           "  4 3 4 朋友", "    5 5 0 张三", "    6 8 0 王五", "  7 4 4 同事"}));
}

} // namespace
