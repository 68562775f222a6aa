#include "SmtpTestServer.h"

#include "mail/SmtpSession.h"

#include <QCryptographicHash>

namespace {

QString digestOf(const QByteArray& bytes) {
    return QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex());
}

QString writeFile(const QString& name, const QByteArray& bytes) {
    const QString path = testfiles::homePath(name);
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
    return path;
}

// One connection, two attachments (one with a Chinese name), three mails: each arrives once
// with both attachments intact, its own name and the Chinese subject decoded.
TEST(SmtpSession, SendsOverStartTlsWithTheTestCa) {
    SmtpTestServer server({.tls = true});
    ASSERT_NE(server.port(), 0);
    QByteArray binary(70000, '\0');
    for (int i = 0; i < binary.size(); ++i)
        binary[i] = static_cast<char>(i * 7);
    const QString picture = writeFile("合影.jpg", binary);
    const QString notes = writeFile("notes.txt", "第一行\r\n第二行\n");

    SmtpSession session({.caFile = server.caFile()});
    ASSERT_TRUE(session.connect("127.0.0.1", server.port(), "user", "secret"))
        << session.lastError().toStdString();
    ASSERT_TRUE(session.addAttachment(picture));
    ASSERT_TRUE(session.addAttachment(notes));
    const mail::Recipient from{"陈明", "chen@example.com"};
    for (const auto& [name, address] :
         {std::pair("张三", "zhang@example.com"), std::pair("李四", "li@example.com"),
          std::pair("", "wang@example.com")})
        EXPECT_EQ(session.sendMail("年终聚会通知", QStringLiteral("%1，您好！").arg(name),
                                   {name, address}, from),
                  QString());
    session.disconnect();

    const QList<QJsonObject> got = server.messages();
    ASSERT_EQ(got.size(), 3);
    EXPECT_EQ(got[0]["subject"].toString(), "年终聚会通知");
    EXPECT_EQ(got[0]["to_name"].toString(), "张三");
    EXPECT_TRUE(got[0]["from"].toString().contains("陈明"));
    EXPECT_EQ(got[1]["body"].toString().trimmed(), "李四，您好！");
    EXPECT_EQ(got[2]["rcpt"].toArray().first().toString(), "wang@example.com");
    for (const QJsonObject& m : got) {
        EXPECT_EQ(m["connection"].toInt(), 1);
        EXPECT_TRUE(m["has_date"].toBool());
        EXPECT_TRUE(m["has_message_id"].toBool());
        const QJsonArray attachments = m["attachments"].toArray();
        ASSERT_EQ(attachments.size(), 2);
        EXPECT_EQ(attachments[0].toObject()["name"].toString(), "合影.jpg");
        EXPECT_EQ(attachments[0].toObject()["sha256"].toString(), digestOf(binary));
        EXPECT_EQ(attachments[1].toObject()["name"].toString(), "notes.txt");
    }
}

// A certificate no trusted CA signed, a wrong password, a refused recipient.
TEST(SmtpSession, RefusalsAreReportedNotHidden) {
    SmtpTestServer tls({.tls = true});
    ASSERT_NE(tls.port(), 0);
    SmtpSession untrusted;
    EXPECT_FALSE(untrusted.connect("127.0.0.1", tls.port(), "user", "secret"));
    EXPECT_FALSE(untrusted.lastError().isEmpty());

    SmtpSession wrong({.caFile = tls.caFile()});
    EXPECT_FALSE(wrong.connect("127.0.0.1", tls.port(), "user", "wrong"));

    SmtpTestServer server({.tls = true, .refuse = {"bad@example.com"}});
    SmtpSession session({.caFile = server.caFile()});
    ASSERT_TRUE(session.connect("127.0.0.1", server.port(), "user", "secret"))
        << session.lastError().toStdString();
    const mail::Recipient from{"陈明", "chen@example.com"};
    EXPECT_FALSE(session.sendMail("主题", "正文", {"坏", "bad@example.com"}, from).isEmpty());
    EXPECT_EQ(session.sendMail("主题", "正文", {"好", "good@example.com"}, from), QString());
    ASSERT_EQ(server.messages().size(), 1);
    EXPECT_EQ(server.messages()[0]["to_name"].toString(), "好");

    SmtpSession nobody;
    EXPECT_FALSE(nobody.connect("127.0.0.1", 1, "user", "secret")); // nothing listens there
}

} // namespace
