// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/TextCodec.h"
#include "support/CliRun.h"
#include "support/TestFiles.h"

#include <QDir>
#include <QRandomGenerator>
#include <QSet>
#include <gtest/gtest.h>
#include <sys/stat.h>

namespace {

// Returns the path, so that a file can be made right inside an argument list.
QString csvFile(const QString& name, const QByteArray& text) {
    const QString path = testfiles::homePath(name);
    testfiles::writeAll(path, text);
    return path;
}

// import-csv prints how many came in; a refused file says why on standard error and leaves the
// database as it was, and so does a disk that fills up half-way.
TEST(ImportCommand, ImportsOrLeavesTheDatabaseAsItWas) {
    const QString path = testfiles::homePath("导入命令.edb");
    ASSERT_EQ(runCli({"new", path}).exitCode, 0);
    // The fixed --today makes the birthday independent of the clock: 30 years before 2026-12-14 is
    // 1996-12-14. 王芳 has no age and is imported all the same.
    CliRun run =
        runCli({"import-csv", path,
                csvFile("甲.csv", "姓名,电子邮件,年龄\r\n李明,l@x.cn,30\r\n王芳,w@x.cn,\r\n"),
                "--today", "2026-12-14"});
    EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
    EXPECT_EQ(run.out, "2\n");
    const QString tree = runCli({"tree", path}).out;
    // The import adds a top-level group at the end, number 5, and puts the persons under it as 6
    // and 7.
    EXPECT_TRUE(tree.endsWith("\n4 5 4 新导入通讯簿\n  5 6 0 李明\n  6 7 0 王芳\n"))
        << tree.toStdString();
    EXPECT_TRUE(runCli({"dump", path}).out.contains("出生日=1996年12月14日"));

    // Taken after the good import; the one comparison further down covers all three refused files.
    const QByteArray before = testfiles::digest(path);
    // A column 姓 alone does not count as a name header.
    run = runCli({"import-csv", path, csvFile("乙.csv", "姓,电子邮件\r\n李,l@x.cn\r\n")});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_TRUE(run.err.contains("CSV文件首行必须含有 “姓名”表头或 “名”表头才能导入人际库，"));
    EXPECT_TRUE(run.out.isEmpty());
    // A file that is no workbook says so, not that it lacks a name header.
    run = runCli({"import-xls", path, csvFile("坏.xls", "not a workbook at all")});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_TRUE(run.err.startsWith("无法读取Excel文件：")) << run.err.toStdString();
    run = runCli({"import-csv", path, csvFile("丙.csv", "姓名\r\n")});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_TRUE(run.err.contains("您要导入的CSV文件仅含有表头而没有人员名单，不能导入。"));
    EXPECT_EQ(testfiles::digest(path), before);

    // 3000 rows with notes of 200 bytes come to more than 600 KB, so that the limited run below
    // fails while writing.
    QByteArray many = "姓名,附注\r\n";
    for (int i = 0; i < 3000; ++i)
        many += "人员" + QByteArray::number(i) + "," + QByteArray(200, 'x') + "\r\n";
    // This time the records are compared through a dump, not the bytes of the file.
    const QString dumped = runCli({"dump", path}).out;
    run = runCliLimited(120, {"import-csv", path, csvFile("丁.csv", many)});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_TRUE(run.err.contains("导入失败：数据库文件没有改变。")) << run.err.toStdString();
    EXPECT_EQ(runCli({"dump", path}).out, dumped);
}

// export-csv and export-xls write the chosen items of the chosen persons; unknown items are a
// usage error.
TEST(ExportCommand, WritesTheChosenItems) {
    const QString path = testfiles::homePath("导出命令.edb");
    ASSERT_EQ(runCli({"new", path}).exitCode, 0);
    ASSERT_EQ(runCli({"add", path, "2", "female", "王芳"}).exitCode, 0); // 项目编号 5
    // set takes the tree position, here 3, while --scope takes the 项目编号, here 5; both mean the
    // same person.
    ASSERT_EQ(runCli({"set", path, "3", "姓名", "王芳"}).exitCode, 0);
    ASSERT_EQ(runCli({"set", path, "3", "个人电邮1", "w@x.cn"}).exitCode, 0);
    const QString csv = testfiles::homePath("导出.csv");
    // The items are asked for in reverse, yet 姓名 comes first in the file: the column order does
    // not follow the command line. Number 99 does not exist and is passed over without an error.
    CliRun run = runCli({"export-csv", path, csv, "--items", "个人电邮1,姓名", "--scope", "5,99"});
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    // Rows are separated by CR LF, with none after the last row.
    EXPECT_EQ(testfiles::readAll(csv), textcodec::encodeGbk(u"姓名,个人电邮1\r\n王芳,w@x.cn"));
    for (const char* name : {"导出.xls", "导出.xlsx"}) {
        const QString workbook = testfiles::homePath(name);
        run = runCli({"export-xls", path, workbook, "--items", "姓名", "--scope", "5"});
        EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
        EXPECT_GT(QFileInfo(workbook).size(), 0) << name;
        // Reading the workbook back must find exactly the one person. Each import also adds to the
        // database, so the digests below are taken only after this loop.
        run = runCli({"import-xls", path, workbook});
        EXPECT_EQ(run.out, "1\n") << name << run.err.toStdString();
    }
    // The database's own files (the pair, its lock and side files, also through a link) are
    // never an output.
    const QString edt = path.chopped(4) + ".edt";
    const QString link = testfiles::homePath("链接.csv");
    ASSERT_TRUE(QFile::link(edt, link));
    const QByteArray pairBefore = testfiles::digest(path) + testfiles::digest(edt);
    // The link has a harmless name but leads to the .edt file, so comparing names alone would not
    // be enough to refuse it.
    for (const QString& own : {edt, path, path + ".lock", path + "~swap", link}) {
        run = runCli({"export-csv", path, own, "--items", "姓名", "--scope", "5"});
        EXPECT_EQ(run.exitCode, 1) << own.toStdString();
        EXPECT_TRUE(run.err.contains("数据库自己的文件")) << run.err.toStdString();
    }
    run = runCli({"print", path, "3", "--items", "爱好", "--pdf", edt});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_TRUE(run.err.contains("数据库自己的文件")) << run.err.toStdString();
    EXPECT_EQ(testfiles::digest(path) + testfiles::digest(edt), pairBefore);
    EXPECT_EQ(runCli({"dump", path}).exitCode, 0);
    // An unknown item is exit 2 and is named in the message, unlike the refused targets above,
    // which give exit 1.
    run = runCli({"export-csv", path, csv, "--items", "姓名,血型", "--scope", "5"});
    EXPECT_EQ(run.exitCode, 2);
    EXPECT_TRUE(run.err.contains("血型"));
}

// --encoding utf-8 writes UTF-8 with a byte-order mark; GB18030 stays the default; anything else
// is a usage error.
TEST(ExportCommand, CsvEncodings) {
    const QString path = testfiles::homePath("编码.edb");
    ASSERT_EQ(runCli({"new", path}).exitCode, 0);
    ASSERT_EQ(runCli({"add", path, "2", "female", "王芳"}).exitCode, 0); // 项目编号 5
    // The first character, U+20000, lies outside the Basic Multilingual Plane; GB18030 writes it
    // in four bytes and plain GBK has no code for it.
    ASSERT_EQ(runCli({"set", path, "3", "姓名", "𠀀王芳"}).exitCode, 0);
    const QString csv = testfiles::homePath("编码.csv");
    // A null option means that --encoding is left out. The default and gb18030 must give the same
    // bytes, and UTF-8 in capitals is accepted too.
    const struct {
        const char* option;
        QByteArray bytes;
    } cases[] = {{nullptr, textcodec::encodeGbk(u"姓名\r\n𠀀王芳")},
                 {"gb18030", textcodec::encodeGbk(u"姓名\r\n𠀀王芳")},
                 {"UTF-8", "\xEF\xBB\xBF" + QString("姓名\r\n𠀀王芳").toUtf8()}};
    for (const auto& c : cases) {
        QStringList args{"export-csv", path, csv, "--items", "姓名", "--scope", "5"};
        if (c.option)
            args << "--encoding" << c.option;
        const CliRun run = runCli(args);
        EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
        EXPECT_EQ(testfiles::readAll(csv), c.bytes) << (c.option ? c.option : "default");
    }
    const CliRun run = runCli(
        {"export-csv", path, csv, "--items", "姓名", "--scope", "5", "--encoding", "latin1"});
    EXPECT_EQ(run.exitCode, 2);
    EXPECT_TRUE(run.err.contains("编码应为 gb18030 或 utf-8：latin1")) << run.err.toStdString();
}

// 20,000 persons: ranges on the command line and a scope file of any length give the same rows
// as every number listed one by one; a huge range costs only the numbers there are; malformed
// and reversed ranges are refused before anything is written.
TEST(ExportCommand, ScopeRangesAndFiles) {
    const QString path = testfiles::homePath("两万.edb");
    ASSERT_EQ(runCli({"sample", path, "20000"}).exitCode, 0);
    // Second column of each tree line, after its indentation is trimmed. Being a set, it counts a
    // number once even if it stands at several positions.
    QSet<int> numbers; // the 项目编号 there are
    for (const QString& line : runCli({"tree", path}).out.split('\n', Qt::SkipEmptyParts))
        numbers.insert(line.trimmed().split(' ').value(1).toInt());
    // 我 and the groups have numbers as well, hence more than the 20,000 persons.
    ASSERT_GT(numbers.size(), 20000);
    // The last row has no line break after it, so rows are the breaks plus one. The header is
    // counted, which is why the expected values below start with 1 +.
    auto rowsIn = [&](const QString& csv) {
        return textcodec::decodeText(testfiles::readAll(csv)).text.count("\r\n") + 1;
    };
    // How many numbers from first to last, both included, are really in the tree; a range may span
    // numbers nobody has.
    auto existing = [&](int first, int last) {
        int count = 0;
        for (int n = first; n <= last; ++n)
            count += numbers.contains(n) ? 1 : 0;
        return count;
    };
    // Exports the names for the given scope options, expects success, and returns the path for the
    // caller to read.
    auto exportCsv = [&](const QString& name, const QStringList& scope) {
        const QString csv = testfiles::homePath(name);
        const CliRun run = runCli(QStringList{"export-csv", path, csv, "--items", "姓名"} + scope);
        EXPECT_EQ(run.exitCode, 0) << name.toStdString() << run.err.toStdString();
        return csv;
    };

    const QString ranged = exportCsv("范围.csv", {"--scope", "6-18005"});
    EXPECT_EQ(rowsIn(ranged), 1 + existing(6, 18005));
    QByteArray oneByOne;
    // All 18,000 numbers written out; multiples of 7 are followed by a comma and CR LF, the others
    // by a blank, so the file starts "6 7,", then a new line with "8 9".
    for (int n = 6; n <= 18005; ++n)
        oneByOne += QByteArray::number(n) + (n % 7 == 0 ? ",\r\n" : " ");
    testfiles::writeAll(testfiles::homePath("逐个.txt"), oneByOne);
    // The same numbers without a gap, as a mix of ranges and single numbers, parted by commas,
    // blanks and line breaks.
    testfiles::writeAll(testfiles::homePath("混合.txt"),
                        "6-100, 101\n102-17999\n18000,18001-18005\n");
    // Both rounds write the same 文件.csv; each result is read before the next round replaces it.
    for (const char* file : {"逐个.txt", "混合.txt"})
        EXPECT_EQ(
            testfiles::readAll(exportCsv("文件.csv", {"--scope-file", testfiles::homePath(file)})),
            testfiles::readAll(ranged))
            << file;

    EXPECT_EQ(rowsIn(exportCsv("混合.csv", {"--scope", "3,6-10,12"})),
              1 + existing(3, 3) + existing(6, 10) + existing(12, 12));
    // The upper end still fits a 32-bit int. The result has a row for every number in the tree,
    // those of 我 and the groups included.
    EXPECT_EQ(rowsIn(exportCsv("巨大.csv", {"--scope", "1-2000000000"})), 1 + numbers.size());
    const QString workbook = testfiles::homePath("范围.xlsx");
    CliRun run = runCli({"export-xls", path, workbook, "--items", "姓名", "--scope", "6-18005"});
    EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
    // The import prints persons only, so no header is added to the expected count. It also
    // enlarges the database, after which numbers is out of date; the cases below only test
    // refusals.
    EXPECT_EQ(runCli({"import-xls", path, workbook}).out.trimmed().toInt(), existing(6, 18005));

    const QString refused = testfiles::homePath("不写.csv");
    // In turn: a reversed range, a range without an end, a scope file that does not exist, and no
    // scope at all.
    const struct {
        QStringList scope;
        const char* error;
    } bad[] = {{{"--scope", "10-6"}, "范围的起点大于终点：10-6"},
               {{"--scope", "3,6-"}, "项目编号应为数字或范围（如 3,6-10,12）：6-"},
               {{"--scope-file", testfiles::homePath("没有.txt")}, "无法读取范围文件："},
               {{}, "请给出 --scope 或 --scope-file 之一。"}};
    for (const auto& c : bad) {
        run = runCli(QStringList{"export-csv", path, refused, "--items", "姓名"} + c.scope);
        EXPECT_EQ(run.exitCode, 2);
        EXPECT_TRUE(run.err.contains(c.error)) << run.err.toStdString();
    }
    // All the refused runs share this path, so one check at the end covers them.
    EXPECT_FALSE(QFile::exists(refused));
}

// A file that cannot be written (file-size limit as on a full disk, a write-protected target):
// exit 1, the reason on standard error, the old file unchanged, in every format.
TEST(ExportCommand, FailuresSayWhyAndKeepTheOldFile) {
    const QString path = testfiles::homePath("失败.edb");
    ASSERT_EQ(runCli({"new", path}).exitCode, 0);
    // Eight persons (项目编号 5–12) with 20,000 random characters each: hundreds of kilobytes in
    // every format, as random text neither shares nor compresses.
    QRandomGenerator random(3);
    for (int k = 1; k <= 8; ++k) {
        ASSERT_EQ(runCli({"add", path, "2", "female", "王芳"}).exitCode, 0);
        QString note;
        // Characters from U+4E00 to U+9C1F, all of them CJK ideographs in one UTF-16 unit, so
        // there are no surrogates to pair. The fixed seed gives the same text in every run.
        for (int i = 0; i < 20000; ++i)
            note += QChar(static_cast<char16_t>(0x4E00 + random.bounded(20000)));
        // A new child goes after its siblings, so person k stands at position 2 + k and has number
        // 4 + k: the first is at 3 with number 5, the last at 10 with number 12.
        ASSERT_EQ(runCli({"set", path, QString::number(2 + k), "工作内容", note}).exitCode, 0);
    }
    const QString many = "5-12";
    for (const char* name : {"旧.csv", "旧.xls", "旧.xlsx"}) {
        const QString out = testfiles::homePath(name);
        const QString command = QString(name).endsWith("csv") ? "export-csv" : "export-xls";
        // A small export without the long text makes the old file that both failures below must
        // leave as it is.
        ASSERT_EQ(runCli({command, path, out, "--items", "姓名", "--scope", "5"}).exitCode, 0);
        const QByteArray before = testfiles::digest(out);

        // The same target with all eight long texts, which exceeds the limit only after writing
        // has begun.
        CliRun run =
            runCliLimited(200, {command, path, out, "--items", "姓名,工作内容", "--scope", many});
        EXPECT_EQ(run.exitCode, 1) << name;
        EXPECT_TRUE(run.err.contains("：文件超出了允许的最大大小。原有文件保持不变。"))
            << name << run.err.toStdString();
        EXPECT_EQ(testfiles::digest(out), before) << name;

        ASSERT_EQ(::chmod(QFile::encodeName(out).constData(), 0444), 0);
        // One person and no size limit, so that the write protection is the only thing left to
        // fail on.
        run = runCli({command, path, out, "--items", "姓名,工作内容", "--scope", "5"});
        EXPECT_EQ(run.exitCode, 1) << name;
        EXPECT_TRUE(run.err.contains("：文件是只读的（已写保护）。原有文件保持不变。"))
            << name << run.err.toStdString();
        EXPECT_EQ(testfiles::digest(out), before) << name;
    }
}

} // namespace
