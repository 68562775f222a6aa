// SPDX-License-Identifier: GPL-3.0-or-later
#include "SmtpTestServer.h"

#include "mail/SmtpSession.h"

#include <QCryptographicHash>
#include <QRegularExpression>
#include <QStringDecoder>

namespace {

// Runs the mail client against a local server process and judges it mostly by what that server
// stored or logged. The usual path is to start the server, check its port, connect with the test
// CA, add attachments, send, disconnect, and then read messages(), raw() or commands().
// Attachments are files made by writeFile, and digestOf lets their bytes be compared with the
// digest the server reports. sendMail signals success by an empty string and connect by true, with
// the reason for a failure in lastError(), so the two are checked differently.
QString digestOf(const QByteArray& bytes) {
    return QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex());
}

// Creates the file under the test's home path and returns the full path, ready for addAttachment.
// The QFile closes, and so flushes, when the function returns; the attachment is therefore
// complete before a session reads it.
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
    // The cast keeps the low byte of i * 7, and since 7 is odd, each run of 256 steps passes
    // through every byte value, for example 37 * 7 = 259 gives 3. NUL, CR and LF are thus in the
    // attachment, which would be damaged if it were sent as text.
    for (int i = 0; i < binary.size(); ++i)
        binary[i] = static_cast<char>(i * 7);
    const QString picture = writeFile("合影.jpg", binary);
    const QString notes = writeFile("notes.txt", "第一行\r\n第二行\n");

    SmtpSession session({.caFile = server.caFile()});
    ASSERT_TRUE(session.connect("127.0.0.1", server.port(), "user", "secret"))
        << session.lastError().toStdString();
    // Attachments belong to the session, not to one mail: they are added once here and expected in
    // all three messages below.
    ASSERT_TRUE(session.addAttachment(picture));
    ASSERT_TRUE(session.addAttachment(notes));
    const mail::Recipient from{"陈明", "chen@example.com"};
    // The third recipient has an empty name, so a mail must also go out when there is an address
    // alone.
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
    // Trimmed because the stored body may end in a line break that the text passed to sendMail
    // lacks.
    EXPECT_EQ(got[1]["body"].toString().trimmed(), "李四，您好！");
    EXPECT_EQ(got[2]["rcpt"].toArray().first().toString(), "wang@example.com");
    for (const QJsonObject& m : got) {
        // The same connection number in each message proves that the session was reused and did
        // not log in again for every recipient.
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
    // No caFile is given, so the CA made for this test is unknown to the client and the
    // certificate check has to stop the connection.
    SmtpSession untrusted;
    EXPECT_FALSE(untrusted.connect("127.0.0.1", tls.port(), "user", "secret"));
    EXPECT_FALSE(untrusted.lastError().isEmpty());

    // Here the CA is known, which leaves the wrong password as the cause of the failure.
    SmtpSession wrong({.caFile = tls.caFile()});
    EXPECT_FALSE(wrong.connect("127.0.0.1", tls.port(), "user", "wrong"));

    SmtpTestServer server({.tls = true, .refuse = {"bad@example.com"}});
    SmtpSession session({.caFile = server.caFile()});
    ASSERT_TRUE(session.connect("127.0.0.1", server.port(), "user", "secret"))
        << session.lastError().toStdString();
    const mail::Recipient from{"陈明", "chen@example.com"};
    EXPECT_FALSE(session.sendMail("主题", "正文", {"坏", "bad@example.com"}, from).isEmpty());
    // Sent on the same session straight after the refusal: one rejected recipient must not spoil
    // the connection for the next one.
    EXPECT_EQ(session.sendMail("主题", "正文", {"好", "good@example.com"}, from), QString());
    // The refused mail leaves no stored message, so the accepted one is at index 0.
    ASSERT_EQ(server.messages().size(), 1);
    EXPECT_EQ(server.messages()[0]["to_name"].toString(), "好");

    SmtpSession nobody;
    EXPECT_FALSE(nobody.connect("127.0.0.1", 1, "user", "secret")); // nothing listens there
}

// The reason of a failed connection is said, and a server without TLS never sees the password.
TEST(SmtpSession, ConnectionFailuresSayWhy) {
    SmtpTestServer tls({.tls = true});
    ASSERT_NE(tls.port(), 0);
    SmtpTestServer plain({});
    ASSERT_NE(plain.port(), 0);
    // Each row changes one condition: an unknown CA, a wrong password with the CA known, or a
    // server that offers no TLS.
    const struct {
        const SmtpTestServer* server;
        QString caFile;
        const char* password;
        const char* reason;
    } cases[] = {
        {&tls, QString(), "secret", "服务器的证书不受信任"},
        {&tls, tls.caFile(), "wrong", "登录被拒绝：邮箱或密码错误"},
        {&plain, QString(), "secret", "服务器不提供加密连接（TLS），为保护密码未登录"},
    };
    for (const auto& c : cases) {
        SmtpSession session({.caFile = c.caFile});
        EXPECT_FALSE(session.connect("127.0.0.1", c.server->port(), "user", c.password));
        // Compares only the start, so that details may follow the fixed reason.
        EXPECT_TRUE(session.lastError().startsWith(QString::fromUtf8(c.reason)))
            << session.lastError().toStdString();
    }
    // The error text alone would not prove that the password stayed back; the server's own log
    // shows that no AUTH command arrived.
    EXPECT_FALSE(plain.commands().contains("AUTH")) << plain.commands().join(' ').toStdString();
    SmtpSession nobody;
    EXPECT_FALSE(nobody.connect("127.0.0.1", 1, "user", "secret"));
    EXPECT_TRUE(nobody.lastError().startsWith("无法连接到服务器"));
    // The port is that of a running TLS server, so the failure comes from the CA file that can't
    // be read, and the message has to name its path.
    SmtpSession missing({.caFile = "/nonexistent/ca.pem"});
    EXPECT_FALSE(missing.connect("127.0.0.1", tls.port(), "user", "secret"));
    EXPECT_TRUE(missing.lastError().contains("/nonexistent/ca.pem"));
}

// An address carrying SMTP commands (CRLF or LF alone) or angle brackets is refused before it
// reaches the server: only the plain recipient's MAIL and RCPT arrive, and names lose their
// line breaks before they reach a header.
TEST(SmtpSession, AddressesCannotCarryCommands) {
    SmtpTestServer server({.tls = true});
    ASSERT_NE(server.port(), 0);
    SmtpSession session({.caFile = server.caFile()});
    ASSERT_TRUE(session.connect("127.0.0.1", server.port(), "user", "secret"))
        << session.lastError().toStdString();
    const mail::Recipient from{"陈明", "chen@example.com"};
    const char* smuggled[] = {
        ("x@example.com>\r\nRSET\r\nMAIL FROM:<chen@example.com>\r\nRCPT "
         "TO:<victim@evil.example>\r\nDATA\r\nSubject: hidden\r\n\r\nhi\r\n.\r\nRSET"),
        "x@example.com>\nRSET\nMAIL FROM:<chen@example.com>\nRCPT TO:<victim@evil.example>",
        "x@example.com> NOTIFY=SUCCESS",
        "victim@evil.example\r",
    };
    // All four bad addresses go through one live session, so anything they let out would show in
    // the command log checked at the end.
    for (const char* address : smuggled)
        EXPECT_FALSE(session.sendMail("主题", "正文", {"坏", address}, from).isEmpty()) << address;
    // The sender's address goes into MAIL FROM, so it must pass the same kind of check as a
    // recipient's.
    EXPECT_FALSE(
        session.sendMail("主题", "正文", {"好", "good@example.com"}, {"陈明", "a@b>\r\nRSET"})
            .isEmpty());
    // A line break in a name, unlike one in an address, does not refuse the mail; it is removed
    // and the mail is sent.
    EXPECT_EQ(session.sendMail("主题", "正文",
                               {"好\r\nBcc: victim@evil.example", "good@example.com"}, from),
              QString());
    session.disconnect();

    // The whole log for six sendMail calls: the five refused ones left nothing, not even a MAIL or
    // an RSET, and the sixth left one plain transaction.
    EXPECT_EQ(server.commands().join(" | "),
              "AUTH | MAIL chen@example.com | RCPT good@example.com | DATA");
    ASSERT_EQ(server.messages().size(), 1);
    EXPECT_EQ(server.messages()[0]["rcpt"].toArray().size(), 1);
    // Without its line break, the Bcc text is just part of the display name, and the envelope
    // above still has one recipient.
    EXPECT_EQ(server.messages()[0]["to_name"].toString(), "好Bcc: victim@evil.example");
}

// A long Chinese subject, sender name and attachment name (one character outside the BMP too):
// every line the server stores is at most 78 characters, every encoded word at most 75, each
// file-name continuation is whole UTF-8 on its own, the body has CRLF line ends only, and all of
// it reads back as written.
TEST(SmtpSession, HeadersAreFoldedAndCharactersStayWhole) {
    SmtpTestServer server({.tls = true});
    ASSERT_NE(server.port(), 0);
    const QString subject = QStringLiteral("关于二零二七年春节期间全体同事及家属联欢会、年终总结"
                                           "表彰大会的安排通知与报名方式说明（请于本周五前回复）");
    const QString fileName = QStringLiteral("二零二七年春节联欢会节目单、座位安排表与报名回执"
                                            "（最终修订版）\U0001F600说明.txt");
    const QString sender = QStringLiteral("上海市浦东新区某某科技发展有限公司行政人事部陈明");
    const QString path = writeFile(fileName, "节目单\n");
    SmtpSession session({.caFile = server.caFile()});
    ASSERT_TRUE(session.connect("127.0.0.1", server.port(), "user", "secret"))
        << session.lastError().toStdString();
    ASSERT_TRUE(session.addAttachment(path));
    // The body mixes bare LF and CRLF on purpose, so both must end up as CRLF without a CR being
    // doubled.
    EXPECT_EQ(session.sendMail(subject, "张三，您好！\n\n第二段\r\n结尾\n",
                               {"张三", "zhang@example.com"}, {sender, "chen@example.com"}),
              QString());
    session.disconnect();

    ASSERT_EQ(server.messages().size(), 1);
    const QJsonObject got = server.messages()[0];
    EXPECT_EQ(got["subject"].toString(), subject);
    EXPECT_EQ(got["from_decoded"].toString(), sender + " <chen@example.com>");
    EXPECT_EQ(got["attachments"].toArray().at(0).toObject()["name"].toString(), fileName);
    EXPECT_FALSE(got["body_bare_lf"].toBool());
    // Dropping the CRs makes the stored text comparable with the input, whose own CRLF after 第二段
    // is written here as LF.
    EXPECT_EQ(got["body"].toString().remove(u'\r'), "张三，您好！\n\n第二段\n结尾\n");

    const QByteArray raw = server.raw(1);
    // An empty file would let the line checks below pass without testing anything.
    EXPECT_FALSE(raw.isEmpty());
    // With the CRLF pairs taken out, an LF that remains had no CR before it.
    EXPECT_FALSE(QByteArray(raw).replace("\r\n", "").contains('\n')) << "a bare LF";
    for (const QByteArray& line : raw.split('\n'))
        EXPECT_LE(line.size(), 79) << line.toStdString(); // 78 and the CR
    // Latin-1 turns each byte into one character, so the captured lengths below are byte counts.
    const QString text = QString::fromLatin1(raw);
    // Matches one encoded word, from =? through the charset, the B or Q encoding and the text to
    // ?=.
    const QRegularExpression word(QStringLiteral("=\\?[^?]+\\?[BbQq]\\?[^?]*\\?="));
    int words = 0;
    for (auto m = word.globalMatch(text); m.hasNext(); ++words)
        EXPECT_LE(m.next().capturedLength(), 75);
    EXPECT_GE(words, 4); // the subject and the sender's name take more than one each
    // Since "name" also ends "filename", this finds the pieces of both parameters. The charset
    // prefix stands only on the first piece and is left out of the capture.
    const QRegularExpression piece(QStringLiteral("name\\*(\\d+)\\*=(?:UTF-8'')?([^;\\r]*)"));
    int pieces = 0;
    for (auto m = piece.globalMatch(text); m.hasNext(); ++pieces) {
        const QByteArray bytes = QByteArray::fromPercentEncoding(m.next().captured(2).toLatin1());
        // Stateless makes a sequence cut off at the end an error instead of keeping it for a later
        // call. The emoji, four bytes in UTF-8, must therefore lie within one piece.
        QStringDecoder strict(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
        // decode() converts only when its result becomes a QString, so this line has to come
        // before hasError().
        EXPECT_FALSE(QString(strict.decode(bytes)).isEmpty());
        EXPECT_FALSE(strict.hasError()) << "continuation " << pieces << " cuts a character";
    }
    EXPECT_GE(pieces, 6); // filename of the disposition, name of the type
}

} // namespace
