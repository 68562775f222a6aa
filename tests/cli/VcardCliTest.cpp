// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/CliRun.h"
#include "support/TestFiles.h"

#include <gtest/gtest.h>

namespace {

// import-vcard prints the report; a damaged file, or a disk that fills up half-way, leaves the
// database as it was. export-vcard and export-ical write what was imported.
TEST(VcardCommands, ImportExportAndCalendar) {
    const QString path = testfiles::homePath("名片命令.edb");
    ASSERT_EQ(runCli({"new", path}).exitCode, 0);
    const QString vcf = testfiles::homePath("甲.vcf");
    // X-WECHAT is the one property here that the import cannot map, so it accounts for the single
    // item in the report below. The X-ALTBDAY lunar date, month 1 day 22, is what the export
    // checks further down rely on.
    testfiles::writeAll(vcf, "BEGIN:VCARD\r\nVERSION:3.0\r\nFN:李明\r\nTEL;TYPE=CELL:138\r\n"
                             "BDAY:1980-03-08\r\nX-ALTBDAY;CALSCALE=chinese:1980-01-22\r\n"
                             "X-WECHAT:lm\r\nEND:VCARD\r\n");
    CliRun run = runCli({"import-vcard", path, vcf});
    EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
    EXPECT_EQ(run.out, "导入1人，1项无法对应：\n李明：X-WECHAT lm（已记入备注）\n");
    // Matching only the tail leaves the rows of the new database out of the check; the leading
    // newline pins the group row to the start of a line, with 李明 indented beneath it.
    EXPECT_TRUE(runCli({"tree", path}).out.endsWith("\n4 5 4 新导入vCard名片\n  5 6 0 李明\n"));

    // Taken after the good import, so the comparison after both failed imports also proves that 李明
    // is still stored.
    const QByteArray before = testfiles::digest(path);
    testfiles::writeAll(vcf, "BEGIN:VCARD\r\nFN:半张\r\n");
    run = runCli({"import-vcard", path, vcf});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_EQ(run.err, "文件不完整：第1行开始的名片没有 END:VCARD。\n");
    QByteArray many;
    // The notes alone come to 3000 × 200 = 600,000 bytes, meant to make the import outgrow the
    // limit set below after it has begun writing.
    for (int i = 0; i < 3000; ++i)
        many += "BEGIN:VCARD\r\nVERSION:3.0\r\nFN:人员" + QByteArray::number(i) +
                "\r\nNOTE:" + QByteArray(200, 'x') + "\r\nEND:VCARD\r\n";
    testfiles::writeAll(vcf, many);
    run = runCliLimited(120, {"import-vcard", path, vcf});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_TRUE(run.err.contains("导入失败：数据库文件没有改变。")) << run.err.toStdString();
    EXPECT_EQ(testfiles::digest(path), before);

    // This edit changes the database, so it must come after the last digest comparison.
    ASSERT_EQ(runCli({"set", path, "5", "星级", "2"}).exitCode, 0);
    const QString out = testfiles::homePath("出.vcf");
    run = runCli({"export-vcard", path, out, "--scope", "6", "--vcard-version", "3.0"});
    EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
    const QByteArray card = testfiles::readAll(out);
    EXPECT_TRUE(card.contains("VERSION:3.0\r\n"));
    EXPECT_TRUE(card.contains("FN:李明\r\n"));
    // One search string spans both lines, so the lunar date must directly follow BDAY.
    EXPECT_TRUE(card.contains("BDAY:1980-03-08\r\nX-QUELMORA-LUNAR-BIRTHDAY:1980-01-22\r\n"));
    // A rejected option value exits with 2, unlike the failed imports above, which exit with 1.
    EXPECT_EQ(
        runCli({"export-vcard", path, out, "--scope", "6", "--vcard-version", "2.1"}).exitCode, 2);

    const QString ics = testfiles::homePath("出.ics");
    // A fixed today keeps the dates reproducible: lunar 1/22 of 2026 fell in March, so two years
    // from December cover 2027 and 2028.
    run = runCli({"export-ical", path, ics, "--years", "2", "--today", "2026-12-14"});
    EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
    const QByteArray calendar = testfiles::readAll(ics);
    // Lunar 1/22 in 2027 and 2028; the yearly Chinese-calendar rule for the rest.
    EXPECT_TRUE(calendar.contains("DTSTART;VALUE=DATE:20270227\r\n"));
    EXPECT_TRUE(calendar.contains("DTSTART;VALUE=DATE:20280216\r\n"));
    EXPECT_FALSE(calendar.contains("DTSTART;VALUE=DATE:2029"));
    EXPECT_TRUE(calendar.contains("RRULE:RSCALE=CHINESE;FREQ=YEARLY\r\n"));
    EXPECT_EQ(runCli({"export-ical", path, path}).exitCode, 1); // never over the database
}

} // namespace
