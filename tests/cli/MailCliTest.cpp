// SPDX-License-Identifier: GPL-3.0-or-later
#include "../mail/SmtpTestServer.h"
#include "platform/ProgramDirectory.h"
#include "store/SettingsStore.h"
#include "support/CliRun.h"
#include "support/TestFiles.h"

#include <QRegularExpression>
#include <csignal>
#include <gtest/gtest.h>

namespace {

// A database with persons under the group at position 2, and the account in SET.INI.
class MailCommand : public testing::Test {
protected:
    void SetUp() override {
        // No keyring here: the password comes from its file or not at all.
        qputenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/bus");
        ASSERT_EQ(runCli({"new", db}).exitCode, 0);
        testfiles::writeAll(body, "<自动替换为收件人>，您好！\n请查收附件。\n");
        testfiles::writeAll(password, "secret\n");
    }

    // The new person's 项目编号.
    QString addPerson(const QString& name, const QString& first, const QString& second = {}) {
        const CliRun added = runCli({"add", db, "2", "male", name});
        const auto m = QRegularExpression("项目索引=(\\d+) 项目编号=(\\d+)").match(added.out);
        EXPECT_TRUE(m.hasMatch()) << added.err.toStdString();
        for (const auto& [field, value] : {std::pair("姓名", name), std::pair("个人电邮1", first),
                                           std::pair("个人电邮2", second)})
            EXPECT_EQ(runCli({"set", db, m.captured(1), field, value}).exitCode, 0);
        return m.captured(2);
    }

    void setAccount(int port, const QString& caFile = {}) {
        ASSERT_TRUE(SettingsStore(programDirectory())
                        .setMailAccount({"陈明", "user@example.com", QString(),
                                         QString::number(port), "127.0.0.1", caFile}));
    }

    QStringList mailArgs(const QString& scope) const {
        return {"mail",        db,   "--scope",         scope,   "--subject", "通知",
                "--body-file", body, "--password-file", password};
    }

    const QString db = testfiles::homePath("群发.edb");
    const QString body = testfiles::homePath("正文.txt");
    const QString password = testfiles::homePath("smtp-password");
};

// One line per recipient in list order; a refused mailbox fails alone and the exit says so; the
// test's own CA is trusted through --ca-file; the password is never repeated.
TEST_F(MailCommand, SendsToTheScopeAndSaysWhatFailed) {
    SmtpTestServer server({.tls = true, .refuse = {"bad@example.com"}});
    ASSERT_NE(server.port(), 0);
    const QString wang = addPerson("王芳", "wang@example.com");
    const QString bad = addPerson("坏", "bad@example.com", "li@example.com");
    setAccount(server.port());
    const QString card = testfiles::homePath("贺卡.txt");
    testfiles::writeAll(card, "新年快乐");

    CliRun run = runCli(mailArgs(wang + "," + bad) +
                        QStringList{"--both", "--ca-file", server.caFile(), "--attach", card});
    EXPECT_EQ(run.exitCode, 1) << run.err.toStdString();
    const QStringList lines = run.out.split(u'\n', Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), 3) << run.out.toStdString();
    EXPECT_EQ(lines[0], "sent\twang@example.com\t");
    EXPECT_TRUE(lines[1].startsWith("failed\tbad@example.com\t") && lines[1].size() > 24)
        << lines[1].toStdString();
    EXPECT_EQ(lines[2], "sent\tli@example.com\t");
    EXPECT_FALSE(run.out.contains("secret") || run.err.contains("secret"));
    const QList<QJsonObject> got = server.messages();
    ASSERT_EQ(got.size(), 2);
    EXPECT_EQ(got[0]["to_name"].toString(), "王芳");
    EXPECT_EQ(got[0]["body"].toString().remove(u'\r'), "王芳，您好！\n请查收附件。\n");
    EXPECT_EQ(got[0]["attachments"].toArray().at(0).toObject()["name"].toString(), "贺卡.txt");
    EXPECT_EQ(got[1]["to_name"].toString(), "坏");

    // Without --both only the first address; all sent is exit 0.
    run = runCli(mailArgs(wang) + QStringList{"--ca-file", server.caFile()});
    EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
    EXPECT_EQ(run.out, "sent\twang@example.com\t\n");
}

// Nothing reaches a server that cannot be trusted with the password, nor an address that could
// carry commands; a missing password or option is said before anything is sent.
TEST_F(MailCommand, RefusesWhatCannotBeSentSafely) {
    SmtpTestServer plain({});
    ASSERT_NE(plain.port(), 0);
    const QString wang = addPerson("王芳", "wang@example.com");
    setAccount(plain.port());
    CliRun run = runCli(mailArgs(wang));
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_TRUE(run.out.startsWith("failed\twang@example.com\t服务器不提供加密连接（TLS）"))
        << run.out.toStdString();
    EXPECT_TRUE(run.err.startsWith("连接发信服务器失败")) << run.err.toStdString();
    EXPECT_FALSE(plain.commands().contains("AUTH"));

    SmtpTestServer server({.tls = true});
    ASSERT_NE(server.port(), 0);
    setAccount(server.port(), server.caFile());
    const QString smuggler =
        addPerson("坏", "x@example.com>\r\nRCPT TO:<victim@evil.example>\r\nDATA");
    run = runCli(mailArgs(wang + "," + smuggler));
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_TRUE(run.out.isEmpty());
    EXPECT_TRUE(run.err.contains("电子邮箱书写格式有误")) << run.err.toStdString();

    const struct {
        QStringList args;
        int exitCode;
        const char* said;
    } refusals[] = {
        {{"mail", db, "--scope", wang, "--subject", "通知", "--body-file", body},
         2,
         "没有发信邮箱的登录密码"},
        {{"mail", db, "--scope", wang, "--body-file", body}, 2, "用法"},
        {mailArgs("x-y"), 2, "用法"},
        {mailArgs("99"), 1, "请添加收件人电子邮箱。"},
        {mailArgs(wang) + QStringList{"--attach", "/nonexistent/附件.txt"}, 1, "无法读取附件"},
    };
    for (const auto& r : refusals) {
        run = runCli(r.args);
        EXPECT_EQ(run.exitCode, r.exitCode) << r.args.join(' ').toStdString();
        EXPECT_TRUE(run.err.contains(QString::fromUtf8(r.said))) << run.err.toStdString();
    }
    EXPECT_TRUE(server.commands().isEmpty()) << server.commands().join(' ').toStdString();

    // With its CA trusted, the same command sends.
    run = runCli(mailArgs(wang));
    EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
    EXPECT_EQ(server.messages().size(), 1);
}

// A database with a password opens with --db-password-file, apart from the account's
// --password-file; without it nothing is sent.
TEST_F(MailCommand, OpensAPasswordDatabaseWithItsOwnOption) {
    SmtpTestServer server({.tls = true});
    ASSERT_NE(server.port(), 0);
    const QString wang = addPerson("王芳", "wang@example.com");
    setAccount(server.port(), server.caFile());
    const QString dbPassword = testfiles::homePath("db-password");
    testfiles::writeAll(dbPassword, "库密码\n");
    ASSERT_EQ(runCli({"password", db, "--new-password-file", dbPassword}).exitCode, 0);

    CliRun run = runCli(mailArgs(wang));
    EXPECT_EQ(run.exitCode, 2);
    EXPECT_TRUE(run.err.contains("该数据库有密码")) << run.err.toStdString();
    EXPECT_TRUE(server.messages().isEmpty());

    run = runCli(mailArgs(wang) + QStringList{"--db-password-file", dbPassword});
    EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
    EXPECT_EQ(run.out, "sent\twang@example.com\t\n");
    ASSERT_EQ(server.messages().size(), 1);
    EXPECT_EQ(server.messages()[0]["to_name"].toString(), "王芳");
}

// SIGTERM during the pause before the tenth mail: no further mail goes, those not reached are
// named as not sent, and the command ends at once instead of waiting out the pause.
TEST_F(MailCommand, StopsOnSigtermAfterTheCurrentMail) {
    SmtpTestServer server({.tls = true});
    ASSERT_NE(server.port(), 0);
    QStringList scope;
    for (int i = 1; i <= 6; ++i)
        scope << addPerson(QStringLiteral("人%1").arg(i), QStringLiteral("a%1@example.com").arg(i),
                           QStringLiteral("b%1@example.com").arg(i));
    setAccount(server.port(), server.caFile());
    QProcess p;
    p.start(QStringLiteral(CLI_PATH),
            mailArgs(scope.join(',')) + QStringList{"--both", "--pause-seconds", "600"});
    QByteArray out;
    while (out.count('\n') < 9 && p.waitForReadyRead(60000))
        out += p.readAllStandardOutput();
    ASSERT_EQ(out.count('\n'), 9) << out.toStdString();
    ASSERT_EQ(::kill(static_cast<pid_t>(p.processId()), SIGTERM), 0);
    ASSERT_TRUE(p.waitForFinished(60000));
    EXPECT_EQ(p.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(p.exitCode(), 1);
    out += p.readAllStandardOutput();
    const QStringList lines = QString::fromUtf8(out).split(u'\n', Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), 12);
    EXPECT_EQ(lines[8], "sent\ta5@example.com\t");
    EXPECT_EQ(lines[9], "failed\tb5@example.com\t未发送：发送已停止");
    EXPECT_EQ(lines[11], "failed\tb6@example.com\t未发送：发送已停止");
    EXPECT_EQ(server.messages().size(), 9);
}

} // namespace
