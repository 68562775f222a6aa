// SPDX-License-Identifier: GPL-3.0-or-later
#include "tree/CarriedBranch.h"
#include "platform/ProgramDirectory.h"
#include "store/ContactDatabase.h"
#include "store/ContactSchema.h"
#include "store/RecordStore.h"
#include "support/TestFiles.h"
#include "tree/TreeEditing.h"
#include "tree/TreeTable.h"

#include <gtest/gtest.h>

namespace {

using Mode = SubtreeClipboard::Mode;

class CarriedBranchTest : public testing::Test {
public:
    RecordStore store;
    ContactDatabase db{store, programDirectory()};
    const QString source = testfiles::homePath("来源.edb");
    const QString target = testfiles::homePath("目标.edb");

    // 来源 (encrypted): 我 ─ 朋友 ─ 张三; 目标 (plain): 我 ─ 亲人, 朋友, 同事.
    void SetUp() override {
        ASSERT_TRUE(treeedit::createDatabase(db, source, {"朋友"}));
        ASSERT_TRUE(db.setPassword("口令"));
        const treeedit::Placement place = treeedit::lastChildOf(db, 1);
        ASSERT_NE(
            treeedit::insertItemRecord(db, "张三", place.position, place.parent, contact::MaleIcon),
            0);
        db.close();
        ASSERT_TRUE(treeedit::createDatabase(db, target, {"亲人", "朋友", "同事"}));
        db.close();
    }

    void open(const QString& path, const QString& password = {}) {
        ASSERT_TRUE(treeedit::openDatabase(db, path, password, {}));
        ASSERT_TRUE(db.createWorkTables(password));
    }

    QStringList tree() {
        store.selectTable(ContactDatabase::alias());
        return treetable::describeTree(store);
    }
};

// A branch cut in one database stays in that database's clipboard until the paste into the
// other has committed: a program that ends in between loses nothing (the cut is offered again),
// and after the paste the source lets it go.
TEST_F(CarriedBranchTest, ACutLeavesItsClipboardOnlyWithThePaste) {
    open(source, "口令");
    SubtreeClipboard clipboard(db);
    ASSERT_TRUE(clipboard.cutBranch(1));
    std::optional<CarriedBranch> carried = CarriedBranch::takeFrom(db);
    ASSERT_TRUE(carried);
    EXPECT_TRUE(carried->fromCut());
    EXPECT_EQ(carried->count(), 2);
    db.close();
    // The program ended before the paste: the cut is still there.
    open(source, "口令");
    const auto pending = SubtreeClipboard(db).pendingCut();
    ASSERT_TRUE(pending);
    EXPECT_EQ(pending->topName, "朋友");
    carried = CarriedBranch::takeFrom(db);
    db.close();

    open(target);
    const auto pasted = carried->pasteInto(db, Mode::Child, 0);
    ASSERT_TRUE(pasted);
    EXPECT_FALSE(pasted->sourceStillHoldsCut);
    EXPECT_EQ(tree(), (QStringList{"0 1 0 我", "  1 2 4 亲人", "  2 3 4 朋友", "  3 4 4 同事",
                                   "  4 5 4 朋友", "    5 6 0 张三"}));
    // A cut branch is pasted once.
    EXPECT_FALSE(carried->pasteInto(db, Mode::Child, 0));
    db.close();
    open(source, "口令");
    EXPECT_FALSE(SubtreeClipboard(db).pendingCut());
    EXPECT_EQ(tree(), QStringList{"0 1 0 我"});
}

// A copy goes back into its own database's clipboard as it was, same numbers and all.
TEST_F(CarriedBranchTest, ACopyReturnsToItsOwnClipboard) {
    open(source, "口令");
    ASSERT_TRUE(SubtreeClipboard(db).copyBranch(2));
    const std::optional<CarriedBranch> carried = CarriedBranch::takeFrom(db);
    ASSERT_TRUE(carried);
    EXPECT_FALSE(carried->fromCut());
    db.close();
    open(source, "口令");
    SubtreeClipboard clipboard(db);
    ASSERT_TRUE(clipboard.isEmpty());
    ASSERT_TRUE(carried->restoreInto(db));
    ASSERT_TRUE(clipboard.pasteBranch(Mode::After, 2));
    EXPECT_EQ(tree(),
              (QStringList{"0 1 0 我", "  1 2 4 朋友", "    2 3 0 张三", "    3 3 0 张三"}));
}

} // namespace
