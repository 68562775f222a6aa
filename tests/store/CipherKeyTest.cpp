// SPDX-License-Identifier: GPL-3.0-or-later
#include "store/CipherKey.h"
#include "store/ContactSchema.h"
#include "store/RecordStore.h"
#include "store/Sqlite.h"
#include "support/TestFiles.h"

#include <QFile>
#include <gtest/gtest.h>

namespace {

// The engine alone, with the password and the rounds as any SQLCipher tool would take them.
bool engineReads(const QString& file, const QByteArray& password, int rounds) {
    sqlite3* db = nullptr;
    bool ok =
        sqlite3_open_v2(QFile::encodeName(file).constData(), &db, SQLITE_OPEN_READWRITE, nullptr) ==
            SQLITE_OK &&
        sqlite3_key(db, password.constData(), static_cast<int>(password.size())) == SQLITE_OK &&
        sqlite3_exec(db, QByteArray("PRAGMA kdf_iter = " + QByteArray::number(rounds)), nullptr,
                     nullptr, nullptr) == SQLITE_OK &&
        sqlite3_exec(db, "SELECT count(*) FROM sqlite_master", nullptr, nullptr, nullptr) ==
            SQLITE_OK;
    sqlite3_close_v2(db);
    return ok;
}

// Copies an encrypted file into one written as the engine wrote them before: 64,000 rounds.
bool writeLegacyCopy(const QString& from, const QString& to, const QByteArray& password) {
    sqlite3* db = nullptr;
    const QByteArray attach =
        "ATTACH DATABASE '" + QFile::encodeName(to) + "' AS legacy KEY '" + password + "'";
    bool ok = sqlite3_open_v2(QFile::encodeName(from).constData(), &db,
                              SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) == SQLITE_OK &&
              sqlite3_key(db, password.constData(), static_cast<int>(password.size())) == SQLITE_OK;
    for (const QByteArray& sql : {QByteArray("PRAGMA kdf_iter = 256000"),
                                  QByteArray("PRAGMA cipher_default_kdf_iter = 64000"), attach,
                                  QByteArray("SELECT sqlcipher_export('legacy')")}) {
        if (ok && sqlite3_exec(db, sql.constData(), nullptr, nullptr, nullptr) != SQLITE_OK) {
            ADD_FAILURE() << sql.constData() << ": " << sqlite3_errmsg(db);
            ok = false;
        }
    }
    sqlite3_close_v2(db);
    return ok;
}

} // namespace

// Files written now are keyed with 256,000 rounds, readable by the engine with nothing but the
// password and that count; files written with the old 64,000 rounds still open, and a wrong
// password opens neither.
TEST(CipherKey, NewFilesTakeMoreRoundsAndOlderFilesStillOpen) {
    const QString path = testfiles::homePath("密钥.edb");
    const QString memo = QStringLiteral("备注：老朋友");
    {
        RecordStore store;
        ASSERT_TRUE(createContactTable(store, path));
        ASSERT_TRUE(store.openTable(path));
        ASSERT_TRUE(store.setPassword("密码"));
        ASSERT_TRUE(store.addBlankRecord());
        ASSERT_TRUE(store.writeFields({{"项目名称", "张三"}, {"常规备注", memo}}));
    }
    const QString edt = path.chopped(4) + ".edt";
    for (const QString& file : {path, edt}) {
        EXPECT_TRUE(engineReads(file, "密码", 256000)) << file.toStdString();
        EXPECT_FALSE(engineReads(file, "密码", 64000)) << file.toStdString();
    }

    const QString legacy = testfiles::homePath("旧密钥.edb");
    ASSERT_TRUE(writeLegacyCopy(path, legacy, "密码"));
    ASSERT_TRUE(writeLegacyCopy(edt, legacy.chopped(4) + ".edt", "密码"));
    EXPECT_TRUE(engineReads(legacy, "密码", 64000));
    RecordStore store;
    EXPECT_FALSE(store.openTable(legacy, "x", "错的"));
    ASSERT_TRUE(store.openTable(legacy, "x", "密码"));
    ASSERT_TRUE(store.goToRecord(1));
    EXPECT_EQ(store.readText("项目名称"), "张三");
    EXPECT_EQ(store.readText("常规备注"), memo);
    // A write keeps the old rounds (the files are changed in place, not rewritten).
    EXPECT_TRUE(store.writeField("项目名称", "李四"));
    store.closeTable("x");
    EXPECT_TRUE(engineReads(legacy, "密码", 64000));
}

// A table under a raw key: encrypted from its first byte (never a plain pair on disk), read by
// the engine with that key as it is, opened by no password (not even the key's own text), and
// what the table keeps about itself goes along through a change of key.
TEST(CipherKey, ARawKeyNeedsNoDerivationAndNoPasswordOpensIt) {
    const QString path = testfiles::homePath("原始密钥.edb");
    const QByteArray key = cipherkey::newRawKey();
    ASSERT_EQ(key.size(), 64);
    {
        RecordStore store;
        ASSERT_TRUE(store.createTableWithKey(path, {{"名称", FieldType::Text, 20}}, key));
        EXPECT_TRUE(RecordStore::isEncrypted(path));
        ASSERT_TRUE(store.openTableWithKey(path, "t", key));
        ASSERT_TRUE(store.addRecord({{"名称", "张三"}}));
        ASSERT_TRUE(store.writeTableInfo("sync.state_key", "甲"));
        EXPECT_FALSE(store.writeTableInfo("pair", "另一个")); // the store's own values stay
    }
    const QString edt = path.chopped(4) + ".edt";
    for (const QString& file : {path, edt})
        EXPECT_TRUE(engineReads(file, "x'" + key + "'", 256000)) << file.toStdString();
    RecordStore store;
    EXPECT_FALSE(store.openTable(path, "t"));
    EXPECT_FALSE(store.openTable(path, "t", QString::fromLatin1(key)));
    EXPECT_FALSE(store.openTable(path, "t", QString::fromLatin1("x'" + key + "'")));
    EXPECT_FALSE(store.openTableWithKey(path, "t", cipherkey::newRawKey()));
    EXPECT_FALSE(store.openTableWithKey(path, "t", "not a key"));
    ASSERT_TRUE(store.openTableWithKey(path, "t", key));
    ASSERT_TRUE(store.setPassword("口令"));
    EXPECT_EQ(store.tableInfo("sync.state_key"), "甲");
    const QByteArray other = cipherkey::newRawKey();
    ASSERT_TRUE(store.setRawKey(other));
    store.closeTable("t");
    EXPECT_FALSE(store.openTable(path, "t", "口令"));
    ASSERT_TRUE(store.openTableWithKey(path, "t", other));
    EXPECT_EQ(store.tableInfo("sync.state_key"), "甲");
    ASSERT_TRUE(store.goToRecord(1));
    EXPECT_EQ(store.readText("名称"), "张三");
}
