// SPDX-License-Identifier: GPL-3.0-or-later
#include "editor/ChannelSlots.h"
#include "editor/ListBuffer.h"
#include "editor/OccupationLabels.h"
#include "store/RecordStore.h"
#include "support/TestFiles.h"

#include <gtest/gtest.h>

namespace {

// Checks editor logic that needs no window: the labels of each occupation type, the slots of
// phone, mail and messenger fields, and a list whose edits can be taken back. Expected values
// stand in tables of literals, and the loops print the case at hand when a comparison fails. Only
// the messenger test works on a table on disk; the others call plain functions or a buffer in
// memory.
TEST(OccupationLabels, EveryTypeRelabelsTheSharedFields) {
    struct Case {
        int type;
        // Compared by position, so this order has to match the list built from the members of l in
        // the loop.
        QStringList labels; // 单位名称, 职业, 部门, 办公室, 领导, 同事, 工作内容, prefix
    } cases[] = {
        {0, {"单位名称", "职业", "部门", "办公室", "领导", "同事", "工作内容", "单位"}},
        {1, {"单位名称", "职业", "部门", "办公室", "领导", "同事", "工作内容", "单位"}},
        {2, {"单位名称", "职业", "部门", "办公室", "领导", "同事", "工作内容", "单位"}},
        {3, {"执业场所", "职业", "业务范围", "主要产品", "负责人", "主要人员", "工作内容", "业务"}},
        {4, {"生产单位", "职业", "生产项目", "主要产品", "负责人", "主要人员", "工作内容", "业务"}},
        {5,
         {"打工单位", "职业/工种", "工作场所", "自定义", "领导/老板", "主要人员", "工作内容",
          "单位"}},
        {6, {"单位名称", "职业", "部门", "自定义", "领导", "同事/战友", "工作内容", "单位"}},
        {7, {"学校名称", "专业", "届/系", "班级", "领导/老师", "同学", "专业简介", "学校"}},
    };
    for (const Case& c : cases) {
        const auto l = occupation::labelsFor(c.type);
        ASSERT_TRUE(l.has_value()) << c.type;
        EXPECT_EQ(QStringList({l->unitName, l->occupation, l->department, l->office, l->leader,
                               l->colleagues, l->workContent, l->prefix}),
                  c.labels)
            << c.type;
    }
    EXPECT_FALSE(occupation::labelsFor(8).has_value());
    EXPECT_FALSE(occupation::labelsFor(-1).has_value());
    // Entry 0 is a prompt to choose, yet type 0 has labels too, the same as types 1 and 2.
    EXPECT_EQ(occupation::typeNames().size(), 8);
    EXPECT_EQ(occupation::typeNames().at(0), "请先选择职业类型！");
}

TEST(ChannelSlots, CaptionsNameFieldsWhateverThePrefix) {
    const channels::Family* unitPhone = channels::familyByMenu("单电");
    ASSERT_NE(unitPhone, nullptr);
    // The prefix in a caption varies while the field name keeps 单位: 学校电话2 is 单位电话2. A caption
    // without a number can mean slot 1, so 业务传真 gives 单位传真1, but 家庭传真 stays as it is. A caption
    // that is not in the family gives an empty name.
    struct Case {
        const char* menu;
        const char* caption;
        const char* field;
    } cases[] = {
        {"单电", "学校电话2", "单位电话2"},
        {"单电", "业务传真", "单位传真1"},
        {"单邮", "单位电邮2", "单位电邮2"},
        {"单主", "学校主页", "单位主页1"},
        {"网通", "MSN", "MSN"},
        {"家电", "家庭传真", "家庭传真"},
        {"个移", "移动电话", "移动电话1"},
        {"个移", "单位电话", ""},
        {"网通", "QQ3", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(channels::fieldForCaption(*channels::familyByMenu(c.menu), c.caption), c.field)
            << c.caption;
    EXPECT_EQ(channels::withPrefix("单位传真2", "业务"), "业务传真2");
    EXPECT_EQ(channels::bufferedFields().size(), 23);
    EXPECT_EQ(channels::bufferedFields().mid(0, 3), QStringList({"英文名", "网名", "昵称"}));
}

TEST(ChannelSlots, InstantMessengerSlotAndAlternativeNames) {
    RecordStore store;
    const QString path = testfiles::homePath("im.edb");
    ASSERT_TRUE(store.createTable(path, {{"QQ1", FieldType::Text, 30},
                                         {"QQ2", FieldType::Text, 30},
                                         {"MSN", FieldType::Text, 30},
                                         {"UC", FieldType::Text, 30}}));
    ASSERT_TRUE(store.openTable(path));
    EXPECT_TRUE(store.addBlankRecord());
    EXPECT_EQ(channels::imCaptionFor(store.currentRecord()), "QQ");
    EXPECT_TRUE(store.writeField("MSN", "someone@msn"));
    EXPECT_EQ(channels::imCaptionFor(store.currentRecord()), "MSN");
    // MSN is still filled, so a filled QQ2 goes before it.
    EXPECT_TRUE(store.writeField("QQ2", "12345"));
    EXPECT_EQ(channels::imCaptionFor(store.currentRecord()), "QQ2");

    QString label = "英文名";
    QStringList seen;
    // Each result is the next input, so three steps go once round the ring and end at the starting
    // name.
    for (int i = 0; i < 3; ++i)
        seen << (label = channels::stepAlternativeName(label, +1));
    EXPECT_EQ(seen, QStringList({"昵称", "网名", "英文名"}));
    EXPECT_EQ(channels::stepAlternativeName("英文名", -1), "网名");
    EXPECT_EQ(channels::stepAlternativeName("别的", 1), "别的");
}

TEST(ListBuffer, CancelRestoresEntriesAndPosition) {
    ListBuffer<QString> list;
    list.load({"甲", "乙", "丙"});
    EXPECT_EQ(list.position(), 1);
    list.working().removeAt(0);
    list.setPosition(2);
    list.revert();
    EXPECT_EQ(list.working(), QStringList({"甲", "乙", "丙"}));
    EXPECT_EQ(list.position(), 1);
    list.working().append("丁");
    list.setPosition(4);
    // The four entries and position 4 become the state that revert() returns to, so clearing the
    // working list afterwards loses nothing.
    list.commit();
    list.working().clear();
    list.revert();
    EXPECT_EQ(list.working().size(), 4);
    EXPECT_EQ(list.position(), 4);
    // Positions count from 1, and 0 means there is no entry.
    list.load({});
    EXPECT_EQ(list.position(), 0);
}

} // namespace
