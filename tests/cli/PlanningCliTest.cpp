// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/CliRun.h"
#include "support/TestFiles.h"

#include <gtest/gtest.h>

namespace {

// The planning commands through the real tool: the worked example of a rated person, the
// summary, the advice and the level rows, and the refusals of `set`.
TEST(PlanningCommands, RateEvaluateSummariseAdvise) {
    const QString path = testfiles::homePath("评估.edb");
    ASSERT_EQ(runCli({"new", path}).exitCode, 0);
    // The commands below address records by position in the tree, so later steps depend on this
    // add landing at 3, right after the group 朋友 at 2.
    ASSERT_EQ(runCli({"add", path, "2", "male", "王五"}).exitCode, 0); // under 朋友, at 3
    const std::pair<const char*, const char*> ratings[] = {
        {"职权级别", "县处级正职"},     {"商业收入", "无商业收入"},
        {"技术级别", "中级"},           {"人际能量", "活跃分子"},
        {"诚信级别", "基本守信"},       {"助人级别", "乐于助人"},
        {"债务级别", "负债1万～5万元"}, {"违法风险", "无违法风险"},
        {"关系级别", "联系密切"},       {"姓名", "王五"}};
    // Each `set` is a separate run of the tool, so the ratings build up in the file rather than in
    // memory. A failed one ends the test, since the figures below need the full set.
    for (const auto& [field, value] : ratings)
        ASSERT_EQ(runCli({"set", path, "3", field, value}).exitCode, 0) << field;
    // The user has no ratings yet, so the benefit is a word. Once record 0 is rated it becomes a
    // percentage, while 王五's energy and R stay the same.
    EXPECT_EQ(runCli({"evaluate", path, "3"}).out, "energy=强人1150\nbenefit=有益\nR=936\n");
    // The user's own energy: 1000 + 140 + 10 = 1150.
    for (const auto& [field, value] :
         {std::pair("职权级别", "县处级正职"), std::pair("商业收入", "3千～5千元/月"),
          std::pair("技术级别", "辅助")})
        ASSERT_EQ(runCli({"set", path, "0", field, value}).exitCode, 0) << field;
    EXPECT_EQ(runCli({"evaluate", path, "3"}).out,
              "energy=强人1150\nbenefit=13.6%\nR=936\n"); // 936 / (6 × 1150) = 0.1357

    const QString social = runCli({"social", path}).out;
    EXPECT_TRUE(social.startsWith("count_related=1\ncount_power=0\ncount_business=0\n"
                                  "count_technical=1\ncount_social=1\ncount_debt=0\n"
                                  "count_legal=0\n"))
        << social.toStdString();
    // The match includes the final newline, so the trend must be the last line printed. Lines
    // between the counts and the trend are not compared.
    EXPECT_TRUE(
        social.endsWith("trend=目前交往趋向：已进行交往对象评估人员中有关系的人数量过少\n"));
    EXPECT_EQ(runCli({"advice", path, "4"}).out,
              "已进行交往对象评估的人员中对您有益的技术高人偏少，宜增加技术人员交往。\n");
    // The 4 is not 王五's position, which is 3.
    EXPECT_EQ(runCli({"levels", path, "4"}).out, "王五\t强人1150\t13.6%\t零级\t增加交往\n");

    // 项目编号 is a real field but gets the same answer as the unknown 不存在. Position 2 is a group, 9
    // lies past the end of this small tree, and 1990-13-01 has a thirteenth month.
    const struct {
        QStringList args;
        const char* reason;
    } refused[] = {
        {{"set", path, "2", "姓名", "x"}, "分组"},
        {{"set", path, "9", "姓名", "x"}, "没有这个位置"},
        {{"set", path, "3", "项目编号", "5"}, "没有可以设置的字段"},
        {{"set", path, "3", "不存在", "5"}, "没有可以设置的字段"},
        {{"set", path, "3", "出生日", "1990-13-01"}, "的值不对"},
        {{"set", path, "3", "生日准确", "是"}, "的值不对"},
    };
    const QByteArray before = testfiles::digest(path);
    for (const auto& r : refused) {
        const CliRun run = runCli(r.args);
        EXPECT_EQ(run.exitCode, 1) << r.args.join(' ').toStdString();
        EXPECT_TRUE(run.err.contains(r.reason)) << run.err.toStdString();
    }
    // One comparison after the loop covers the six refusals together.
    EXPECT_EQ(testfiles::digest(path), before);
}

} // namespace
