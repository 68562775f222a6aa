// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/CliRun.h"
#include "support/TestFiles.h"

#include <gtest/gtest.h>

namespace {

// Plans added through the tool are sorted as the panel sorts them, read back field by field,
// and remind on the day given; birthdays join the reminders of that day.
TEST(PlanCommands, AddListAndRemind) {
    const QString path = testfiles::homePath("计划命令.edb");
    ASSERT_EQ(runCli({"new", path}).exitCode, 0);
    ASSERT_EQ(runCli({"add", path, "2", "male", "张三"}).exitCode, 0);   // at 3
    // 李四 joins the same group behind 张三, so 张三 stays at 3 and the positions used below hold.
    ASSERT_EQ(runCli({"add", path, "2", "female", "李四"}).exitCode, 0); // at 4
    for (const auto& [position, name] : {std::pair("3", "张三"), std::pair("4", "李四")})
        ASSERT_EQ(runCli({"set", path, position, "姓名", name}).exitCode, 0);
    // After the position and date come the title and then the content, which `plans` prints the
    // other way round: 聚会, 买书 reads back as 买书★聚会. A status may be a word or a digit, and 待执行
    // reads back as 0, 已完成 as 1.
    const QStringList adds[] = {
        {"3", "2024-03-05", "聚会", "买书", "电话约", "3", "1", "待执行", "--anniversary"},
        {"3", "2024-03-07", "", "看望", "", "3", "", "0"},
        {"3", "2020-01-01", "旧事", "", "", "", "", "已完成", "--history"},
        {"0", "2024-03-01", "总结", "写总结", "", "0", "5", "1"},
    };
    for (const QStringList& add : adds)
        ASSERT_EQ(runCli(QStringList{"add-plan", path} + add).exitCode, 0)
            << add.join(' ').toStdString();
    // Current plans come before history, and the later date comes first, although 7 March was
    // added after 5 March. The □ appears in the row added with --anniversary.
    EXPECT_EQ(runCli({"plans", path, "3"}).out,
              "current\t2024年3月7日\t看望★★★\t\t3\t\t0\n"
              "current\t2024年3月5日\t买书★聚会★□★\t电话约\t3\t1\t0\n"
              "history\t2020年1月1日\t★旧事★★\t\t\t\t1\n");

    // These feed the birthday row below: 星级 2 prints as ×2, and 6 March is the day after the
    // --today date, at 2024 - 1990 = 34 years.
    for (const auto& [field, value] :
         {std::pair("星级", "2"), std::pair("生日准确", "1"), std::pair("出生日", "1990-03-06")})
        ASSERT_EQ(runCli({"set", path, "4", field, value}).exitCode, 0) << field;
    // A fixed --today keeps the result independent of the clock. Against 5 March, the plan of that
    // day is due, 7 March is announced ahead and 1 March is late. The history plan gives no row.
    EXPECT_EQ(runCli({"reminders", path, "--today", "2024-03-05"}).out,
              "person\t张三\t聚会\t今日任务\t2024年3月5日\n"
              "person\t张三\t无标题\t提前提醒\t2024年3月7日\n"
              "affair\t\t总结\t延误提醒\t2024年3月1日\n"
              "birthday\t李四\t×2\t明日34岁公历生日\n");
    // The anniversary comes back the next year, as does the birthday; nothing else is due then.
    EXPECT_EQ(runCli({"reminders", path, "--today", "2025-03-05"}).out,
              "person\t张三\t聚会\t今日任务\t2024年3月5日\n"
              "birthday\t李四\t×2\t明日35岁公历生日\n");

    const QByteArray before = testfiles::digest(path);
    // Exit code 2 marks an argument that cannot be read, such as 30 February, an unknown status or
    // 昨天. Code 1 marks a well-formed command the database refuses, here a plan for the group at 2.
    const struct {
        QStringList args;
        int code;
        const char* reason;
    } refused[] = {
        {{"add-plan", path, "3", "2024-02-30", "a", "b", "c", "1", "1", "0"}, 2, "日期"},
        {{"add-plan", path, "3", "2024-03-01", "a", "b", "c", "1", "1", "已过期"}, 2, "状态"},
        {{"add-plan", path, "2", "2024-03-01", "a", "b", "c", "1", "1", "0"}, 1, "分组"},
        {{"reminders", path, "--today", "昨天"}, 2, "日期"},
    };
    for (const auto& r : refused) {
        const CliRun run = runCli(r.args);
        EXPECT_EQ(run.exitCode, r.code) << r.args.join(' ').toStdString();
        EXPECT_TRUE(run.err.contains(r.reason)) << run.err.toStdString();
    }
    EXPECT_EQ(testfiles::digest(path), before);
}

} // namespace
