#include "CliRun.h"
#include "platform/TextCodec.h"
#include "support/TestFiles.h"

#include <QDir>
#include <gtest/gtest.h>

namespace {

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
    CliRun run =
        runCli({"import-csv", path,
                csvFile("甲.csv", "姓名,电子邮件,年龄\r\n李明,l@x.cn,30\r\n王芳,w@x.cn,\r\n"),
                "--today", "2026-12-14"});
    EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
    EXPECT_EQ(run.out, "2\n");
    const QString tree = runCli({"tree", path}).out;
    EXPECT_TRUE(tree.endsWith("\n4 5 4 新导入通讯簿\n  5 6 0 李明\n  6 7 0 王芳\n"))
        << tree.toStdString();
    EXPECT_TRUE(runCli({"dump", path}).out.contains("出生日=1996年12月14日"));

    const QByteArray before = testfiles::digest(path);
    run = runCli({"import-csv", path, csvFile("乙.csv", "姓,电子邮件\r\n李,l@x.cn\r\n")});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_TRUE(run.err.contains("CSV文件首行必须含有 “姓名”表头或 “名”表头才能导入人际库，"));
    EXPECT_TRUE(run.out.isEmpty());
    run = runCli({"import-csv", path, csvFile("丙.csv", "姓名\r\n")});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_TRUE(run.err.contains("您要导入的CSV文件仅含有表头而没有人员名单，不能导入。"));
    EXPECT_EQ(testfiles::digest(path), before);

    QByteArray many = "姓名,附注\r\n";
    for (int i = 0; i < 3000; ++i)
        many += "人员" + QByteArray::number(i) + "," + QByteArray(200, 'x') + "\r\n";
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
    ASSERT_EQ(runCli({"set", path, "3", "姓名", "王芳"}).exitCode, 0);
    ASSERT_EQ(runCli({"set", path, "3", "个人电邮1", "w@x.cn"}).exitCode, 0);
    const QString csv = testfiles::homePath("导出.csv");
    CliRun run = runCli({"export-csv", path, csv, "--items", "个人电邮1,姓名", "--scope", "5,99"});
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    EXPECT_EQ(testfiles::readAll(csv), textcodec::encodeGbk(u"姓名,个人电邮1\r\n王芳,w@x.cn"));
    for (const char* name : {"导出.xls", "导出.xlsx"}) {
        const QString workbook = testfiles::homePath(name);
        run = runCli({"export-xls", path, workbook, "--items", "姓名", "--scope", "5"});
        EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
        EXPECT_GT(QFileInfo(workbook).size(), 0) << name;
        run = runCli({"import-xls", path, workbook});
        EXPECT_EQ(run.out, "1\n") << name << run.err.toStdString();
    }
    run = runCli({"export-csv", path, csv, "--items", "姓名,血型", "--scope", "5"});
    EXPECT_EQ(run.exitCode, 2);
    EXPECT_TRUE(run.err.contains("血型"));
}

} // namespace
