// SPDX-License-Identifier: GPL-3.0-or-later
#include "SmtpTestServer.h"

#include "mail/MailPass.h"

#include <QSet>

namespace {

using namespace mail;

// Runs whole mail passes against a TLS test server on this machine and compares what the server
// received with what the pass reported. The helpers build the mail and the settings for a given
// server, while this recorder collects progress, messages and pauses through callbacks. The last
// two tests need no server: they check the letter template and the texts and icons for
// attachments.
struct Recorded {
    QStringList progress;
    QStringList messages;
    QList<int> sleeps;
    // The callbacks hold this object's address, so it must outlive the pass. They only append, so
    // two passes given one recorder add to the same lists.
    PassEvents events() {
        return {[this](const QString& t) { progress << t; },
                [this](const QString& t, const QString& c) { messages << t + "|" + c; },
                [this](int ms) {
                    // Noted but not waited for, so a pause costs the test no time.
                    sleeps << ms;
                }};
    }
};

// Recipients are numbered from 1, and a count of 0 leaves the list for the caller to fill. The
// name mark stands in both subject and body, to show that only the body is filled in.
PassInput input(const SmtpTestServer& server, int count, const QString& password = "secret") {
    PassInput in;
    in.account = {"陈明", "user@example.com", password, "127.0.0.1", server.port()};
    in.subject = "通知<自动替换为收件人>";
    in.body = "<自动替换为收件人>，您好！";
    for (int i = 1; i <= count; ++i)
        in.recipients.push_back(
            {QStringLiteral("人%1").arg(i), QStringLiteral("p%1@example.com").arg(i)});
    return in;
}

PassSettings fast(const SmtpTestServer& server) {
    PassSettings s;
    s.pauseMs = 10; // the rule stays; the test only waits less
    s.smtp.caFile = server.caFile();
    return s;
}

// 25 recipients: three connections (before the 1st, 10th and 20th mail) with a pause before
// the 10th and the 20th; each body carries its own name, the subject stays as written.
TEST(MailPass, ReconnectsBeforeEveryTenthMail) {
    SmtpTestServer server({.tls = true});
    ASSERT_NE(server.port(), 0);
    Recorded r;
    PassInput in = input(server, 25);
    // The fifth recipient loses its name, so its mark must become nothing and the greeting starts
    // at the comma.
    in.recipients[4].name.clear();
    EXPECT_TRUE(runPass(in, fast(server), r.events()).empty());
    const QList<QJsonObject> got = server.messages();
    ASSERT_EQ(got.size(), 25);
    QSet<int> connections;
    for (int i = 0; i < 25; ++i)
        connections << got[i]["connection"].toInt();
    EXPECT_EQ(connections.size(), 3);
    // Indexes are one below mail numbers: got[8] is the 9th mail, the last on the first
    // connection. The 25 mails split into 9, 10 and 6.
    EXPECT_EQ(got[8]["connection"].toInt(), got[0]["connection"].toInt());
    EXPECT_NE(got[9]["connection"].toInt(), got[8]["connection"].toInt());
    EXPECT_NE(got[19]["connection"].toInt(), got[18]["connection"].toInt());
    EXPECT_EQ(got[2]["body"].toString().trimmed(), "人3，您好！");
    EXPECT_EQ(got[4]["body"].toString().trimmed(), "，您好！");
    EXPECT_EQ(got[2]["subject"].toString(), "通知<自动替换为收件人>");
    // Each of the first eight mails adds one progress line, so index 8 is the 9th mail. The pause
    // text says 5 seconds even with pauseMs at 10.
    EXPECT_EQ(r.progress.mid(8, 3),
              QStringList({"正在发送邮件 9/25", "保护性暂停5秒…  ", "正在发送邮件 10/25"}));
    EXPECT_EQ(r.progress.last(), "发送完毕 25/25");
    EXPECT_EQ(r.sleeps, QList<int>({10, 10}));
    EXPECT_TRUE(r.messages.isEmpty());
}

// A refused recipient fails alone; sending the failed set again (resend) reaches only them.
TEST(MailPass, FailedRecipientsAndResend) {
    SmtpTestServer server({.tls = true, .refuse = {"p2@example.com"}});
    ASSERT_NE(server.port(), 0);
    Recorded r;
    const std::vector<Recipient> failed = runPass(input(server, 3), fast(server), r.events());
    ASSERT_EQ(failed.size(), 1u);
    EXPECT_EQ(failed[0].address, "p2@example.com");
    EXPECT_EQ(endOf(failed.size(), 3), PassEnd::SomeFailed);
    EXPECT_EQ(server.messages().size(), 2);

    PassInput again = input(server, 0);
    // p3 is used because this server would refuse p2 again.
    again.recipients = {{"人3", "p3@example.com"}};
    again.resend = true;
    EXPECT_TRUE(runPass(again, fast(server), r.events()).empty());
    // The server keeps its messages between passes: two from the first and one from this.
    EXPECT_EQ(server.messages().size(), 3);
    EXPECT_EQ(server.messages().last()["to_name"].toString(), "人3");
}

// A refused login: the connection message, and every recipient failed.
TEST(MailPass, RefusedLoginFailsEveryone) {
    SmtpTestServer server({.tls = true});
    ASSERT_NE(server.port(), 0);
    Recorded r;
    const std::vector<Recipient> failed =
        runPass(input(server, 4, "wrong"), fast(server), r.events());
    EXPECT_EQ(failed.size(), 4u);
    EXPECT_EQ(endOf(failed.size(), 4), PassEnd::AllFailed);
    // One message stands for the whole pass, not one for each of the four recipients.
    ASSERT_EQ(r.messages.size(), 1);
    // The reason stands on a second line.
    EXPECT_TRUE(r.messages[0].startsWith("连接发信服务器失败，请检查网络及配置是否正确。\n"
                                         "登录被拒绝：邮箱或密码错误"))
        << r.messages[0].toStdString();
    EXPECT_TRUE(r.messages[0].endsWith("|连接失败"));
    EXPECT_TRUE(server.messages().isEmpty());
}

// The account's CA file (as 发件箱配置 keeps it) is what makes a private CA's server trusted.
TEST(MailPass, AccountCaFileTrustsAPrivateCa) {
    SmtpTestServer server({.tls = true});
    ASSERT_NE(server.port(), 0);
    PassSettings settings = fast(server);
    // With the settings' CA file cleared, only the account's own can make the server trusted.
    settings.smtp.caFile.clear();
    PassInput in = input(server, 2);
    Recorded without;
    EXPECT_EQ(runPass(in, settings, without.events()).size(), 2u);
    ASSERT_EQ(without.messages.size(), 1);
    EXPECT_TRUE(without.messages[0].contains("\n服务器的证书不受信任"));
    in.account.caFile = server.caFile();
    Recorded with;
    EXPECT_TRUE(runPass(in, settings, with.events()).empty());
    // Both mails come from the second pass, as the first failed for both recipients.
    EXPECT_EQ(server.messages().size(), 2);
}

// The padding is U+3000, the full-width space, mixed with ASCII spaces, so it is built by count to
// keep the two apart. Month and day carry no leading zero.
TEST(MailLetter, TemplateLines) {
    const QStringList lines = letterTemplate("陈明", "chen@example.com", QDate(2026, 1, 5), true);
    ASSERT_EQ(lines.size(), 15);
    EXPECT_EQ(lines[0], "<自动替换为收件人>，您好！");
    EXPECT_EQ(lines[2], QString(4, QChar(0x3000)));
    EXPECT_EQ(lines[7], QString(8, QChar(0x3000)) + " 致");
    EXPECT_EQ(lines[9], "礼！");
    EXPECT_EQ(lines[12], QString(8, QChar(0x3000)) + "   陈明");
    EXPECT_EQ(lines[14], QString(9, QChar(0x3000)) + "  " + QChar(0x3000) + "  2026年1月5日");
    EXPECT_EQ(letterTemplate("", "", QDate(2026, 1, 5), false)[0], "      ，您好！");
}

TEST(MailAttachments, SizeTextAndIcons) {
    // The unit changes at about 0.95 of a KB: 972/1024 is 0.949 and stays in bytes, 973/1024 is
    // 0.950 and gives 1KB. Zero and negative sizes give an empty text.
    const std::pair<qint64, const char*> sizes[] = {
        {0, ""},       {-1, ""},         {972, "972字节"},  {973, "1KB"},
        {1500, "1KB"}, {1048576, "1MB"}, {500000, "488KB"}, {5 * 1048576, "5MB"}};
    for (const auto& [bytes, text] : sizes)
        EXPECT_EQ(attachmentSizeText(bytes), QString::fromUtf8(text)) << bytes;
    EXPECT_EQ(attachmentIcon("合影.jpg"), 0);
    EXPECT_EQ(attachmentIcon("合影.JPG"), 11); // compared as written
    EXPECT_EQ(attachmentIcon("a.tar.zip"), 2);
    EXPECT_EQ(attachmentIcon("page.html"), 7);
    EXPECT_EQ(attachmentIcon("setup.exe"), 10);
    // No suffix gives the same icon as a suffix that matches nothing, such as JPG above.
    EXPECT_EQ(attachmentIcon("README"), 11);
    EXPECT_EQ(portOf(""), 25);
    EXPECT_EQ(portOf("465"), 465);
}

} // namespace
