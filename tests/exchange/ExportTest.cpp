// SPDX-License-Identifier: GPL-3.0-or-later
#include "ExchangeFixture.h"

#include "exchange/ContactExport.h"
#include "exchange/ContactImport.h"
#include "exchange/SheetReader.h"
#include "exchange/XlsWriter.h"
#include "platform/TextCodec.h"
#include "store/OleDate.h"
#include "tree/ExportScope.h"

#include <QDir>
#include <QTemporaryDir>

namespace {

using namespace contactexport;

class ExportTest : public ExchangeFixture {
protected:
    void SetUp() override {
        ExchangeFixture::SetUp();
        // 李明 (3, with a birthday), 王芳 (4, none), and a pasted copy of 李明 (5).
        liMing = add("李明", {{"姓名", "李明"},
                              {"性别", 1},
                              {"出生日", QVariant::fromValue(OleDate::fromDate({2025, 12, 31}))},
                              {"婚姻", 2},
                              {"职业类型", 7},
                              {"个人电邮1", "li@x.cn"},
                              {"家庭住址", "杭州, 西湖区\n文三路"}});
        wangFang = add("王芳", {{"姓名", "王芳"}, {"性别", 2}, {"个人电邮1", "wf@x.cn"}});
        const treeedit::Placement place = treeedit::lastChildOf(db, 2);
        ASSERT_NE(
            treeedit::insertItemRecord(db, "副本", place.position, place.parent, contact::MaleIcon),
            0);
        ASSERT_TRUE(store.writeFields({{"项目编号", liMing}, {"姓名", "李明的副本"}}));
    }
    int add(const QString& name, const QList<std::pair<QString, QVariant>>& fields) {
        const treeedit::Placement place = treeedit::lastChildOf(db, 2);
        const int number =
            treeedit::insertItemRecord(db, name, place.position, place.parent, contact::MaleIcon);
        EXPECT_TRUE(db.goToPerson(number));
        EXPECT_TRUE(store.writeFields(fields));
        return number;
    }
    std::vector<QStringList> rows(const QStringList& items, const std::vector<int>& scope) {
        return rowsOf(store, scope, itemsNamed(items), today);
    }

    const QDate today{2026, 12, 14};
    int liMing = 0;
    int wangFang = 0;
    QTemporaryDir out;
};

TEST_F(ExportTest, ItemsAndValues) {
    ASSERT_EQ(items().size(), 54u);
    EXPECT_EQ(items()[2].text, "年龄");
    EXPECT_EQ(items()[2].number, ageItem);
    EXPECT_EQ(items()[16].text, "家庭邮编");
    EXPECT_EQ(items()[16].number, 18);
    EXPECT_EQ(items()[35].text, "职业类型");
    EXPECT_EQ(items()[35].number, 37);
    EXPECT_EQ(items().back().number, 55);

    // Born 31 December last year: 1 today. No birthday: 未知 twice. The shared 项目编号 gives
    // the first record; a number no longer in the table is left out.
    const auto table = rows({"姓名", "性别", "年龄", "公历生日", "婚姻", "职业类型"},
                            {wangFang, liMing, 9999, liMing});
    ASSERT_EQ(table.size(), 4u);
    EXPECT_EQ(table[0], QStringList({"姓名", "性别", "年龄", "公历生日", "婚姻", "职业类型"}));
    EXPECT_EQ(table[1], QStringList({"王芳", "女", "未知", "未知", "未知", "未知"}));
    EXPECT_EQ(table[2], QStringList({"李明", "男", "1", "2025年12月31日", "已婚", "学生"}));
    EXPECT_EQ(table[3], table[2]);
    EXPECT_TRUE(rows({}, {liMing}).empty());
}

// "仅选择此人" with 姓名 and 个人电邮1: two lines. Values with commas and line breaks come back
// whole through the importer.
TEST_F(ExportTest, CsvFileAndItsRoundTrip) {
    const QString path = QDir(out.path()).filePath("导出.csv");
    const std::vector<int> one = exportscope::scopeOf(store, 4, exportscope::Command::OnlyThis);
    ASSERT_TRUE(writeCsv(path, rows({"姓名", "个人电邮1"}, one), nullptr));
    EXPECT_EQ(testfiles::readAll(path), textcodec::encodeGbk(u"姓名,个人电邮1\r\n王芳,wf@x.cn"));

    ASSERT_TRUE(
        writeCsv(path, rows({"姓名", "个人电邮1", "家庭住址"}, {liMing, wangFang}), nullptr));
    EXPECT_EQ(textcodec::decodeText(testfiles::readAll(path)).text,
              "姓名,家庭住址,个人电邮1\r\n李明,\"杭州, 西湖区\n文三路\",li@x.cn\r\n王芳,,wf@x.cn");
    const contactimport::Outcome back = contactimport::importTable(
        db, contactimport::Source::Csv, contactimport::readCsv(path), today);
    ASSERT_EQ(back.status, contactimport::Status::Imported);
    EXPECT_EQ(valueAt(back.groupIndex + 1, "家庭住址"), "杭州, 西湖区\n文三路");
    EXPECT_EQ(valueAt(back.groupIndex + 2, "姓名"), "王芳");
    // A folder that cannot be written: said, nothing claimed.
    QString error;
    EXPECT_FALSE(writeCsv(QDir(out.path()).filePath("无/此/目录.csv"), {{"a"}}, &error));
    EXPECT_FALSE(error.isEmpty());
}

// The .xls read back by xlrd and by LibreOffice, the .xlsx by openpyxl and by our reader: every
// Chinese cell intact, empty cells empty; writing again replaces the file.
TEST_F(ExportTest, WorkbooksReadByOtherPrograms) {
    // Columns in list order, whatever order they were named in.
    const QStringList chosen{"姓名", "性别", "公历生日", "家庭住址", "个人电邮1", "单位名称"};
    const auto table =
        rows({"单位名称", "个人电邮1", "家庭住址", "公历生日", "性别", "姓名"}, {liMing, wangFang});
    const QList<QStringList> expected{
        chosen,
        {"李明", "男", "2025年12月31日", "杭州, 西湖区\n文三路", "li@x.cn", ""},
        {"王芳", "女", "未知", "", "wf@x.cn", ""}};
    const QString xls = QDir(out.path()).filePath("导出.xls");
    ASSERT_TRUE(xlswriter::writeXls(xls, rows({"姓名"}, {wangFang}), nullptr));
    ASSERT_TRUE(xlswriter::writeXls(xls, table, nullptr));
    EXPECT_EQ(readSheet(xls), expected);
    EXPECT_EQ(sheetreader::readFirstSheet(xls)->at(1).mid(0, 5), expected[1].mid(0, 5));

    // LibreOffice's own reading, written out as UTF-8 CSV.
    QProcess office;
    office.start("soffice",
                 {"-env:UserInstallation=file://" + out.path() + "/profile", "--headless",
                  "--convert-to", "csv:Text - txt - csv (StarCalc):44,34,76", "--outdir",
                  out.path() + "/office", xls});
    ASSERT_TRUE(office.waitForFinished(180000));
    const QString converted =
        QString::fromUtf8(testfiles::readAll(out.path() + "/office/导出.csv"));
    EXPECT_EQ(converted.trimmed(), "姓名,性别,公历生日,家庭住址,个人电邮1,单位名称\n"
                                   "李明,男,2025年12月31日,\"杭州, 西湖区\n文三路\",li@x.cn,\n"
                                   "王芳,女,未知,,wf@x.cn,")
        << office.readAllStandardError().toStdString();

    const QString xlsx = QDir(out.path()).filePath("导出.xlsx");
    ASSERT_TRUE(xlswriter::writeXlsx(xlsx, table, nullptr));
    EXPECT_EQ(readSheet(xlsx), expected);
    EXPECT_EQ(sheetreader::readFirstSheet(xlsx)->at(2).mid(0, 4), expected[2].mid(0, 4));
}

// Strings enough to outgrow one record of the shared-string table (CONTINUE records, one string
// cut across two) still read back whole.
TEST_F(ExportTest, LargeXlsReadsBackWhole) {
    std::vector<QStringList> table{{"姓名", "备注"}};
    for (int i = 0; i < 400; ++i)
        table.push_back({QStringLiteral("人员%1").arg(i), QString(300 + i, QChar(0x4E00 + i))});
    const QString xls = QDir(out.path()).filePath("大.xls");
    ASSERT_TRUE(xlswriter::writeXls(xls, table, nullptr));
    const QList<QStringList> back = readSheet(xls);
    ASSERT_EQ(back.size(), 401);
    for (int i = 0; i < 400; ++i)
        ASSERT_EQ(back[i + 1], table[static_cast<std::size_t>(i) + 1]) << i;

    // A text longer than a cell can hold keeps its first 32,767 characters, in both formats.
    const std::vector<QStringList> huge{{QString(40000, u'长')}};
    const QString xlsx = QDir(out.path()).filePath("大.xlsx");
    ASSERT_TRUE(xlswriter::writeXls(xls, huge, nullptr));
    ASSERT_TRUE(xlswriter::writeXlsx(xlsx, huge, nullptr));
    EXPECT_EQ(readSheet(xls).at(0).at(0).size(), 32767);
    EXPECT_EQ(readSheet(xlsx).at(0).at(0).size(), 32767);
}

} // namespace
