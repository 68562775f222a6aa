// SPDX-License-Identifier: GPL-3.0-or-later
#include "tree/PersonMerge.h"
#include "platform/ProgramDirectory.h"
#include "store/ContactDatabase.h"
#include "store/ContactSchema.h"
#include "store/RecordStore.h"
#include "support/TestFiles.h"
#include "tree/DuplicateFinder.h"
#include "tree/SubtreeClipboard.h"
#include "tree/TreeEditing.h"
#include "tree/TreeTable.h"

#include <gtest/gtest.h>

namespace {

class PersonMerge : public testing::Test {
public:
    RecordStore store;
    ContactDatabase db{store, programDirectory()};

    // 我 ─ 亲人 ─ 张三(5) / 朋友 ─ 张 三(6) / 同事 ─ ZHANG三(7), 李四(8); 张 三 also under 亲人.
    void SetUp() override {
        ASSERT_TRUE(treeedit::createDatabase(db, testfiles::homePath("合并.edb"),
                                             {"亲人", "朋友", "同事"}));
        ASSERT_TRUE(db.createWorkTables());
        add(1, "张三");
        add(3, "张 三");
        add(5, "张三");
        add(5, "李四");
        SubtreeClipboard clipboard(db);
        ASSERT_TRUE(clipboard.copyBranch(4)); // 张 三 under 朋友
        ASSERT_TRUE(clipboard.pasteBranch(SubtreeClipboard::Mode::Child, 1));
        set(5, {{"事件提醒", "2013年5月1日■买书★聚会★★■电话■3■1■0■◎"},
                {"图片资料", "/p/a.jpg◆/p/b.jpg"},
                {"需求商品", "1■茶■■■■■■■◎"},
                {"星级", 1},
                {"家庭住址", "北京"},
                {"性别", 1}});
        set(6, {{"事件提醒", "2014年1月2日■拜年★春节★★■上门■0■0■0■◎"
                             "2013年5月1日■买书★聚会★★■电话■3■1■◎"},
                {"事件历史", "2010年1月1日■旧★事★★■■0■0■1■◎"},
                {"图片资料", "/p/b.jpg◆/p/c.jpg"},
                {"其它资料", "/p/x.doc"},
                {"未结订单", "D1■订单■2013年5月3日■10■0■■■货□□□□□□□⊙■◎"},
                {"星级", 3},
                {"家庭住址", "北京市朝阳区"},
                {"移动电话1", "13800138000"}});
        set(7, {{"事件提醒", "2012年3月3日■开会★项目★★■■0■0■0■◎"},
                {"图片资料", "/p/d.jpg"},
                {"需求商品", "1■茶■■■■■■■◎2■酒■■■■■■■◎"},
                {"星级", -2},
                {"姓名", "ZHANG三"},
                {"移动电话1", "+86 138 0013 8000"},
                {"性别", 2}});
    }

    void add(int parent, const QString& name) {
        const treeedit::Placement place = treeedit::lastChildOf(db, parent);
        ASSERT_NE(treeedit::insertItemRecord(db, name, place.position, place.parent,
                                             contact::MaleIcon, true),
                  0);
    }

    void set(int number, const QList<std::pair<QString, QVariant>>& values) {
        QList<Assignment> assignments;
        for (const auto& [field, value] : values)
            assignments.append(Assignment(field, value));
        store.selectTable(ContactDatabase::alias());
        ASSERT_TRUE(store.replaceWhere(contact::itemNumberIs(number), assignments));
    }

    QStringList tree() {
        store.selectTable(ContactDatabase::alias());
        return treetable::describeTree(store);
    }
};

TEST_F(PersonMerge, APersonInThreeGroupsBecomesOneWithEveryItemInItsPlace) {
    ASSERT_EQ(tree(), (QStringList{"0 1 0 我", "  1 2 4 亲人", "    2 5 0 张三", "    3 6 0 张 三",
                                   "  4 3 4 朋友", "    5 6 0 张 三", "  6 4 4 同事",
                                   "    7 7 0 张三", "    8 8 0 李四"}));
    // The finder offers the three as one group.
    store.selectTable(ContactDatabase::alias());
    const auto groups = duplicates::findGroups(duplicates::readPersons(store));
    ASSERT_EQ(groups.size(), 1u);
    ASSERT_EQ(groups[0].persons.size(), 3u);

    auto proposal = personmerge::propose(db, {5, 6, 7});
    ASSERT_TRUE(proposal);
    ASSERT_TRUE(personmerge::merge(db, *proposal));
    // Every item stays where it was, now all of 项目编号 5; the icon follows the gender taken
    // (the first non-empty one: 男).
    EXPECT_EQ(tree(), (QStringList{"0 1 0 我", "  1 2 4 亲人", "    2 5 0 张 三", "    3 5 0 张 三",
                                   "  4 3 4 朋友", "    5 5 0 张 三", "  6 4 4 同事",
                                   "    7 5 0 张 三", "    8 8 0 李四"}));
    EXPECT_EQ(treeedit::checkInvariants(db), QString());
    for (int position : {2, 3, 5, 7}) {
        ASSERT_TRUE(contact::goToIndex(store, position));
        const RecordView r = store.currentRecord();
        SCOPED_TRACE(position);
        // No plan twice (the one stored without a status is the same plan), latest first.
        EXPECT_EQ(r.text("事件提醒"), "2014年1月2日■拜年★春节★★■上门■0■0■0■◎"
                                      "2013年5月1日■买书★聚会★★■电话■3■1■0■◎"
                                      "2012年3月3日■开会★项目★★■■0■0■0■◎");
        EXPECT_EQ(r.text("事件历史"), "2010年1月1日■旧★事★★■■0■0■1■◎");
        EXPECT_EQ(r.text("图片资料"), "/p/a.jpg◆/p/b.jpg◆/p/c.jpg◆/p/d.jpg");
        EXPECT_EQ(r.text("其它资料"), "/p/x.doc");
        EXPECT_EQ(r.text("需求商品"), "1■茶■■■■■■■◎2■酒■■■■■■■◎");
        EXPECT_EQ(r.text("未结订单"), "D1■订单■2013年5月3日■10■0■■■货□□□□□□□⊙■◎");
        EXPECT_EQ(r.integer("星级"), 3);
        // Non-empty first, then the longer value; a tie keeps the kept person's.
        EXPECT_EQ(r.text("家庭住址"), "北京市朝阳区");
        EXPECT_EQ(r.text("移动电话1"), "+86 138 0013 8000");
        EXPECT_EQ(r.text("姓名"), "ZHANG三");
        EXPECT_EQ(r.integer("性别"), 1);
    }
    // Nothing of the persons merged away is left.
    EXPECT_TRUE(db.positionsOf(6).empty());
    EXPECT_TRUE(db.positionsOf(7).empty());
}

TEST_F(PersonMerge, AFieldChoiceIsTakenAndTheClipboardCopyFollows) {
    SubtreeClipboard clipboard(db);
    ASSERT_TRUE(clipboard.copyBranch(7)); // 张三 (7) waits in the clipboard
    auto proposal = personmerge::propose(db, {6, 7});
    ASSERT_TRUE(proposal);
    for (auto& choice : proposal->choices)
        if (choice.field == "性别")
            choice.chosen = 1; // the user takes 女 from the second person
    ASSERT_TRUE(personmerge::merge(db, *proposal));
    for (int position : db.positionsOf(6)) {
        ASSERT_TRUE(contact::goToIndex(store, position));
        EXPECT_EQ(store.readInt("性别"), 2);
        EXPECT_EQ(store.readInt(contact::iconIndex), contact::FemaleIcon);
    }
    // A paste of the copy made before is the merged person, not the one merged away.
    const auto pasted = clipboard.pasteBranch(SubtreeClipboard::Mode::After, 8);
    ASSERT_TRUE(pasted);
    ASSERT_TRUE(contact::goToIndex(store, pasted->first));
    EXPECT_EQ(store.readInt(contact::itemNumber), 6);
    EXPECT_EQ(store.readText("家庭住址"), "北京市朝阳区");
}

TEST_F(PersonMerge, RefusesWhatIsNoMergeOfPersons) {
    EXPECT_FALSE(personmerge::propose(db, {5}));     // one person
    EXPECT_FALSE(personmerge::propose(db, {5, 5}));  // the same twice
    EXPECT_FALSE(personmerge::propose(db, {5, 2}));  // a group
    EXPECT_FALSE(personmerge::propose(db, {1, 5}));  // the user's own entry
    EXPECT_FALSE(personmerge::propose(db, {5, 99})); // no such number
    // A person deleted after the proposal stops the merge; nothing is written.
    const auto proposal = personmerge::propose(db, {5, 7});
    ASSERT_TRUE(proposal);
    EXPECT_TRUE(personmerge::stillCurrent(db, *proposal));
    ASSERT_TRUE(treeedit::deleteSubtree(db, 7));
    const QStringList before = tree();
    EXPECT_FALSE(personmerge::stillCurrent(db, *proposal));
    EXPECT_FALSE(personmerge::merge(db, *proposal));
    EXPECT_EQ(tree(), before);
}

} // namespace
