// SPDX-License-Identifier: GPL-3.0-or-later
#include "tree/TreeTable.h"
#include "store/ContactSchema.h"
#include "store/RecordStore.h"
#include "support/TestFiles.h"

#include <gtest/gtest.h>

namespace {

// Checks how treetable works out a tree from a flat contacts table in which a row holds only its
// parent's position. makeTree writes a list of Item into a new table and leaves it open. The tests
// then ask for parents, subtree ends, paths and expansion, or insert groups and compare the
// renumbered rows. An Item's parent is the position of an earlier entry in the same list, or -1
// for a top item.
struct Item {
    int parent;
    const char* name;
    int icon;
};

// A contacts table holding `items` in order: 项目索引 = position, 项目编号 = position + 1.
void makeTree(RecordStore& store, const std::vector<Item>& items) {
    const QString path = testfiles::homePath("tree.edb");
    // A failed ASSERT leaves only makeTree, not the calling test, which then goes on with the
    // store as it is.
    ASSERT_TRUE(createContactTable(store, path));
    ASSERT_TRUE(store.openTable(path, "人际库"));
    int index = 0;
    for (const Item& item : items) {
        EXPECT_TRUE(store.addBlankRecord());
        // The selected icon is the normal one plus 1, so 朋友 with icon 6 gets 7.
        EXPECT_TRUE(store.writeFields({{contact::itemIndex, index},
                                       {contact::itemNumber, index + 1},
                                       {contact::parentIndex, item.parent},
                                       {contact::itemName, QString::fromUtf8(item.name)},
                                       {contact::iconIndex, item.icon},
                                       {contact::selectedIconIndex, item.icon + 1}}));
        ++index;
    }
}

// Lists the rows in the table's current order as index:parent:name:number.
QStringList rows(RecordStore& store) {
    QStringList out;
    for (store.goToFirst(); !store.atEnd(); store.skipRecord())
        out << QStringLiteral("%1:%2:%3:%4")
                   .arg(store.readInt(contact::itemIndex))
                   .arg(store.readInt(contact::parentIndex))
                   .arg(store.readText(contact::itemName))
                   .arg(store.readInt(contact::itemNumber));
    return out;
}

// 我 ─ 朋友 ─ 张三 ─ 张小三
//    │      └ 李四
//    └ 同事 ─ 王五
const std::vector<Item> sample = {
    {-1, "我", 0},  {0, "朋友", 6}, {1, "张三", 0}, {2, "张小三", 0},
    {1, "李四", 2}, {0, "同事", 4}, {5, "王五", 0},
};

TEST(TreeTable, ShapeSubtreesAndPaths) {
    RecordStore store;
    makeTree(store, sample);
    const auto items = treetable::readItems(store);
    ASSERT_EQ(items.size(), 7u);
    EXPECT_EQ(treetable::parentPositions(items), std::vector<int>({-1, 0, 1, 2, 1, 0, 5}));
    struct Case {
        int item;
        int last;
        const char16_t* path;
    } cases[] = {{0, 6, u"我"},
                 {1, 4, u"我\\朋友"},
                 {2, 3, u"我\\朋友\\张三"},
                 {3, 3, u"我\\朋友\\张三\\张小三"},
                 {4, 4, u"我\\朋友\\李四"},
                 {5, 6, u"我\\同事"},
                 {6, 6, u"我\\同事\\王五"}};
    for (const Case& c : cases) {
        // 朋友 (1) ends at 4 because 李四 still hangs under it after the deeper 张小三; a leaf such as 3
        // ends at itself.
        EXPECT_EQ(treetable::lastIndexInSubtree(store, c.item), c.last) << c.item;
        EXPECT_EQ(treetable::treeItemPath(store, c.item), QString::fromUtf16(c.path)) << c.item;
    }
    // Opening the path to 3 marks its ancestors 0, 1 and 2 and also the item itself.
    EXPECT_TRUE(treetable::expandPathTo(store, 3));
    std::vector<bool> expanded;
    for (const auto& item : treetable::readItems(store))
        expanded.push_back(item.expanded);
    EXPECT_EQ(expanded, std::vector<bool>({true, true, true, true, false, false, false}));
}

TEST(TreeTable, AMinusOneParentAnywhereStartsATopItem) {
    RecordStore store;
    makeTree(store, {{-1, "我", 0}, {0, "朋友", 4}, {-1, "另一棵", 4}, {2, "赵六", 0}});
    EXPECT_EQ(treetable::parentPositions(treetable::readItems(store)),
              std::vector<int>({-1, 0, -1, 2}));
}

TEST(TreeTable, DefaultGroupsGoAfterTheItemsChildren) {
    RecordStore store;
    makeTree(store, sample);
    // 张三's subtree ends at 3, so the groups take 4 and 5 and 李四 moves to 6. 王五's parent follows 同事
    // from 5 to 7, while existing numbers stay and the groups get 8 and 9.
    ASSERT_TRUE(treetable::addDefaultGroups(store, 2, {"甲组", "乙组"}));
    ASSERT_TRUE(store.reorderBy(contact::itemIndex));
    EXPECT_EQ(rows(store),
              QStringList({"0:-1:我:1", "1:0:朋友:2", "2:1:张三:3", "3:2:张小三:4", "4:2:甲组:8",
                           "5:2:乙组:9", "6:1:李四:5", "7:0:同事:6", "8:7:王五:7"}));
    EXPECT_EQ(treetable::defaultGroupList(QString()), QStringList({"亲人", "朋友", "同事"}));
    EXPECT_EQ(treetable::defaultGroupList("客户"), QStringList({"客户"}));
    EXPECT_EQ(treetable::defaultGroupList("客户、供应商"), QStringList({"客户", "供应商"}));
}

} // namespace
