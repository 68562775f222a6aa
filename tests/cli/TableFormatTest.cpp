// SPDX-License-Identifier: GPL-3.0-or-later
#include "store/Sqlite.h"
#include "store/TableFiles.h"
#include "support/CliRun.h"
#include "support/TestFiles.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QRandomGenerator>
#include <QThread>
#include <csignal>
#include <gtest/gtest.h>

namespace {

const QString formatOneDir = QStringLiteral(FORMAT_ONE_DIR);

QString copyPair(const QString& fromEdb, const QString& name) {
    const TablePaths from = TablePaths::of(fromEdb);
    const TablePaths to = TablePaths::of(testfiles::homePath(name));
    QFile::remove(to.edb);
    QFile::remove(to.edt);
    EXPECT_TRUE(QFile::copy(from.edb, to.edb) && QFile::copy(from.edt, to.edt));
    QFile(to.edb).setPermissions(QFile::ReadOwner | QFile::WriteOwner);
    QFile(to.edt).setPermissions(QFile::ReadOwner | QFile::WriteOwner);
    return to.edb;
}

QByteArray pairDigest(const QString& edb) {
    const TablePaths paths = TablePaths::of(edb);
    return testfiles::digest(paths.edb) + testfiles::digest(paths.edt);
}

// The format version both files carry, or -1 when they differ or cannot be read.
int versionOf(const QString& edb, const QByteArray& key = QByteArray()) {
    const TablePaths paths = TablePaths::of(edb);
    SqlConnection conn;
    if (!conn.open(paths.edb, false, key) || !conn.attach(paths.edt, "edt", key))
        return -1;
    const QString edbVersion = tablefiles::infoValue(conn, "main", "version");
    return edbVersion == tablefiles::infoValue(conn, "edt", "version") ? edbVersion.toInt() : -1;
}

// No staged copy, marker or kept old pair beside the pair.
bool nothingBeside(const QString& edb) {
    const QFileInfo info(edb);
    const QStringList beside =
        info.dir().entryList({info.completeBaseName() + QStringLiteral(".ed*~*")}, QDir::Files);
    EXPECT_TRUE(beside.isEmpty()) << beside.join(u' ').toStdString();
    return beside.isEmpty();
}

} // namespace

// Pairs the first release wrote open with every value as it showed them, upgraded on the way:
// both files carry the current version, no old copy stays behind, and edits go on from there.
TEST(TableFormat, FormatOnePairsAreUpgradedWithEveryValue) {
    const QString expected =
        QString::fromUtf8(testfiles::readAll(formatOneDir + QStringLiteral("/plain.dump")));
    ASSERT_FALSE(expected.isEmpty());
    const QString passwordFile = testfiles::homePath(QStringLiteral("旧口令.txt"));
    testfiles::writeAll(passwordFile, QStringLiteral("旧口令").toUtf8());
    for (const auto& [name, password] :
         {std::pair(QStringLiteral("plain"), QString()),
          std::pair(QStringLiteral("secret"), QStringLiteral("旧口令"))}) {
        const QString path =
            copyPair(formatOneDir + u'/' + name + QStringLiteral(".edb"), name + ".edb");
        const QStringList passwordArgs =
            password.isEmpty() ? QStringList() : QStringList{"--password-file", passwordFile};
        const CliRun dump = runCli(QStringList{"dump", path} + passwordArgs);
        EXPECT_EQ(dump.exitCode, 0) << dump.err.toStdString();
        EXPECT_EQ(dump.out, expected) << name.toStdString();
        EXPECT_EQ(versionOf(path, password.toUtf8()), tablefiles::formatVersion);
        nothingBeside(path);
        EXPECT_EQ(runCli(QStringList{"dump", path} + passwordArgs).out, expected);
        EXPECT_EQ(runCli(QStringList{"add", path, "1", "male", "新人"} + passwordArgs).exitCode, 0);
        EXPECT_TRUE(runCli(QStringList{"tree", path} + passwordArgs).out.contains("新人"));
    }
}

// A version newer than this program knows is never read or written: said so, nothing changed.
TEST(TableFormat, ANewerFormatIsRefusedUntouched) {
    const QString path = testfiles::homePath(QStringLiteral("新格式.edb"));
    ASSERT_EQ(runCli({"new", path}).exitCode, 0);
    {
        SqlConnection conn;
        ASSERT_TRUE(conn.open(path, false, QByteArray()));
        ASSERT_TRUE(conn.exec(QStringLiteral("UPDATE info SET value = '%1' WHERE key = 'version'")
                                  .arg(tablefiles::formatVersion + 1)));
    }
    const QByteArray before = pairDigest(path);
    for (const QStringList& args : {QStringList{"dump", path}, QStringList{"tree", path},
                                    QStringList{"add", path, "0", "male", "甲"}}) {
        const CliRun run = runCli(args);
        EXPECT_EQ(run.exitCode, 1) << args.first().toStdString();
        EXPECT_TRUE(run.err.contains("较新版本")) << run.err.toStdString();
    }
    EXPECT_EQ(pairDigest(path), before);
    nothingBeside(path);
}

// No room for the upgraded copy: the open is refused with the reason and the old pair is as it
// was; once there is room the same pair upgrades.
TEST(TableFormat, AnUpgradeWithoutRoomLeavesTheOldPair) {
    const QString path = copyPair(formatOneDir + QStringLiteral("/plain.edb"), "满盘.edb");
    const QByteArray before = pairDigest(path);
    const CliRun run = runCliLimited(60, {"dump", path});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_TRUE(run.err.contains("升级没有完成")) << run.err.toStdString();
    EXPECT_EQ(pairDigest(path), before);
    nothingBeside(path);
    EXPECT_EQ(runCli({"dump", path}).exitCode, 0);
    EXPECT_EQ(versionOf(path), tablefiles::formatVersion);
}

// Killed at any moment of the upgrade, the pair opens afterwards with every value: the old
// pair until the new one is in place, then the new one.
TEST(TableFormat, AKilledUpgradeLeavesAPairThatOpensWhole) {
    const QString sample = testfiles::homePath(QStringLiteral("升级样本.edb"));
    ASSERT_EQ(runCli({"sample", sample, "3000"}).exitCode, 0);
    const QString expected = runCli({"dump", sample}).out;
    ASSERT_FALSE(expected.isEmpty());
    QProcess convert;
    convert.start(QStringLiteral(FORMAT_ONE_TOOL), {sample});
    ASSERT_TRUE(convert.waitForFinished(60000));
    ASSERT_EQ(convert.exitCode(), 0) << convert.readAllStandardError().toStdString();
    ASSERT_EQ(versionOf(sample), 1);

    // How long an upgrade runs here, to spread the kills over it.
    const QString timed = copyPair(sample, "计时.edb");
    QElapsedTimer timer;
    timer.start();
    ASSERT_EQ(runCli({"dump", timed}).out, expected);
    const qint64 span = std::max<qint64>(timer.elapsed(), 50);

    int killedMidway = 0;
    for (int run = 0; run < 20; ++run) {
        const QString path = copyPair(sample, "被杀.edb");
        QProcess victim;
        victim.start(QStringLiteral(CLI_PATH), {"dump", path});
        ASSERT_TRUE(victim.waitForStarted());
        QThread::msleep(static_cast<unsigned long>(QRandomGenerator::global()->bounded(span)));
        if (victim.state() == QProcess::Running) {
            ++killedMidway;
            ::kill(static_cast<pid_t>(victim.processId()), SIGKILL);
        }
        victim.waitForFinished();
        const int version = versionOf(path);
        EXPECT_TRUE(version == 1 || version == tablefiles::formatVersion) << "run " << run;
        const CliRun after = runCli({"dump", path});
        EXPECT_EQ(after.exitCode, 0) << "run " << run << ": " << after.err.toStdString();
        EXPECT_EQ(after.out, expected) << "run " << run;
        EXPECT_EQ(versionOf(path), tablefiles::formatVersion) << "run " << run;
        nothingBeside(path);
    }
    EXPECT_GT(killedMidway, 5);
}
