// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/CliRun.h"
#include "support/TestFiles.h"

#include <gtest/gtest.h>

namespace {

// duplicates prints each candidate group as tab-separated lines; merge makes the group one
// person whose items stay where they were; the group is gone afterwards.
TEST(DuplicatesCommand, FindsGroupsAndMergesOne) {
    const QString path = testfiles::homePath("重复命令.edb");
    ASSERT_EQ(runCli({"new", path}).exitCode, 0); // 我 1, 亲人 2, 朋友 3, 同事 4
    ASSERT_EQ(runCli({"add", path, "1", "male", "王五"}).exitCode, 0);    // 5 at 2
    ASSERT_EQ(runCli({"add", path, "3", "male", "老王"}).exitCode, 0);    // 6 at 4
    ASSERT_EQ(runCli({"add", path, "5", "male", "小赵"}).exitCode, 0);    // 7 at 6
    ASSERT_EQ(runCli({"add", path, "5", "female", "Li Na"}).exitCode, 0); // 8 at 7
    ASSERT_EQ(runCli({"add", path, "3", "female", "NaLi"}).exitCode, 0);  // 9 at 5
    for (const auto& [position, field, value] :
         {std::tuple("2", "移动电话1", "+86 139-0000-1111"),
          std::tuple("4", "移动电话2", "13900001111"), std::tuple("4", "家庭住址", "上海"),
          std::tuple("8", "姓名", "Li Na"), std::tuple("5", "姓名", "NA LI")})
        ASSERT_EQ(runCli({"set", path, position, field, value}).exitCode, 0) << field;
    const CliRun found = runCli({"duplicates", path});
    ASSERT_EQ(found.exitCode, 0) << found.err.toStdString();
    EXPECT_EQ(found.out, "1\t5\t王五\t手机号相同\n"
                         "1\t6\t老王\t手机号相同\n"
                         "2\t9\tNaLi\t姓名次序颠倒\n"
                         "2\t8\tLiNa\t姓名次序颠倒\n");

    const CliRun merged = runCli({"merge", path, "5", "6"});
    ASSERT_EQ(merged.exitCode, 0) << merged.err.toStdString();
    EXPECT_EQ(merged.out, "项目编号=5 项目=2\n");
    const QString tree = runCli({"tree", path}).out;
    EXPECT_TRUE(tree.contains("    2 5 0 王五\n")) << tree.toStdString();
    EXPECT_TRUE(tree.contains("    4 5 0 王五\n")) << tree.toStdString();
    EXPECT_EQ(runCli({"duplicates", path}).out, "1\t9\tNaLi\t姓名次序颠倒\n"
                                                "1\t8\tLiNa\t姓名次序颠倒\n");
    // What is no merge of persons changes nothing.
    const CliRun group = runCli({"merge", path, "5", "3"});
    EXPECT_EQ(group.exitCode, 1);
    EXPECT_EQ(runCli({"tree", path}).out, tree);
}

} // namespace

namespace {

// copy-to carries a branch of an encrypted database into a plain one (and back), each with its
// own password option, under fresh numbers of the target.
TEST(CopyToCommand, CopiesABranchBetweenAnEncryptedAndAPlainDatabase) {
    const QString secret = testfiles::homePath("复制甲.edb");
    const QString plain = testfiles::homePath("复制乙.edb");
    const QString password = testfiles::homePath("复制口令");
    testfiles::writeAll(password, "口令");
    ASSERT_EQ(runCli({"new", secret, "--password-file", password}).exitCode, 0);
    ASSERT_EQ(runCli({"add", secret, "2", "male", "甲一", "--password-file", password}).exitCode,
              0);
    ASSERT_EQ(runCli({"new", plain}).exitCode, 0);
    const CliRun copied =
        runCli({"copy-to", secret, "2", plain, "1", "child", "--password-file", password});
    ASSERT_EQ(copied.exitCode, 0) << copied.err.toStdString();
    EXPECT_EQ(copied.out, "项目索引=2 项目=2\n");
    EXPECT_EQ(runCli({"tree", plain}).out, "0 1 0 我\n  1 2 4 亲人\n    2 5 6 朋友\n"
                                           "      3 6 0 甲一\n  4 3 4 朋友\n  5 4 4 同事\n");
    // And back, the password of the target given as the second one.
    const CliRun back =
        runCli({"copy-to", plain, "2", secret, "0", "after", "--password-file-b", password});
    ASSERT_EQ(back.exitCode, 0) << back.err.toStdString();
    EXPECT_TRUE(runCli({"tree", secret, "--password-file", password})
                    .out.endsWith("  4 4 4 同事\n5 6 6 朋友\n  6 7 0 甲一\n"));
    // A target that is not there: nothing written.
    const CliRun wrong =
        runCli({"copy-to", plain, "2", secret, "99", "after", "--password-file-b", password});
    EXPECT_EQ(wrong.exitCode, 2);
}

} // namespace
