// SPDX-License-Identifier: GPL-3.0-or-later
#include "exchange/NumberFormat.h"
#include "exchange/SheetReader.h"
#include "exchange/XlsWriter.h"
#include "support/TestFiles.h"

#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <gtest/gtest.h>
#include <sys/resource.h>

namespace {

using sheetreader::Cells;

// Runs sheets.py (Debian's interpreter, which has xlwt and openpyxl).
void sheets(const QStringList& args) {
    QProcess p;
    p.start(QStringLiteral("/usr/bin/python3"),
            QStringList{QStringLiteral(EXCHANGE_TEST_DIR "/sheets.py")} + args);
    ASSERT_TRUE(p.waitForFinished(180000));
    ASSERT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
}

// LibreOffice's own export of `source` through `filter`, into `folder`.
QString converted(const QString& source, const QString& filter, const QString& folder) {
    QProcess office;
    office.start("soffice", {"-env:UserInstallation=file://" + folder + "/profile", "--headless",
                             "--convert-to", filter, "--outdir", folder, source});
    EXPECT_TRUE(office.waitForFinished(300000));
    const QString extension = filter.section(u':', 0, 0);
    const QString out = folder + u'/' + QFileInfo(source).completeBaseName() + u'.' + extension;
    EXPECT_TRUE(QFileInfo::exists(out)) << office.readAllStandardError().toStdString();
    return out;
}

// Varied CJK characters, so that a piece read twice or skipped shows.
QString longCjkText(int length) {
    QString text;
    for (int i = 0; i < length; ++i)
        text += QChar(0x4E00 + (i * 7) % 5000);
    return text;
}

QStringList row(std::initializer_list<std::pair<int, QString>> cells) {
    QStringList line;
    for (const auto& [column, text] : cells) {
        while (line.size() <= column)
            line << QString();
        line[column] = text;
    }
    return line;
}

QJsonValue number(double value, const char* format) {
    return QJsonObject{{"number", value}, {"format", format}};
}

// Column AB is index 27.
constexpr int columnAB = 27;

// A note on the first sheet, the list on the second: a column past Z, a text of 20,000 CJK
// characters, numbers shown through their formats, a date (in either day count).
QByteArray bookJson(const QString& longText) {
    QJsonArray header{"姓名", "邮编", "生日", "金额", "比例", "备注"};
    QJsonArray first{"张三",
                     number(10010, "000000"),
                     QJsonObject{{"date", "1990-03-04"}},
                     number(1234567.891, "#,##0.00"),
                     number(0.256, "0.0%"),
                     longText};
    for (int c = 6; c < columnAB; ++c) {
        header.append(QJsonValue::Null);
        first.append(QJsonValue::Null);
    }
    header.append("AB列");
    first.append("右");
    const QJsonArray second{"李四",
                            number(7, "\"第\"0\"号\""),
                            number(13800138000, "0"),
                            number(-5, "0;(0)"),
                            number(42, "@"),
                            "短"};
    const QJsonArray note{QJsonArray{"这一页只是说明"}, QJsonArray{number(3.5, "0.00")}};
    return QJsonDocument(QJsonArray{QJsonObject{{"name", "说明"}, {"rows", note}},
                                    QJsonObject{{"name", "名单"},
                                                {"rows", QJsonArray{header, first, second}}}})
        .toJson(QJsonDocument::Compact);
}

struct Writer {
    const char* name;
    const char* written;   // the file sheets.py writes (xlwt for .xls, openpyxl for .xlsx)
    const char* converted; // LibreOffice's filter to convert it with, or nothing
    bool date1904;         // days counted from 1904-01-01 instead of 1899-12-30
};

void PrintTo(const Writer& writer, std::ostream* out) {
    *out << writer.name;
}

class WorkbookByWriter : public testing::TestWithParam<Writer> {};

TEST_P(WorkbookByWriter, EveryWorksheetAsShown) {
    const QString folder = testfiles::homePath("books");
    QDir().mkpath(folder);
    const QString longText = longCjkText(20000);
    QString path = folder + u'/' + GetParam().written;
    QStringList args{"book", path, QString::fromUtf8(bookJson(longText))};
    if (GetParam().date1904)
        args << "1904";
    sheets(args);
    if (GetParam().converted)
        path = converted(path, GetParam().converted, folder + "/office");

    std::vector<std::pair<qint64, qint64>> told;
    const sheetreader::ReadResult result = sheetreader::readWorkbook(
        path, [&](qint64 done, qint64 total) { told.emplace_back(done, total); });
    ASSERT_TRUE(result.workbook.has_value()) << result.error.toStdString();
    EXPECT_TRUE(result.error.isEmpty());
    const std::vector<Cells>& sheets = result.workbook->sheets;
    ASSERT_EQ(sheets.size(), 2u);
    EXPECT_EQ(sheets[0], Cells({{"这一页只是说明"}, {"3.50"}}));
    const Cells expected{
        row({{0, "姓名"},
             {1, "邮编"},
             {2, "生日"},
             {3, "金额"},
             {4, "比例"},
             {5, "备注"},
             {columnAB, "AB列"}}),
        row({{0, "张三"},
             {1, "010010"},
             {2, "1990年3月4日"},
             {3, "1,234,567.89"},
             {4, "25.6%"},
             {5, longText},
             {columnAB, "右"}}),
        row({{0, "李四"}, {1, "第7号"}, {2, "13800138000"}, {3, "(5)"}, {4, "42"}, {5, "短"}}),
    };
    ASSERT_EQ(sheets[1].size(), expected.size());
    for (std::size_t r = 0; r < expected.size(); ++r)
        EXPECT_EQ(sheets[1][r], expected[r]) << "row " << r;

    // Progress never runs past its total and ends there.
    ASSERT_FALSE(told.empty());
    for (const auto& [done, total] : told)
        EXPECT_LE(done, total);
    EXPECT_EQ(told.back().first, told.back().second);
}

INSTANTIATE_TEST_SUITE_P(
    Writers, WorkbookByWriter,
    testing::Values(Writer{"xlwt", "名单.xls", nullptr, true},
                    Writer{"openpyxl", "名单.xlsx", nullptr, false},
                    Writer{"LibreOfficeXls", "名单.xlsx", "xls:MS Excel 97", false},
                    Writer{"LibreOfficeXlsx", "名单.xls", "xlsx:Calc MS Excel 2007 XML", true}),
    [](const testing::TestParamInfo<Writer>& info) { return std::string(info.param.name); });

// Our own exports read back whole: texts across several CONTINUE records of the shared-string
// table, a column past Z, a text longer than a cell kept to its first 32,767 characters.
TEST(WorkbookRead, OwnExportsReadBack) {
    const QString longText = longCjkText(20000), tooLong = longCjkText(40000);
    const std::vector<QStringList> rows{row({{0, "姓名"}, {1, "备注"}, {columnAB, "AB列"}}),
                                        row({{0, "张三"}, {1, longText}, {columnAB, "右"}}),
                                        row({{0, "李四"}, {1, tooLong}})};
    for (const char* extension : {"xls", "xlsx"}) {
        const QString path = testfiles::homePath(QStringLiteral("导出.") + extension);
        QString error;
        ASSERT_TRUE(extension == QLatin1String("xls") ? xlswriter::writeXls(path, rows, &error)
                                                      : xlswriter::writeXlsx(path, rows, &error))
            << error.toStdString();
        const sheetreader::ReadResult result = sheetreader::readWorkbook(path);
        ASSERT_TRUE(result.workbook.has_value()) << extension << result.error.toStdString();
        ASSERT_EQ(result.workbook->sheets.size(), 1u);
        const Cells& cells = result.workbook->sheets.front();
        ASSERT_EQ(cells.size(), 3u) << extension;
        EXPECT_EQ(cells[0], rows[0]) << extension;
        EXPECT_EQ(cells[1], rows[1]) << extension;
        EXPECT_EQ(cells[2], row({{0, "李四"}, {1, tooLong.left(32767)}})) << extension;
    }
}

// Files that are no readable workbook give a reason instead of an empty sheet.
TEST(WorkbookRead, RefusalsSayWhy) {
    const QString xls = testfiles::homePath("好.xls"), xlsx = testfiles::homePath("好.xlsx");
    const std::vector<QStringList> rows{{"姓名", "备注"}, {"张三", longCjkText(9000)}};
    ASSERT_TRUE(xlswriter::writeXls(xls, rows, nullptr));
    ASSERT_TRUE(xlswriter::writeXlsx(xlsx, rows, nullptr));
    const QByteArray xlsBytes = testfiles::readAll(xls), xlsxBytes = testfiles::readAll(xlsx);
    // The workbook window record (type 0x3D, 18 bytes) turned into a password record.
    QByteArray encrypted = xlsBytes;
    const qsizetype window = encrypted.indexOf(QByteArray("\x3D\x00\x12\x00", 4));
    ASSERT_GT(window, 0);
    ASSERT_EQ(encrypted.indexOf(QByteArray("\x3D\x00\x12\x00", 4), window + 1), -1);
    encrypted[window] = 0x2F;

    // An Excel 5.0/95 workbook: the stream named Book, its BOF record of BIFF5.
    QByteArray excel95 = xlsBytes;
    const QByteArray workbookName("W\0o\0r\0k\0b\0o\0o\0k\0\0\0", 18);
    const qsizetype entry = excel95.indexOf(workbookName);
    ASSERT_GT(entry, 0);
    excel95.replace(entry, 18, QByteArray("B\0o\0o\0k\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0", 18));
    excel95[entry + 64] = 10; // the name's length in bytes
    const qsizetype bof = excel95.indexOf(QByteArray("\x09\x08\x10\x00\x00\x06\x05\x00", 8));
    ASSERT_GT(bof, 0);
    excel95[bof + 5] = 0x05;

    const struct {
        const char* name;
        QByteArray bytes;
        const char* reason;
    } cases[] = {
        {"文本.xls", "姓名,备注\n张三,\n", "不是Excel工作簿"},
        {"空.xlsx", "", "不是Excel工作簿"},
        {"截断.xls", xlsBytes.left(xlsBytes.size() / 2), "文件已损坏"},
        {"截断.xlsx", xlsxBytes.left(xlsxBytes.size() / 2), "文件已损坏"},
        {"加密.xls", encrypted, "密码"},
        {"Excel95.xls", excel95, "5.0/95"},
        {"Excel4.xls", QByteArray("\x09\x04\x06\x00\x00\x00\x10\x00", 8), "4.0"},
    };
    for (const auto& c : cases) {
        const QString path = testfiles::homePath(c.name);
        testfiles::writeAll(path, c.bytes);
        const sheetreader::ReadResult result = sheetreader::readWorkbook(path);
        EXPECT_FALSE(result.workbook.has_value()) << c.name;
        EXPECT_TRUE(result.error.startsWith("无法读取Excel文件：")) << c.name;
        EXPECT_TRUE(result.error.contains(QString::fromUtf8(c.reason)))
            << c.name << ": " << result.error.toStdString();
        EXPECT_FALSE(sheetreader::readFirstSheet(path).has_value()) << c.name;
    }
    EXPECT_TRUE(sheetreader::readWorkbook(testfiles::homePath("无此文件.xlsx"))
                    .error.contains("无法打开文件"));
}

// Under AddressSanitizer freed memory stays in quarantine and every block grows red zones: the
// peak says nothing of the reader there.
#ifdef __SANITIZE_ADDRESS__
constexpr long memorySlackKb = 1L << 30;
#else
constexpr long memorySlackKb = 0;
#endif

long peakMemoryKb() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

// A zip bomb (a sheet of 64 MB of empty elements in a 66 KB file) is refused before it is
// inflated; a sheet part of 12 MB is read piece by piece, never held whole; a few far cells in
// many rows are refused before they fill a gigabyte of empty cells.
TEST(WorkbookRead, InflatedSizeAndCellsBounded) {
    const QString bomb = testfiles::homePath("炸弹.xlsx"), large = testfiles::homePath("大.xlsx"),
                  far = testfiles::homePath("远.xlsx");
    sheets({"bomb", bomb, "64"});
    sheets({"bomb", large, "12"});
    sheets({"scattered", far, "4000"});

    const long before = peakMemoryKb();
    const sheetreader::ReadResult refused = sheetreader::readWorkbook(bomb);
    EXPECT_FALSE(refused.workbook.has_value());
    EXPECT_TRUE(refused.error.contains("解压后过大")) << refused.error.toStdString();
    const sheetreader::ReadResult read = sheetreader::readWorkbook(large);
    ASSERT_TRUE(read.workbook.has_value()) << read.error.toStdString();
    EXPECT_EQ(read.workbook->sheets, std::vector<Cells>{Cells{{"姓名"}}});
    EXPECT_LT(peakMemoryKb() - before, 8 * 1024 + memorySlackKb);

    const sheetreader::ReadResult scattered = sheetreader::readWorkbook(far);
    EXPECT_FALSE(scattered.workbook.has_value());
    EXPECT_TRUE(scattered.error.contains("表格过大")) << scattered.error.toStdString();
    EXPECT_LT(peakMemoryKb() - before, 256 * 1024 + memorySlackKb);
}

// Number formats for the common cases, as a spreadsheet shows the number.
TEST(NumberFormat, ShowsTheCellsText) {
    const struct {
        const char* code;
        double value;
        const char* shown;
    } cases[] = {
        {"General", 13800138000.0, "13800138000"},
        {"General", 0.1 + 0.2, "0.3"},
        {"000000", 10010, "010010"},
        {"0", 2.5, "3"},
        {"0", -2.5, "-3"},
        {"0.00", 0.125, "0.13"},
        {"0.00", -0.001, "0.00"},
        {"#,##0", 1234567.4, "1,234,567"},
        {"#,##0.00", -1234.5, "-1,234.50"},
        {"#,##0,", 1234567, "1,235"},
        {"#.##", 0.5, ".5"},
        {"000-0000", 1234567, "123-4567"},
        {"\"第\"0\"号\"", 7, "第7号"},
        {"0\\k\\g", 12, "12kg"},
        {"0.0%", 0.256, "25.6%"},
        {"@", 42, "42"},
        {"General\"件\"", 7, "7件"},
        {"0;(0)", -5, "(5)"},
        {"0;-0;\"零\"", 0, "零"},
        {"0;;", -3, ""},
        {"[Red]0.00_);[Red]\\(0.00\\)", -100, "(100.00)"},
        {"[$¥-804]#,##0.00", 12.3, "¥12.30"},
        {"_ * #,##0_ ;_ * \\-#,##0_ ;_ * \"-\"_ ;_ @_ ", -1234, "-1,234"},
        {"0.00E+00", 123456, "1.23E+05"},
        {"0.00E+00", 0.000123, "1.23E-04"},
        {"0", 1e20, "100000000000000000000"},
        {"yyyy-mm-dd", 32936, "1990年3月4日"},
        {"[$-804]yyyy\"年\"m\"月\"d\"日\"", 44000.5, "2020年6月18日12时"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(numberformat::Format(QString::fromUtf8(c.code)).text(c.value, false),
                  QString::fromUtf8(c.shown))
            << c.code << " " << c.value;
    // Built-in formats by number, and the 1904 day count.
    EXPECT_EQ(numberformat::Format(numberformat::builtinCode(4)).text(1234.5, false), "1,234.50");
    EXPECT_EQ(numberformat::Format(numberformat::builtinCode(10)).text(0.5, false), "50.00%");
    EXPECT_TRUE(numberformat::Format(numberformat::builtinCode(31)).isDate());
    EXPECT_EQ(numberformat::Format(numberformat::builtinCode(14)).text(31474, true),
              "1990年3月4日");
}

} // namespace
