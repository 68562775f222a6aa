// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/ProgramDirectory.h"
#include "printing/PersonSheet.h"
#include "printing/PictureSheet.h"
#include "printing/PrintGrid.h"
#include "store/ContactDatabase.h"
#include "store/ContactSchema.h"
#include "store/OleDate.h"
#include "store/RecordStore.h"
#include "support/TestFiles.h"
#include "tree/TreeEditing.h"

#include <gtest/gtest.h>

namespace {

using printgrid::Item;

// One person in a fresh database; each test writes the fields it needs.
class PrintLayoutTest : public testing::Test {
protected:
    // Declared ahead of db because members are built in declaration order and db is constructed
    // from store.
    RecordStore store;
    ContactDatabase db{store, programDirectory()};
    // Filled by SetUp; 0 means that the insert failed, which SetUp refuses to go on with.
    int number = 0;

    // A failed ASSERT here keeps googletest from running the test body, so the tests can rely on
    // the person being there.
    void SetUp() override {
        ASSERT_TRUE(treeedit::createDatabase(db, testfiles::homePath("打印.edb"), {"朋友"}));
        const treeedit::Placement place = treeedit::lastChildOf(db, 1);
        number =
            treeedit::insertItemRecord(db, "李明", place.position, place.parent, contact::MaleIcon);
        ASSERT_NE(number, 0);
    }
    // Goes to the person first, because writeFields is given no record number, then writes the
    // fields and returns the current record. Called without fields it just reads again. Writes add
    // up within a test: a later call that sets one field leaves the earlier ones as they were
    // written.
    RecordView person(const QList<std::pair<QString, QVariant>>& fields = {}) {
        EXPECT_TRUE(db.goToPerson(number));
        if (!fields.isEmpty()) {
            EXPECT_TRUE(store.writeFields(fields));
        }
        return store.currentRecord();
    }
    // Turns each row into "left|right" with "-" for a side without an item, so a whole grid can be
    // compared as a list of strings.
    static QStringList labels(const std::vector<printgrid::Row>& rows) {
        QStringList out;
        for (const printgrid::Row& row : rows)
            out << (row.left ? row.left->label : "-") + "|" + (row.right ? row.right->label : "-");
        return out;
    }
    // "row,column,rowSpan,columnSpan:text" of every cell after the name line and the photo.
    static QStringList cells(const sheet::Layout& layout) {
        QStringList out;
        for (const sheet::Cell& c : layout.cells)
            if (c.row > 0)
                out << QStringLiteral("%1,%2,%3,%4:%5")
                           .arg(c.row)
                           .arg(c.column)
                           .arg(c.rowSpan)
                           .arg(c.columnSpan)
                           .arg(c.text);
        return out;
    }
    // The field defaults to the label; the second argument is for items whose label differs from
    // the stored field, such as 年龄, which is read from 出生日. The status is fixed, as these items
    // are made by hand and not by buildGrid.
    static Item item(const QString& label, const QString& field = {}) {
        return {label, field.isEmpty() ? label : field, printgrid::Status::HasData};
    }
};

TEST_F(PrintLayoutTest, GridRowsAndModes) {
    // Nothing recorded: only the defaults, 星级 and 婚姻.
    const auto empty = printgrid::buildGrid(person(), false);
    // Items fill the rows left then right, so five items make three rows and the last right side
    // stays empty.
    EXPECT_EQ(labels(empty), QStringList({"姓名|性别", "照片|星级", "婚姻|-"}));
    EXPECT_EQ(empty[0].left->status, printgrid::Status::Default);
    EXPECT_EQ(empty[2].left->status, printgrid::Status::HasData);

    // The all mode: 61 items on 31 rows, 年龄 on the left of row 4.
    const auto all = printgrid::buildGrid(person(), true);
    // Fatal on a wrong size, because all[3] is indexed further down.
    ASSERT_EQ(all.size(), 31u);
    int count = 0;
    for (const auto& row : all)
        count += row.left.has_value() + row.right.has_value();
    EXPECT_EQ(count, 61);
    EXPECT_EQ(all[3].left->label, "年龄");
    EXPECT_EQ(all[3].left->status, printgrid::Status::NoData);
    EXPECT_TRUE(labels(all).contains("个人备注|职业类型"));

    // A birthday of 0100-01-01 counts only in the all mode.
    person({{"出生日", QVariant::fromValue(OleDate::fromDate({100, 1, 1}))}, {"爱好", "书法"}});
    // 爱好 takes the right side that was empty before, giving six items on three full rows. Had the
    // birthday counted, further items would show up here.
    EXPECT_EQ(labels(printgrid::buildGrid(person(), false)),
              QStringList({"姓名|性别", "照片|星级", "婚姻|爱好"}));
    // The same 年龄 cell that was NoData above, now with data because the all mode accepts this
    // date.
    EXPECT_EQ(printgrid::buildGrid(person(), true)[3].left->status, printgrid::Status::HasData);
}

TEST_F(PrintLayoutTest, OccupationLabelsFollowTheType) {
    // The fields keep their stored names, such as 工作内容, while type 7 changes the labels printed
    // for them. They are given values so that their items also appear when all is false.
    person({{"职业类型", 7}, {"工作内容", "计算机"}, {"单位电话1", "1"}, {"单位主页2", "x"}});
    for (bool all : {false, true}) {
        // Joining and splitting again yields single labels, so contains compares whole labels and
        // not parts of a row.
        const QStringList l = labels(printgrid::buildGrid(person(), all)).join("|").split("|");
        EXPECT_TRUE(l.contains("专业简介")) << all;
        EXPECT_TRUE(l.contains("学校电话1")) << all;
        EXPECT_TRUE(l.contains("学校主页2")) << all;
        EXPECT_FALSE(l.contains("工作内容")) << all;
    }
    person({{"职业类型", 4}});
    EXPECT_TRUE(labels(printgrid::buildGrid(person(), true)).join("|").contains("生产项目"));
    // No fax was written in this test; the item is listed because the all mode includes items
    // without data.
    EXPECT_TRUE(labels(printgrid::buildGrid(person(), true)).join("|").contains("业务传真2"));
    person({{"职业类型", 42}}); // outside the types: as type 0
    EXPECT_TRUE(labels(printgrid::buildGrid(person(), true)).join("|").contains("单位电话1"));
}

TEST_F(PrintLayoutTest, SelectionsByPosition) {
    const auto rows = printgrid::buildGrid(person(), true);
    // Ticks are addressed by place, two to a row: the left side of row index r is 2r and the right
    // side 2r + 1. Index 7 is therefore row index 3, right.
    printgrid::Ticks ticks = printgrid::defaultTicks(rows);
    EXPECT_EQ(std::count(ticks.begin(), ticks.end(), true), 3);
    ticks[7] = true;                                           // row 4 right: 生肖
    const auto short_ = printgrid::buildGrid(person(), false); // three rows only
    const printgrid::Ticks applied = printgrid::applySelection(short_, ticks);
    // Three rows have the places 0 to 5, so the tick at 7 has nowhere to go and the three default
    // ticks remain.
    EXPECT_EQ(std::count(applied.begin(), applied.end(), true), 3);
    EXPECT_EQ(printgrid::applySelection(rows, ticks)[7], true);
    const printgrid::Ticks every = printgrid::allTicks(rows);
    // The 62nd place has no item and gets no tick, hence 61.
    EXPECT_EQ(std::count(every.begin(), every.end(), true), 61);
    // tickedItems returns three items fewer than there are ticks, so its size must not be taken
    // for the tick count.
    EXPECT_EQ(printgrid::tickedItems(rows, every).size(), 58u);
}

TEST_F(PrintLayoutTest, PersonSheetPlacement) {
    const RecordView r = person({{"姓名", "李明"}, {"性别", 1}, {"爱好", "书法"}});
    // Three normal items, an address, one more normal item.
    sheet::Layout s = personsheet::layout(
        r, {item("爱好"), item("特长"), item("学历"), item("家庭住址"), item("配偶")},
        {2026, 12, 14});
    EXPECT_EQ(s.title, "Quelmora资料");
    // Columns 0 to 3 alternate label and value, and column 4 is the photo's. A change in the
    // number or order of columns also shifts the cell positions expected below.
    EXPECT_EQ(s.widths, std::vector<int>({160, 600, 160, 400, 280}));
    EXPECT_EQ(s.heights.size(), 6u);
    EXPECT_EQ(cells(s), QStringList({"1,0,1,1:爱好", "1,1,1,1:书法", "1,2,1,1:特长",
                                     "1,3,1,1:", "2,0,1,1:学历", "2,1,1,1:", "3,0,1,1:家庭住址",
                                     "3,1,1,3:", "4,0,1,1:配偶", "4,1,1,1:"}));
    const sheet::Cell* photo = sheet::cellAt(s, 0, 4);
    // cellAt returns a pointer that is dereferenced next, so a missing photo has to end the test
    // here.
    ASSERT_NE(photo, nullptr);
    EXPECT_TRUE(photo->isPicture);
    EXPECT_EQ(photo->rowSpan, 6);
    EXPECT_EQ(sheet::cellAt(s, 0, 3)->text, "男");

    // A long note first takes lines 1–3; the next normal item starts line 4.
    s = personsheet::layout(r, {item("常规备注"), item("爱好")}, {2026, 12, 14});
    EXPECT_EQ(cells(s),
              QStringList({"1,0,3,1:常规备注", "1,1,3,3:", "4,0,1,1:爱好", "4,1,1,1:书法"}));

    // Below the photo: a wide value and a right-hand value take the photo column too; a long
    // item there adds its three lines.
    std::vector<Item> many;
    for (const char* label : {"英文名", "网名", "昵称", "称呼称谓", "与己关系", "身高体重", "特长",
                              "学历", "毕业院校", "配偶", "家庭成员", "国家地区"})
        many.push_back(item(label));
    many.push_back(item("工作地址"));
    many.push_back(item("个人备注"));
    s = personsheet::layout(r, many, {2026, 12, 14});
    const QStringList c = cells(s);
    EXPECT_TRUE(c.contains("6,2,1,1:国家地区"));
    EXPECT_TRUE(c.contains("6,3,1,2:"));
    EXPECT_TRUE(c.contains("5,3,1,1:")); // line 5 is still beside the photo
    EXPECT_TRUE(c.contains("7,1,1,4:"));
    EXPECT_TRUE(c.contains("8,1,3,4:"));
    EXPECT_EQ(s.heights.size(), 11u);
}

TEST_F(PrintLayoutTest, ValueTexts) {
    const QDate today(2026, 12, 14);
    RecordView r = person({{"职业类型", 0}, {"婚姻", 2}, {"星级", 3}});
    EXPECT_EQ(personsheet::itemValueText(r, item("职业类型"), today), "未记录");
    EXPECT_EQ(personsheet::itemValueText(r, item("婚姻"), today), "已婚");
    EXPECT_EQ(personsheet::itemValueText(r, item("星级"), today), "3");
    // All four labels are derived from 出生日, so without a birthday each gives an empty text and not
    // a computed value.
    for (const char* label : {"出生日", "年龄", "生肖", "星座"})
        EXPECT_EQ(personsheet::itemValueText(r, item(label, "出生日"), today), "") << label;
    r = person({{"出生日", QVariant::fromValue(OleDate::fromDate({1990, 3, 4}))},
                {"职业类型", 7},
                {"单位名称", "浙江大学"}});
    EXPECT_EQ(personsheet::itemValueText(r, item("出生日", "出生日"), today), "1990年3月4日");
    // 2026 - 1990 = 36, the birthday of 4 March having passed by 14 December. The date is passed
    // in, so the result does not change with the day the test runs.
    EXPECT_EQ(personsheet::itemValueText(r, item("年龄", "出生日"), today), "36");
    EXPECT_EQ(personsheet::itemValueText(r, item("生肖", "出生日"), today), "马");
    EXPECT_EQ(personsheet::itemValueText(r, item("星座", "出生日"), today), "双鱼座");
    EXPECT_EQ(personsheet::itemValueText(r, item("职业类型"), today), "学生");
    // The value is looked up by the item's field, 单位名称; the label 学校名称 plays no part in it.
    EXPECT_EQ(personsheet::itemValueText(r, item("学校名称", "单位名称"), today), "浙江大学");
}

TEST(PictureSheet, CellsByCount) {
    // Sums up a layout of k pictures as "rows x columns height/width" followed by the row and
    // column of each cell, with "*" after a cell that spans more than one column.
    auto cellsOf = [](int k) {
        QStringList paths;
        for (int i = 0; i < k; ++i)
            paths << QStringLiteral("/没有/图%1.png").arg(i);
        const sheet::Layout s = picturesheet::layout(paths);
        QStringList out{QStringLiteral("%1x%2 %3/%4")
                            .arg(s.heights.size())
                            .arg(s.widths.size())
                            .arg(s.heights.empty() ? 0 : s.heights[0])
                            .arg(s.widths.empty() ? 0 : s.widths[0])};
        for (const sheet::Cell& c : s.cells)
            out << QStringLiteral("%1,%2%3").arg(c.row).arg(c.column).arg(c.columnSpan > 1 ? "*"
                                                                                           : "");
        return out.join(' ');
    };
    EXPECT_EQ(cellsOf(1), "1x1 1350/950 0,0");
    EXPECT_EQ(cellsOf(3), "3x1 450/950 0,0 1,0 2,0");
    // Two rows and two columns halve the single-picture size: 1350 / 2 = 675 and 950 / 2 = 475.
    EXPECT_EQ(cellsOf(4), "2x2 675/475 0,0 0,1 1,0 1,1");
    // The odd fifth picture is widened over both columns.
    EXPECT_EQ(cellsOf(5), "3x2 450/475 0,0 0,1 1,0 1,1 2,0*");
    // 1350 / 4 is 337.5 and is cut to 337. Unlike the fifth of five, the odd seventh picture stays
    // in one column.
    EXPECT_EQ(cellsOf(7), "4x2 337/475 0,0 0,1 1,0 1,1 2,0 2,1 3,0");
    EXPECT_EQ(cellsOf(8), "4x2 337/475 0,0 0,1 1,0 1,1 2,0 2,1 3,0 3,1");
    EXPECT_EQ(picturesheet::refusal(0), "没有图片被选择，请选择要打印的图片。");
    EXPECT_EQ(picturesheet::refusal(9), "每次最多可选择8张图片打印，请您重新选择。");
    // Eight is the largest accepted count; acceptance is an empty optional, not an empty message.
    EXPECT_FALSE(picturesheet::refusal(8).has_value());
    EXPECT_EQ(picturesheet::slotsPerRow(700), 4);
}

} // namespace
