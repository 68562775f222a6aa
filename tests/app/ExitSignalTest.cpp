// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/ProgramDirectory.h"
#include "support/Settle.h"
#include "support/TestFiles.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QThread>
#include <csignal>
#include <gtest/gtest.h>

namespace {

// A desktop logout (SIGHUP) or a plain kill (SIGTERM) ends the real program through its exit:
// the work files go, the database lock is released and the exit status is 0.
TEST(ExitSignals, TermAndHangUpEndTheProgramLikeItsExit) {
    // A screen large enough that the program starts without its small-screen question.
    const QString screen = testfiles::homePath("screen.json");
    testfiles::writeAll(screen, R"({"screens": [{"name": "s", "x": 0, "y": 0, "width": 1280,
        "height": 1024, "logicalDpi": 96, "logicalBaseDpi": 96, "dpr": 1}]})");
    const QString workTable = QDir(programDirectory()).filePath("临时库.edb");
    for (const int signal : {SIGTERM, SIGHUP}) {
        QProcess program;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert("QT_QPA_PLATFORM", "offscreen:configfile=" + screen);
        program.setProcessEnvironment(environment);
        program.start(QStringLiteral(APP_PATH), {});
        ASSERT_TRUE(program.waitForStarted());
        // The signal is caught from before the work table is made, and carried out in the
        // event loop: it may come at once.
        ASSERT_TRUE(settle::until([&] { return QFile::exists(workTable); }))
            << "the program did not start";
        ASSERT_EQ(::kill(static_cast<pid_t>(program.processId()), signal), 0);
        ASSERT_TRUE(program.waitForFinished(20000)) << signal;
        EXPECT_EQ(program.exitStatus(), QProcess::NormalExit) << signal;
        EXPECT_EQ(program.exitCode(), 0) << signal;
        EXPECT_FALSE(QFile::exists(workTable)) << signal;
        EXPECT_FALSE(QFile::exists(workTable.chopped(4) + ".edt")) << signal;
    }
}

} // namespace
