// SPDX-License-Identifier: GPL-3.0-or-later
#include "ExchangeFixture.h"

#include "exchange/ContactImport.h"
#include "exchange/SheetReader.h"

namespace {

using namespace contactimport;

// The list rules on cells as a reader gives them: headers without spaces up to five empty
// cells past the last, the rows up to the last non-blank one, five blank rows ending the list.
TEST(SheetTable, HeaderAndExtentRules) {
    const sheetreader::Cells cells{
        {"姓 名", "", "电子邮件", "", "", "", "", "", "备注"}, // 备注 lies past five empty cells
        {"甲", "", "a@x.cn"},
        {" ", "", ""}, // blank: a person without a name, as it lies before the last one
        {"乙"},
        {},
        {},
        {},
        {},
        {},
        {"丙"}, // after five blank rows: not read
    };
    const Table table = sheetTable(cells);
    EXPECT_EQ(table.headers, QStringList({"姓名", "", "电子邮件"}));
    ASSERT_EQ(table.rows.size(), 3u);
    EXPECT_EQ(table.rows[0], QStringList({"甲", "", "a@x.cn"}));
    EXPECT_EQ(table.rows[1], QStringList({" ", "", ""}));
    EXPECT_EQ(table.rows[2], QStringList({"乙", "", ""}));
    EXPECT_TRUE(sheetTable({}).headers.isEmpty());
}

TEST(SheetNumbers, ShownAsInTheSheet) {
    EXPECT_EQ(sheetreader::numberText(13800138000.0), "13800138000");
    EXPECT_EQ(sheetreader::numberText(42.0), "42");
    EXPECT_EQ(sheetreader::numberText(1.5), "1.5");
    EXPECT_EQ(sheetreader::numberText(0.1 + 0.2), "0.3");
}

class SheetImportTest : public ExchangeFixture, public testing::WithParamInterface<const char*> {};

// The same list as .xls (written by xlwt) and as .xlsx (written by openpyxl): 姓 名 with a
// space, a number and a date cell, E-mail2, a column past Z, a blank row inside, five blank rows
// ending the list.
TEST_P(SheetImportTest, NameListsFromWorkbooks) {
    const QString path = testfiles::homePath(QStringLiteral("名单.") + GetParam());
    QByteArray header = R"(["姓 名","性别","手机","出生日","E-mail2","电子信箱","住址邮编")";
    for (int c = 8; c <= 26; ++c)
        header += ",null";
    header += R"(,"爱好"])"; // column AA: never read
    writeSheet(
        path, "[" + header +
                  R"(,["张三","男",13800138000,{"date":"1990-03-04"},"z2@x.cn","z@x.cn","310000"],)"
                  R"(null,["李四","女性"],null,null,null,null,null,["王五"]])");
    const std::optional<sheetreader::Cells> cells = sheetreader::readFirstSheet(path);
    ASSERT_TRUE(cells.has_value());
    const Outcome o = importTable(db, Source::Excel, sheetTable(*cells), QDate(2026, 12, 14));
    ASSERT_EQ(o.status, Status::Imported);
    EXPECT_EQ(o.persons, 3); // 张三, the blank row, 李四
    EXPECT_EQ(valueAt(4, "项目名称"), "新导入Excel名单");
    for (const auto& [field, value] : {std::pair("姓名", "张三"),
                                       {"性别", "1"},
                                       {"移动电话1", "13800138000"},
                                       {"出生日", "1990年3月4日"},
                                       {"个人电邮2", "z2@x.cn"},
                                       {"个人电邮1", "z@x.cn"},
                                       {"家址邮编", "310000"},
                                       {"爱好", ""}})
        EXPECT_EQ(valueAt(5, field), QString::fromUtf8(value)) << field;
    EXPECT_EQ(valueAt(6, "姓名"), "");
    EXPECT_EQ(valueAt(7, "姓名"), "李四");
    EXPECT_EQ(valueAt(7, "性别"), "2");
    EXPECT_EQ(valueAt(8, "姓名"), "<none>");

    // A sheet with only its header row, and a file that is no workbook.
    const QString headerOnly = testfiles::homePath(QStringLiteral("表头.") + GetParam());
    writeSheet(headerOnly, R"([["姓名","电子邮件"]])");
    EXPECT_EQ(
        importTable(db, Source::Excel, sheetTable(*sheetreader::readFirstSheet(headerOnly)), {})
            .status,
        Status::NoPersons);
    const QString broken = testfiles::homePath(QStringLiteral("坏.") + GetParam());
    testfiles::writeAll(broken, "not a workbook");
    EXPECT_FALSE(sheetreader::readFirstSheet(broken).has_value());
}

// References out of every range (columns of ten letters, non-Latin letters, rows past the
// last a sheet can have) are no cells: the rest of the sheet reads as usual.
TEST_F(ExchangeFixture, OutOfRangeReferencesAreNoCells) {
    const QString path = testfiles::homePath("越界.xlsx");
    sheets({"hostile", path});
    const std::optional<sheetreader::Cells> cells = sheetreader::readFirstSheet(path);
    ASSERT_TRUE(cells.has_value());
    ASSERT_EQ(cells->size(), 2u);
    EXPECT_EQ(cells->at(0), QStringList({"姓名"}));
    EXPECT_EQ(cells->at(1), QStringList({"张三"}));
}

INSTANTIATE_TEST_SUITE_P(Formats, SheetImportTest, testing::Values("xls", "xlsx"));

} // namespace
