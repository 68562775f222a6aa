// SPDX-License-Identifier: GPL-3.0-or-later
#include "ExchangeFixture.h"

#include "exchange/ContactImport.h"
#include "exchange/CsvFormat.h"
#include "platform/TextCodec.h"
#include "store/OleDate.h"

namespace {

using namespace contactimport;

TEST(CsvFormat, ReadsWhatMailProgramsWrite) {
    const struct {
        const char* text;
        std::vector<QStringList> lines;
    } cases[] = {
        {"a,b\r\nc,d\r\n", {{"a", "b"}, {"c", "d"}}},
        {"a,b\nc,d", {{"a", "b"}, {"c", "d"}}},
        {"\"名\",\"x, y\"\r\n\"say \"\"hi\"\"\",\"two\r\nlines\"\r\n",
         {{"名", "x, y"}, {"say \"hi\"", "two\r\nlines"}}},
        {"a\r\n\r\nb\r\n", {{"a"}, {""}, {"b"}}}, // an empty line is a line
        {"a,,\r\n", {{"a", "", ""}}},             // empty fields are kept
        {"ab\"c,d\r\n", {{"ab\"c", "d"}}},        // a quote inside a bare field stays
        {"", {}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(csv::parse(QString::fromUtf8(c.text)), c.lines) << c.text;
    EXPECT_EQ(csv::line({"李明", "a,b", "say \"x\"", "two\nlines", ""}),
              "李明,\"a,b\",\"say \"\"x\"\"\",\"two\nlines\",");
}

TEST(BirthdayText, ReadAsAnAddressBookWritesIt) {
    const struct {
        const char* text;
        const char* read; // nullptr: left unchanged
    } cases[] = {
        {"1980-5-3", "1980年5月3日"},
        {"1980/05/03", "1980年5月3日"},
        {"1980.5.3.", "1980年5月3日"},
        {"1980年5月3日", "1980年5月3日"},
        {"1980年5月3日 8时5分3秒", "1980年5月3日8时5分3秒"},
        {"1980-5-3 8:05", "1980年5月3日8时5分"},
        {"1980:5:3", "1980年5月3日"},
        {"1980-2-30", nullptr},
        {"1980-13-1", nullptr},
        {"99-5-3", nullptr},     // a year before 100
        {"1980-5-3x", nullptr},  // something after the last part
        {"1980-5-312", nullptr}, // a day of three digits
        {"1899-12-30", nullptr}, // the null date
        {"", nullptr},
        {"未知", nullptr},
        {"19800503", "1980年5月3日"},
        {"3/14/1980", "1980年3月14日"}, // month first
        {"14/3/1980", "1980年3月14日"}, // a first number above 12 is the day
        {"5/3/1980", "1980年5月3日"},
        {"0/0/00", nullptr},
        {"19801303", nullptr},
    };
    for (const auto& c : cases) {
        const std::optional<OleDate> read = importrules::readBirthday(QString::fromUtf8(c.text));
        EXPECT_EQ(read ? read->text() : QString(), QString::fromUtf8(c.read)) << c.text;
    }
}

class CsvImportTest : public ExchangeFixture {
protected:
    Outcome importText(const QString& text, const QDate& today = QDate(2026, 12, 14)) {
        return importTable(db, Source::Csv, csvTable(text), today);
    }
    Outcome importFile(const QByteArray& bytes) {
        const QString path = testfiles::homePath("通讯簿.csv");
        testfiles::writeAll(path, bytes);
        return importTable(db, Source::Csv, readCsv(path), QDate(2026, 12, 14));
    }
};

// An address book as Outlook writes it (UTF-8 with BOM, every field quoted, a comma inside an
// address) and as Thunderbird does (no BOM, bare fields), and an old one in GBK: one group each,
// the last top-level item, expanded, with the fields where they belong.
TEST_F(CsvImportTest, AddressBooksOfMailPrograms) {
    const QByteArray outlook =
        "\xEF\xBB\xBF\"名\",\"姓\",\"电子邮件地址\",\"性别\",\"生日\",\"住宅所在省/自治区\","
        "\"住宅所在城市\",\"住宅所在街道\",\"公司\",\"公司所在城市\",\"业务电话\",\"附注\"\r\n"
        "\"明\",\"李\",\"li.ming@example.com\",\"男\",\"1980/5/3\",\"浙江\",\"杭州\","
        "\"文三路 90 号, 2 栋\",\"西湖茶业\",\"杭州\",\"0571-8888\",\"第一行\r\n第二行\"\r\n";
    Outcome o = importFile(outlook);
    ASSERT_EQ(o.status, Status::Imported);
    EXPECT_EQ(o.persons, 1);
    EXPECT_EQ(o.groupIndex, 4);
    EXPECT_EQ(valueAt(4, "项目名称"), "新导入通讯簿");
    EXPECT_EQ(valueAt(4, "展开项目"), "True");
    EXPECT_EQ(valueAt(4, "父项索引"), "-1");
    for (const auto& [field, value] : {std::pair("姓名", "李明"),
                                       {"项目名称", "李明"},
                                       {"个人电邮1", "li.ming@example.com"},
                                       {"性别", "1"},
                                       {"图片索引", "0"},
                                       {"出生日", "1980年5月3日"},
                                       {"家庭住址", "浙江杭州文三路 90 号, 2 栋"},
                                       {"单位名称", "西湖茶业"},
                                       {"单位地址", "杭州"},
                                       {"单位电话1", "0571-8888"},
                                       {"常规备注", "第一行\r\n第二行"},
                                       {"父项索引", "4"}})
        EXPECT_EQ(valueAt(5, field), QString::fromUtf8(value)) << field;

    const QByteArray thunderbird =
        "名,姓,显示名称,昵称,电子邮件地址,手机\n芳,王,王芳,小芳,wf@x.cn,139\n";
    ASSERT_EQ(importFile(thunderbird).status, Status::Imported);
    EXPECT_EQ(valueAt(7, "姓名"), "王芳");
    EXPECT_EQ(valueAt(7, "昵称"), "小芳");
    EXPECT_EQ(valueAt(7, "移动电话1"), "139");

    ASSERT_EQ(importFile(textcodec::encodeGbk(u"姓名,性别,家庭住址\r\n张 伟,女性,北京\r\n")).status,
              Status::Imported);
    EXPECT_EQ(valueAt(9, "姓名"), "张伟"); // spaces leave 姓名
    EXPECT_EQ(valueAt(9, "性别"), "2");
    EXPECT_EQ(valueAt(9, "图片索引"), "2");
    EXPECT_EQ(valueAt(9, "选中图片索引"), "3");
    EXPECT_EQ(valueAt(9, "家庭住址"), "北京");
    // Two imports are two groups, each the last top-level item when it came.
    const QStringList lines = tree();
    EXPECT_EQ(lines.filter(QRegularExpression("^\\d+ \\d+ \\d+ 新导入通讯簿$")).size(), 3);
}

TEST_F(CsvImportTest, ColumnRules) {
    // The family name comes first whatever the column order.
    ASSERT_EQ(importText("名,姓\r\n明,李\r\n").status, Status::Imported);
    EXPECT_EQ(valueAt(5, "姓名"), "李明");
    ASSERT_EQ(importText("姓,名\r\n李,明\r\n").status, Status::Imported);
    EXPECT_EQ(valueAt(7, "姓名"), "李明");
    // 姓名 and 电子邮件: no gender column is the unknown gender with the male picture.
    ASSERT_EQ(importText("姓名,电子邮件\r\n赵敏,zm@x.cn\r\n").status, Status::Imported);
    for (const auto& [field, value] : {std::pair("姓名", "赵敏"),
                                       {"项目名称", "赵敏"},
                                       {"个人电邮1", "zm@x.cn"},
                                       {"性别", "0"},
                                       {"图片索引", "0"},
                                       {"选中图片索引", "1"}})
        EXPECT_EQ(valueAt(9, field), QString::fromUtf8(value)) << field;
    // An age without a birthday column; 29 February moves to the 28th in a common year.
    ASSERT_EQ(importText("姓名,年龄\r\n甲,30\r\n", QDate(2024, 2, 29)).status, Status::Imported);
    EXPECT_EQ(valueAt(11, "出生日"), "1994年2月28日");
    // With a 生日 column the age is not used, even where the birthday is empty.
    ASSERT_EQ(importText("姓名,年龄,生日\r\n乙,30,\r\n").status, Status::Imported);
    EXPECT_EQ(valueAt(13, "出生日"), "1899年12月30日");
    // A later column of the same field wins when it is not empty; missing values are skipped.
    ASSERT_EQ(importText("姓名,手机,移动电话,QQ\r\n丙,111,222\r\n丁,333,\r\n\r\n").status,
              Status::Imported);
    EXPECT_EQ(valueAt(15, "移动电话1"), "222");
    EXPECT_EQ(valueAt(16, "移动电话1"), "333");
    EXPECT_EQ(valueAt(17, "姓名"), ""); // an empty line is a person without a name
}

TEST_F(CsvImportTest, RefusedFilesWriteNothing) {
    const QStringList before = tree();
    EXPECT_EQ(importText("姓,电子邮件\r\n李,l@x.cn\r\n").status, Status::NoNameHeader);
    EXPECT_EQ(importText("姓名,电子邮件\r\n").status, Status::NoPersons);
    EXPECT_EQ(importText("").status, Status::NoNameHeader);
    EXPECT_EQ(importTable(db, Source::Csv, readCsv(testfiles::homePath("没有.csv")), {}).status,
              Status::NoNameHeader);
    EXPECT_EQ(tree(), before);
    EXPECT_EQ(refusalMessage(Source::Csv, Status::NoNameHeader),
              std::pair(QStringLiteral("CSV文件首行必须含有 “姓名”表头或 “名”表头才能导入人际库，\n"
                                       "您要导入的CSV文件未满足上述条件，导入失败。"),
                        QStringLiteral("提示：")));
    EXPECT_EQ(refusalMessage(Source::Csv, Status::NoPersons),
              std::pair(QStringLiteral("您要导入的CSV文件仅含有表头而没有人员名单，不能导入。"),
                        QStringLiteral("提示")));
}

} // namespace
