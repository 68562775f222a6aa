// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/CommandLine.h"
#include "platform/ProgramDirectory.h"
#include "store/ContactDatabase.h"
#include "store/DatabaseFile.h"
#include "store/RecordStore.h"
#include "store/SettingsStore.h"
#include "support/TestFiles.h"
#include "tree/TreeEditing.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>
#include <sqlite3.h>

namespace {

using Kind = commandline::Request::Kind;

TEST(CommandLine, OptionsAndOneFile) {
    const struct {
        QStringList arguments;
        Kind kind;
        QString file;
    } cases[] = {
        {{}, Kind::Run, ""},
        {{"--help"}, Kind::Help, ""},
        {{"人脉.edb", "-h"}, Kind::Help, ""},
        {{"--version"}, Kind::Version, ""},
        {{"-v"}, Kind::Version, ""},
        {{"人脉.edb"}, Kind::Run, "/工作/人脉.edb"},
        {{"../别处/人脉.edb"}, Kind::Run, "/别处/人脉.edb"},
        {{"/绝对/a.edb"}, Kind::Run, "/绝对/a.edb"},
        {{"--", "-奇怪.edb"}, Kind::Run, "/工作/-奇怪.edb"},
        {{"--", "--help"}, Kind::Run, "/工作/--help"},
        {{"a.edb", "b.edb"}, Kind::Error, ""},
        {{"--frobnicate"}, Kind::Error, ""},
        {{"--frobnicate", "--version"}, Kind::Version, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.arguments.join(' ').toStdString());
        const commandline::Request request = commandline::parse(c.arguments, "/工作");
        EXPECT_EQ(request.kind, c.kind);
        EXPECT_EQ(request.file, c.file);
        EXPECT_EQ(request.error.isEmpty(), c.kind != Kind::Error);
    }
    EXPECT_TRUE(commandline::versionText().startsWith("Quelmora "));
    EXPECT_TRUE(commandline::helpText().contains("--version"));
}

// Ours in the clear, ours encrypted and everything else are told apart before a password is
// asked for; an encrypted file is random from its first byte, so only its name, its size and its
// companion speak for it.
TEST(DatabaseFile, OursIsToldFromOtherFiles) {
    const QString plain = testfiles::homePath("明文.edb");
    const QString encrypted = testfiles::homePath("加密.edb");
    {
        RecordStore store;
        ContactDatabase db(store, programDirectory());
        ASSERT_TRUE(treeedit::createDatabase(db, plain, {}));
        db.close();
        ASSERT_TRUE(treeedit::createDatabase(db, encrypted, {}));
        ASSERT_TRUE(db.setPassword("钥匙"));
        db.close();
    }
    // Another program's SQLite file with the same extension.
    const QString otherSqlite = testfiles::homePath("别的程序.edb");
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(otherSqlite.toUtf8().constData(), &db), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(db,
                           "CREATE TABLE info(key TEXT, value); INSERT INTO info "
                           "VALUES('format', 'other');",
                           nullptr, nullptr, nullptr),
              SQLITE_OK);
    sqlite3_close(db);
    const QByteArray otherBytes = testfiles::digest(otherSqlite);
    // Page-sized random bytes without a companion, a text file, an empty file.
    QByteArray noise(8192, '\0');
    for (int i = 0; i < noise.size(); ++i)
        noise[i] = static_cast<char>((i * 7919 + 13) & 0xff);
    testfiles::writeAll(testfiles::homePath("孤单.edb"), noise);
    testfiles::writeAll(testfiles::homePath("文本.edb"), "这不是数据库\n");
    testfiles::writeAll(testfiles::homePath("空.edb"), "");
    testfiles::writeAll(testfiles::homePath("旁.txt"), noise);

    using databasefile::Kind;
    const std::pair<QString, Kind> cases[] = {
        {plain, Kind::Plain},
        {encrypted, Kind::Encrypted},
        {testfiles::homePath("没有.edb"), Kind::Missing},
        {otherSqlite, Kind::Foreign},
        {testfiles::homePath("孤单.edb"), Kind::Foreign},
        {testfiles::homePath("文本.edb"), Kind::Foreign},
        {testfiles::homePath("空.edb"), Kind::Foreign},
        {testfiles::homePath("旁.txt"), Kind::Foreign},
        {programDirectory(), Kind::Foreign},
    };
    for (const auto& [path, kind] : cases)
        EXPECT_EQ(databasefile::kindOf(path), kind) << path.toStdString();
    EXPECT_EQ(testfiles::digest(otherSqlite), otherBytes); // looked at, never changed
    // The header names a plain file as ours for file(1) and the desktop's file types.
    EXPECT_EQ(testfiles::readAll(plain).mid(68, 4), "QLMR");
}

TEST(SettingsStore, RecentDatabasesNewestFirstFiveAtMost) {
    QStringList recent;
    for (const char* name : {"/a.edb", "/b.edb", "/c.edb", "/d.edb", "/e.edb", "/f.edb"})
        recent = SettingsStore::withRecent(recent, name);
    EXPECT_EQ(recent, QStringList({"/f.edb", "/e.edb", "/d.edb", "/c.edb", "/b.edb"}));
    // Opened again: moved to the front, not repeated.
    recent = SettingsStore::withRecent(recent, "/x/../c.edb");
    EXPECT_EQ(recent, QStringList({"/c.edb", "/f.edb", "/e.edb", "/d.edb", "/b.edb"}));
    // What an INI line cannot hold is not remembered.
    for (const char* odd : {"/a\nb.edb", " /lead.edb", "/trail.edb ", "\"/q.edb\"", ""})
        EXPECT_EQ(SettingsStore::withRecent(recent, odd), recent) << odd;

    SettingsStore settings(programDirectory());
    ASSERT_TRUE(settings.setRecentDatabases(recent));
    EXPECT_EQ(SettingsStore(programDirectory()).recentDatabases(), recent);
    const QString ini = QString::fromUtf8(testfiles::readAll(settings.path()));
    EXPECT_TRUE(ini.contains("[recent]\r\nfile1=/c.edb\r\nfile2=/f.edb")) << ini.toStdString();
    ASSERT_TRUE(settings.setRecentDatabases({"/only.edb"}));
    EXPECT_EQ(SettingsStore(programDirectory()).recentDatabases(), QStringList({"/only.edb"}));
}

} // namespace
