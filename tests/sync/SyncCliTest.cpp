// SPDX-License-Identifier: GPL-3.0-or-later
#include "RadicaleServer.h"
#include "support/TestFiles.h"

#include <QProcess>

namespace {

struct CliRun {
    int exitCode = -1;
    QString out;
    QString err;
};

// The real quelmora-cli; a first sync of a thousand persons takes a while on a busy machine.
CliRun cli(const QStringList& args, const QByteArray& input = {}) {
    QProcess p;
    p.start(QStringLiteral(CLI_PATH), args);
    p.write(input);
    p.closeWriteChannel();
    p.waitForFinished(600000);
    return {p.exitCode(), QString::fromUtf8(p.readAllStandardOutput()),
            QString::fromUtf8(p.readAllStandardError())};
}

} // namespace

class SyncCli : public RadicaleTest {};

TEST_F(SyncCli, AThousandPersonsGoUpOnceAndTheNextSyncHasNothingToDo) {
    ASSERT_TRUE(server().makeAddressBook(QStringLiteral("/alice/book/"), QStringLiteral("通讯录")));
    ASSERT_TRUE(server().makeCalendar(QStringLiteral("/alice/calendar/"), QStringLiteral("日历")));
    const QString file = testfiles::homePath(QStringLiteral("千人.edb"));
    ASSERT_EQ(cli({QStringLiteral("sample"), file, QStringLiteral("1000")}).exitCode, 0);
    const QByteArray password = QByteArray(RadicaleServer::password) + '\n';
    const CliRun first = cli({QStringLiteral("sync"), file, QStringLiteral("--url"),
                              server().url(QStringLiteral("/alice/")).toString(),
                              QStringLiteral("--user"), QString::fromLatin1(RadicaleServer::user),
                              QStringLiteral("--password-file"), QStringLiteral("-")},
                             password);
    ASSERT_EQ(first.exitCode, 0) << first.err.toStdString() << server().log().toStdString();
    EXPECT_TRUE(first.out.startsWith(QStringLiteral("up 1000\ndown 0\ndeleted 0\nconflicts 0\n")))
        << first.out.toStdString();
    // The stored account: only the password is given again.
    const CliRun second =
        cli({QStringLiteral("sync"), file, QStringLiteral("--password-file"), QStringLiteral("-")},
            password);
    ASSERT_EQ(second.exitCode, 0) << second.err.toStdString();
    EXPECT_EQ(second.out, QStringLiteral("up 0\ndown 0\ndeleted 0\nconflicts 0\ncalendar 0\n"));
    // Without the password nothing is tried.
    const CliRun noPassword = cli({QStringLiteral("sync"), file});
    EXPECT_EQ(noPassword.exitCode, 2);
}
