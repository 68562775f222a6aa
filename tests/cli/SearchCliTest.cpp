// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/CliRun.h"
#include "support/TestFiles.h"

#include <gtest/gtest.h>

namespace {

// The search through the tool: hits in tree order with name, gender and path; the message when
// there is none; the age keyword against the day given.
TEST(SearchCommand, PrintsHitsOrTheMessage) {
    const QString path = testfiles::homePath("搜索命令.edb");
    ASSERT_EQ(runCli({"new", path}).exitCode, 0);
    ASSERT_EQ(runCli({"add", path, "2", "female", "李四"}).exitCode, 0); // at 3
    ASSERT_EQ(runCli({"add", path, "2", "male", "张三"}).exitCode, 0);   // at 4
    for (const auto& [position, field, value] :
         {std::tuple("3", "姓名", "李四"), std::tuple("3", "性别", "2"),
          std::tuple("3", "出生日", "1994-06-15"), std::tuple("4", "姓名", "张三"),
          std::tuple("4", "性别", "1"), std::tuple("4", "爱好", "书法")})
        ASSERT_EQ(runCli({"set", path, position, field, value}).exitCode, 0) << field;
    EXPECT_EQ(runCli({"search", path, "搜索全部", "三"}).out,
              "4\t张三\t张三\t男\t我\\朋友\\张三\n");
    EXPECT_EQ(runCli({"search", path, "个人信息", "书法"}).out,
              "4\t张三\t张三\t男\t我\\朋友\\张三\n");
    EXPECT_EQ(runCli({"search", path, "一般信息", "30岁", "--today", "2024-01-01"}).out,
              "3\t李四\t李四\t女\t我\\朋友\\李四\n");
    EXPECT_EQ(runCli({"search", path, "一般信息", "30岁", "--today", "2025-01-01"}).out,
              "搜索“30岁”未找到相关人\n");
    const CliRun wrong = runCli({"search", path, "全部", "三"});
    EXPECT_EQ(wrong.exitCode, 2);
    EXPECT_TRUE(wrong.err.contains("搜索范围"));
}

} // namespace
