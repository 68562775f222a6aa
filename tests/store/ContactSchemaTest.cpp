// SPDX-License-Identifier: GPL-3.0-or-later
#include "store/ContactSchema.h"
#include "store/RecordStore.h"
#include "support/TestFiles.h"

#include <gtest/gtest.h>

namespace {

// Pins down the contact table: the order, types and widths of its fields, the numbering of new
// items, and the renaming of a field in an older table. The first test reads the field list alone;
// the others create a table file, open it through a RecordStore and compare the fields it reports
// with that same list.
TEST(ContactSchema, NinetySixFieldsInOrder) {
    const FieldList& f = contact::fields();
    ASSERT_EQ(f.size(), 96);
    struct Case {
        int number;
        const char* name;
        FieldType type;
        int width;
    } cases[] = {
        {1, "姓名", FieldType::Text, 30},        {2, "性别", FieldType::Integer, 0},
        {3, "出生日", FieldType::DateTime, 0},   {4, "显示农历", FieldType::Logical, 0},
        {19, "家庭住址", FieldType::Text, 120},  {42, "职位", FieldType::Text, 60},
        {56, "图片资料", FieldType::Memo, 0},    {63, "项目名称", FieldType::Text, 30},
        {64, "照片", FieldType::Bytes, 0},       {65, "项目级索", FieldType::Double, 0},
        {66, "项目编号", FieldType::Integer, 0}, {71, "展开项目", FieldType::Logical, 0},
        {76, "星级", FieldType::Integer, 0},     {77, "职权级别", FieldType::Text, 40},
        {90, "客户评估", FieldType::Text, 100},  {96, "已结订单", FieldType::Memo, 0},
    };
    // Field numbers count from 1 and the list from 0, hence number - 1. Sixteen fields are
    // sampled.
    for (const Case& c : cases) {
        EXPECT_EQ(f[c.number - 1].name, QString::fromUtf8(c.name)) << c.number;
        EXPECT_EQ(f[c.number - 1].type, c.type) << c.number;
        EXPECT_EQ(f[c.number - 1].width, c.width) << c.number;
    }
    // The totals catch a changed type among the memo and text fields that the sample leaves out.
    int memo = 0, text = 0;
    for (const FieldSpec& s : f) {
        memo += s.type == FieldType::Memo ? 1 : 0;
        text += s.type == FieldType::Text ? 1 : 0;
    }
    EXPECT_EQ(memo, 15);
    EXPECT_EQ(text, 64);
}

TEST(ContactSchema, CreatedTableAndNextItemNumber) {
    RecordStore store;
    const QString path = testfiles::homePath("人际.edb");
    ASSERT_TRUE(createContactTable(store, path));
    ASSERT_TRUE(store.openTable(path, "人际库"));
    EXPECT_EQ(store.fields(), contact::fields());
    EXPECT_EQ(nextItemNumber(store), 1); // empty table
    for (int number : {1, 7, 3}) {
        EXPECT_TRUE(store.addBlankRecord());
        EXPECT_TRUE(store.writeField(contact::itemNumber, number));
    }
    // The highest number plus one: 7 + 1 = 8. Counting the records or going on from the last one,
    // 3, would give 4, which is too low to stay unique for long.
    EXPECT_EQ(nextItemNumber(store), 8);
    // The birthday was not written, so it reads as day zero of OLE dates. isNull is what tells
    // this from a real date.
    EXPECT_EQ(store.readDate(contact::birthday).date(), QDate(1899, 12, 30));
    EXPECT_TRUE(store.readDate(contact::birthday).isNull());
}

// A table of an earlier version still calls 职位 "职务"; renaming keeps every value.
TEST(ContactSchema, RenamingAFieldKeepsItsValues) {
    FieldList old = contact::fields();
    // Index 41 is field 42, 职位.
    old[41].name = QStringLiteral("职务");
    RecordStore store;
    const QString path = testfiles::homePath("旧库.edb");
    ASSERT_TRUE(store.createTable(path, old));
    ASSERT_TRUE(store.openTable(path, "人际库", QString()));
    // The empty position in the middle shows that values stay with their own records and do not
    // move up.
    for (const char* position : {"经理", "", "工程师"}) {
        EXPECT_TRUE(store.addBlankRecord());
        EXPECT_TRUE(store.writeFields({{"职务", QString::fromUtf8(position)}, {"姓名", "某人"}}));
    }
    EXPECT_EQ(store.fieldName("职务"), "职务");
    ASSERT_TRUE(store.renameField("职务", "职位"));
    // Reopening the file proves that the new name was stored in it and does not merely live in the
    // open table.
    store.closeAllTables();
    ASSERT_TRUE(store.openTable(path, "人际库"));
    // An unknown field name gives an empty string.
    EXPECT_EQ(store.fieldName("职务"), "");
    EXPECT_EQ(store.fields(), contact::fields());
    QStringList values;
    for (store.goToFirst(); !store.atEnd(); store.skipRecord())
        values << store.readText("职位") + store.readText("姓名");
    EXPECT_EQ(values, QStringList({"经理某人", "某人", "工程师某人"}));
}

} // namespace
