// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/CliRun.h"
#include "support/TestFiles.h"

#include <gtest/gtest.h>

namespace {

// The customer data of a person as the tool reads it: names in the order ticked, a short
// evaluation filled with zeros, products and orders with their nested items.
TEST(CustomerCommand, PrintsTheParsedCustomerData) {
    const QString path = testfiles::homePath("客户命令.edb");
    ASSERT_EQ(runCli({"new", path}).exitCode, 0);
    ASSERT_EQ(runCli({"add", path, "2", "male", "张三"}).exitCode, 0);
    const std::pair<const char*, const char*> fields[] = {
        {"客户类别", "8０"},
        {"客户评估", "85◎70◎"},
        {"经销商品", "B1■普洱■357g■60■98■饼■/图/普洱.jpg■■◎"},
        {"已结订单", "D1■礼盒■2024年5月20日■128■128■已完成■张三■P1□茶□盒□□45□2□小王□⊙■◎"},
    };
    for (const auto& [field, value] : fields)
        ASSERT_EQ(runCli({"set", path, "3", field, value}).exitCode, 0) << field;
    EXPECT_EQ(runCli({"customer", path, "3"}).out,
              "categories\t8０\t合作方,需求方\n"
              "evaluation\t85\t70\t0\t0\t0\t0\t0\t0\n"
              "distributed\tB1\t普洱\t357g\t60\t98\t饼\t/图/普洱.jpg\t\n"
              "closed\t1\tD1\t礼盒\t2024年5月20日\t128\t128\t已完成\t张三\n"
              "item\t1\tP1\t茶\t盒\t\t45\t2\t小王\n");
    const CliRun group = runCli({"customer", path, "2"});
    EXPECT_EQ(group.exitCode, 1);
    EXPECT_TRUE(group.err.contains("分组"));
}

} // namespace
