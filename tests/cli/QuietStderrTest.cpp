// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/CliRun.h"
#include "support/TestFiles.h"

#include <QProcessEnvironment>
#include <gtest/gtest.h>

namespace {

// Without a session's runtime folder (a cron job, ssh, a container) the tool prints only its
// own output: no Qt warning on standard error, also for the commands that draw.
TEST(CliStderr, NoQtWarningsWithoutASessionRuntimeFolder) {
    const QString pdf = testfiles::homePath("安静.pdf");
    for (const QString& unset : {QString("XDG_RUNTIME_DIR"), QString("QT_QPA_PLATFORM")}) {
        const QString db = testfiles::homePath("安静-" + unset + ".edb");
        const QStringList commands[] = {
            {"new", db},
            {"tree", db},
            {"print", db, "0", "--items", "出生日", "--pdf", pdf},
        };
        for (const QStringList& command : commands) {
            SCOPED_TRACE((unset + " " + command.join(' ')).toStdString());
            QProcess cli;
            QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
            environment.remove("XDG_RUNTIME_DIR");
            environment.remove(unset);
            cli.setProcessEnvironment(environment);
            cli.start(QStringLiteral(CLI_PATH), command);
            ASSERT_TRUE(cli.waitForFinished(60000));
            EXPECT_EQ(cli.exitCode(), 0);
            EXPECT_EQ(QString::fromUtf8(cli.readAllStandardError()), "");
        }
    }
    EXPECT_TRUE(testfiles::readAll(pdf).startsWith("%PDF"));
}

} // namespace
