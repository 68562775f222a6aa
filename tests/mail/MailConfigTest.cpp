// SPDX-License-Identifier: GPL-3.0-or-later
#include "mail/MailConfig.h"

#include <QSet>
#include <gtest/gtest.h>

namespace {

using namespace mail;

// Checks text rules alone, with no server or settings file: typed account fields are cleaned, and
// the domain in an address picks a suggested server from a table.
TEST(MailConfig, AccountAsWritten) {
    const MailAccount a = normalisedAccount({"陈 明", " Chen.Ming@QQ.com ", "  ", "smtp. qq.com"});
    EXPECT_EQ(a.senderName, "陈明");
    EXPECT_EQ(a.address, "chen.ming@qq.com");
    EXPECT_EQ(a.port, "25");
    EXPECT_EQ(a.server, "smtp.qq.com");
    EXPECT_EQ(a.password, ""); // never in the settings file
    // Full-width digits fold to ASCII, so this port is kept and not replaced by the default 25.
    EXPECT_EQ(normalisedAccount({"", "", "４６５", ""}).port, "465");
    EXPECT_EQ(normalisedAccount({"", "", "", "", " /etc/ssl/公司 CA.pem "}).caFile,
              "/etc/ssl/公司 CA.pem"); // inner spaces belong to the path
}

TEST(MailConfig, ServerSuggestion) {
    EXPECT_EQ(suggestedServer("li@163.com").value_or(""), "smtp.163.com");
    EXPECT_EQ(suggestedServer("li＠ｆｏｘｍａｉｌ．ｃｏｍ").value_or(""), "smtp.qq.com");
    EXPECT_EQ(suggestedServer("gmail.com").value_or(""), "smtp.gmail.com"); // no "@": all of it
    EXPECT_FALSE(suggestedServer("li@QQ.com").has_value());                 // compared as typed
    EXPECT_FALSE(suggestedServer("li@example.com").has_value());
    const auto table = smtpHostTable();
    EXPECT_EQ(table.size(), 21);
    QSet<QString> hosts;
    for (const auto& row : table)
        hosts << row.second;
    // Two fewer hosts than rows, because domains may share a server: foxmail.com above leads to
    // smtp.qq.com.
    EXPECT_EQ(hosts.size(), 19);
}

} // namespace
