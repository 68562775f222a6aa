// SPDX-License-Identifier: GPL-3.0-or-later
#include "store/ContactDatabase.h"
#include "platform/ProgramDirectory.h"
#include "store/ContactSchema.h"
#include "store/RecordStore.h"
#include "store/TableFiles.h"
#include "support/TestFiles.h"
#include "tree/TreeEditing.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

namespace {

// Exercises the contact database on real files: creating it, opening it under a password,
// upgrading an older field layout, changing the password, shutting down and saving one item. The
// database tests give a RecordStore to a ContactDatabase, so both work on the same open tables and
// share one cursor. The database or treeedit acts, then the test reads the result back through the
// store or straight from the file bytes. Checks of a file's encryption come after the close where
// the close itself could matter. The last test needs no table and covers the data folder.
const QStringList defaultGroups = {"亲人", "朋友", "同事"};

// The contact table is selected first because a work table may be the current one. The walk leaves
// the cursor past the last record, so a test that needs a certain record afterwards must go to it
// again. A row reads number/index/parent/name/icon: "2/1/0/亲人/4" is item 2 at index 1 under index
// 0.
QStringList treeRows(RecordStore& store) {
    store.selectTable(ContactDatabase::alias());
    QStringList out;
    for (store.goToFirst(); !store.atEnd(); store.skipRecord())
        out << QStringLiteral("%1/%2/%3/%4/%5")
                   .arg(store.readInt(contact::itemNumber))
                   .arg(store.readInt(contact::itemIndex))
                   .arg(store.readInt(contact::parentIndex))
                   .arg(store.readText(contact::itemName))
                   .arg(store.readInt(contact::iconIndex));
    return out;
}

// The root has index 0 and parent -1, and the groups hang under it in the order given. Numbers run
// one ahead of indexes, so index 3 is item 4.
const QStringList freshTree = {"1/0/-1/我/0", "2/1/0/亲人/4", "3/2/0/朋友/4", "4/3/0/同事/4"};

TEST(ContactDatabase, NewDatabaseHoldsMeAndTheDefaultGroups) {
    RecordStore store;
    ContactDatabase db(store, programDirectory());
    ASSERT_TRUE(db.createWorkTables());
    EXPECT_TRUE(QFile::exists(db.workTablePath()));
    const QString path = testfiles::homePath("新库.edb");
    ASSERT_TRUE(treeedit::createDatabase(db, path, defaultGroups));
    EXPECT_TRUE(db.isOpen());
    EXPECT_EQ(treeRows(store), freshTree);
    // The second database is created while the first is still open. The rows are read through the
    // same alias, so they show that the new file has taken its place, with one group instead of
    // three.
    ASSERT_TRUE(treeedit::createDatabase(db, testfiles::homePath("自定.edb"), {"客户"}));
    EXPECT_EQ(treeRows(store), QStringList({"1/0/-1/我/0", "2/1/0/客户/4"}));
}

// The table is made without records, so the rows found at the end can only come from
// openDatabase().
TEST(ContactDatabase, OpenGivesAnEmptyTableItsRootAndRejectsAWrongPassword) {
    RecordStore store;
    ContactDatabase db(store, programDirectory());
    const QString path = testfiles::homePath("空.edb");
    ASSERT_TRUE(createContactTable(store, path));
    ASSERT_TRUE(store.openTable(path, "x"));
    ASSERT_TRUE(store.setPassword("钥匙"));
    // Closed so that the opens below have to get in with the password rather than meet a table
    // already open.
    store.closeAllTables();
    EXPECT_FALSE(treeedit::openDatabase(db, path, "错", defaultGroups));
    EXPECT_FALSE(db.isOpen());
    ASSERT_TRUE(treeedit::openDatabase(db, path, "钥匙", defaultGroups));
    EXPECT_EQ(treeRows(store), freshTree);
    db.close();
    // Filling in the root and the groups wrote to the encrypted file and must not have left it
    // plain.
    EXPECT_TRUE(RecordStore::isEncrypted(path));
}

TEST(ContactDatabase, OldLayoutIsUpgradedKeepingValuesAndPassword) {
    // The older layout is cut from the current field list: everything before the first customer
    // field, with one field under another name.
    FieldList old;
    for (const FieldSpec& f : contact::fields()) {
        if (f.name == "客户类别")
            break; // the layout before the customer fields
        old.append(f);
    }
    // The values below are stored under 职务 and read back under 职位, so the upgrade has to carry
    // them across a changed name and not only match equal names.
    old[41].name = "职务";
    RecordStore store;
    const QString path = testfiles::homePath("旧版.edb");
    ASSERT_TRUE(store.createTable(path, old));
    ASSERT_TRUE(store.openTable(path, "旧"));
    // Stored out of tree order: the open rewrites it.
    const std::tuple<int, int, const char*, const char*> records[] = {
        {2, 0, "张三", "经理"}, {0, -1, "我", ""}, {1, 0, "朋友", ""}};
    for (const auto& [index, parent, name, position] : records) {
        EXPECT_TRUE(store.addBlankRecord());
        EXPECT_TRUE(store.writeFields({{contact::itemIndex, index},
                                       {contact::parentIndex, parent},
                                       {contact::itemName, name},
                                       {contact::itemNumber, index + 1},
                                       {"职务", position},
                                       {"常规备注", QString(name) + "的备注"}}));
    }
    // Set after the records are written, so the upgrade has to read an encrypted table and write
    // its result under the same password.
    ASSERT_TRUE(store.setPassword("pw"));
    store.closeAllTables();

    ContactDatabase db(store, programDirectory());
    ASSERT_TRUE(treeedit::openDatabase(db, path, "pw", defaultGroups));
    EXPECT_EQ(store.fields(), contact::fields());
    QStringList values;
    // The records were stored with indexes 2, 0, 1 and must come back as 0, 1, 2. The memo goes
    // along with each, which shows that the long values moved with their own record.
    for (store.goToFirst(); !store.atEnd(); store.skipRecord())
        values << store.readText(contact::itemName) + ":" + store.readText("职位") + ":" +
                      store.readText("常规备注");
    EXPECT_EQ(values, QStringList({"我::我的备注", "朋友::朋友的备注", "张三:经理:张三的备注"}));
    db.close();
    EXPECT_TRUE(RecordStore::isEncrypted(path));
    EXPECT_FALSE(store.openTable(path, "y"));
    // The intermediate copy holds every record: it does not stay behind.
    EXPECT_FALSE(QFile::exists(db.sortTablePath()));
    EXPECT_FALSE(QFile::exists(TablePaths::of(db.sortTablePath()).edt));
}

TEST(ContactDatabase, ChangePassword) {
    RecordStore store;
    ContactDatabase db(store, programDirectory());
    const QString path = testfiles::homePath("库.edb");
    ASSERT_TRUE(treeedit::createDatabase(db, path, defaultGroups));
    using R = ContactDatabase::PasswordChange;
    // The two new passwords agree here, so only the old one can be the reason for the refusal. The
    // next line turns this round: the old one is right and the new ones differ.
    EXPECT_EQ(db.changePassword("x", "a", "a"), R::WrongOldPassword);
    EXPECT_EQ(db.changePassword("", "a", "b"), R::Mismatch);
    EXPECT_EQ(db.changePassword("", "新", "新"), R::Changed);
    // The remembered password must follow the change, as the next change has to name it as the old
    // one.
    EXPECT_EQ(db.password(), "新");
    EXPECT_TRUE(RecordStore::isEncrypted(path));
    EXPECT_EQ(db.changePassword("新", "", ""), R::Changed);
    EXPECT_FALSE(RecordStore::isEncrypted(path));
    db.close();
    EXPECT_EQ(db.changePassword("", "a", "a"), R::Failed); // nothing open: not reported as done
}

TEST(ContactDatabase, ShutdownCollapsesTheStoredTreeAndDeletesWorkFiles) {
    RecordStore store;
    ContactDatabase db(store, programDirectory());
    ASSERT_TRUE(db.createWorkTables());
    const QString path = testfiles::homePath("库.edb");
    ASSERT_TRUE(treeedit::createDatabase(db, path, defaultGroups));
    // Record 2 is the first group, 亲人. It is stored as expanded, with icons that differ from those
    // of a collapsed group.
    store.goToRecord(2);
    EXPECT_TRUE(store.writeFields(
        {{contact::expanded, true}, {contact::iconIndex, 6}, {contact::selectedIconIndex, 7}}));
    // A leftover at the sort table's path that is no table at all: shutdown() has to delete it
    // without being able to open it.
    testfiles::writeAll(db.sortTablePath(), "x");
    db.shutdown();
    for (const char* name : {"排序库.edb", "排序库.edt", "临时库.edb", "临时库.edt"})
        EXPECT_FALSE(QFile::exists(testfiles::homePath(name))) << name;
    ASSERT_TRUE(store.openTable(path, "x"));
    QStringList state;
    for (store.goToFirst(); !store.atEnd(); store.skipRecord())
        state << QStringLiteral("%1%2%3")
                     .arg(store.readBool(contact::expanded) ? 1 : 0)
                     .arg(store.readInt(contact::iconIndex))
                     .arg(store.readInt(contact::selectedIconIndex));
    // Each row is expanded flag, icon, selected icon. Record 2 was 1, 6, 7 and is back at 0, 4, 5
    // like the other groups, while the root stays expanded.
    EXPECT_EQ(state, QStringList({"101", "045", "045", "045"}));
}

// Reads the whole file past the store, so a test can tell whether a save touched it. A file that
// cannot be opened gives the same empty array as an empty one.
QByteArray fileBytes(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

TEST(ContactDatabase, WriteItemWritesOnlyChangedFieldsToEveryRowOfTheItem) {
    RecordStore store;
    ContactDatabase db(store, programDirectory());
    const QString path = testfiles::homePath("保存.edb");
    ASSERT_TRUE(treeedit::createDatabase(db, path, defaultGroups));
    // A second row of item 3, as an item shown in two places has.
    ASSERT_TRUE(store.selectTable(ContactDatabase::alias()));
    // This becomes record 5: item 3 again, now under index 1 (亲人) besides its first place under
    // the root.
    ASSERT_TRUE(store.addRecord({{contact::itemNumber, 3},
                                 {contact::itemIndex, 4},
                                 {contact::parentIndex, 1},
                                 {contact::itemName, "朋友"}}));
    const QByteArray photo("PNG-photo");
    // Gives the full set of values at each save, as a page of fields would. Only the star level
    // and the note vary, so writeItem() must find out by itself what has changed.
    auto page = [&](int star, const QString& note) {
        return QList<Assignment>{{contact::starLevel, QVariant(star)},
                                 {"常规备注", QVariant(note)},
                                 {"照片", QVariant(photo)},
                                 {contact::itemName, QVariant("朋友")}};
    };
    // Stores the memo and the photo once, so that the snapshots below already hold them and the
    // next save has only the star level to change.
    ASSERT_TRUE(db.writeItem(3, page(1, "备注")));
    const QString edt = TablePaths::of(path).edt;
    const QByteArray edtBefore = fileBytes(edt);
    const QByteArray edbBefore = fileBytes(TablePaths::of(path).edb);

    ASSERT_TRUE(db.writeItem(3, page(2, "备注")));
    EXPECT_TRUE(fileBytes(edt) == edtBefore) << "unchanged memo and photo were written again";
    EXPECT_TRUE(fileBytes(TablePaths::of(path).edb) != edbBefore);
    int rows = 0;
    // Both rows of item 3 must have the new star level and the photo, and the other three must
    // keep 0 and no photo. Adding the bool counts the item's rows.
    for (store.goToFirst(); !store.atEnd(); store.skipRecord()) {
        const bool ofItem = store.readInt(contact::itemNumber) == 3;
        rows += ofItem;
        EXPECT_EQ(store.readInt(contact::starLevel), ofItem ? 2 : 0);
        EXPECT_EQ(store.readBytes("照片"), ofItem ? photo : QByteArray());
    }
    EXPECT_EQ(rows, 2);
    // The lookup finds both rows without moving the cursor.
    ASSERT_TRUE(store.goToRecord(2));
    // These are record numbers, not item numbers: the original row is record 3 and the appended
    // one record 5.
    EXPECT_EQ(db.recordsOf(3), std::vector<int>({3, 5}));
    EXPECT_EQ(db.contacts().at(5).integer(contact::itemNumber), 3);
    EXPECT_TRUE(db.recordsOf(99).empty());
    EXPECT_EQ(store.recordNumber(), 2);

    // Nothing changed: neither file is touched; a changed memo reaches the .edt.
    const QByteArray edbNow = fileBytes(TablePaths::of(path).edb);
    ASSERT_TRUE(db.writeItem(3, page(2, "备注")));
    EXPECT_TRUE(fileBytes(TablePaths::of(path).edb) == edbNow);
    EXPECT_TRUE(fileBytes(edt) == edtBefore);
    ASSERT_TRUE(db.writeItem(3, page(2, "新备注")));
    EXPECT_TRUE(fileBytes(edt) != edtBefore);
    // The cursor has to be put on the item before reading, because the lookups above leave it
    // where it was.
    ASSERT_TRUE(db.goToPerson(3));
    EXPECT_EQ(store.readText("常规备注"), "新备注");
}

TEST(ContactDatabase, DataFolderDecoration) {
    const QString documents = testfiles::homePath("文档");
    // With no folder configured the data goes to a subfolder of the documents, and no default
    // directory is reported. The icon path is built from the program folder passed in.
    const DataFolder fallback = decorateDataFolder(QString(), "/opt/程序", documents);
    EXPECT_EQ(fallback.directory, documents + "/Quelmora");
    EXPECT_EQ(fallback.defaultDirectory, "");
    EXPECT_EQ(QString::fromUtf8(testfiles::readAll(documents + "/Quelmora/.directory")),
              "[Desktop Entry]\nIcon=/opt/程序/quelmora.png\n");
    EXPECT_FALSE(QFile::exists(documents + "/Quelmora/desktop.ini"));
    const QString chosen = testfiles::homePath("数据");
    QDir().mkpath(chosen);
    // The trailing slash must be gone from both results, since callers append "/name" to the
    // directory as the checks here do.
    const DataFolder configured = decorateDataFolder(chosen + "/", "/p", documents);
    EXPECT_EQ(configured.directory, chosen);
    EXPECT_EQ(configured.defaultDirectory, chosen);
    EXPECT_TRUE(QFile::exists(chosen + "/.directory"));
}

} // namespace
