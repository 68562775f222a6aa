// SPDX-License-Identifier: GPL-3.0-or-later
#include "WindowFixture.h"

#include "store/ContactSchema.h"
#include "support/PlaintextScan.h"
#include "tree/DuplicatesWindow.h"
#include "tree/TreeEditing.h"
#include "tree/TreeTable.h"

#include <QComboBox>
#include <QDir>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QTableWidget>
#include <gtest/gtest.h>

namespace {

class DuplicatesTest : public WindowFixture {
protected:
    // Adds a person as the last child of `parent` in the open database; returns its 项目编号.
    int add(ContactDatabase& db, int parent, const QString& name) {
        const treeedit::Placement place = treeedit::lastChildOf(db, parent);
        return treeedit::insertItemRecord(db, name, place.position, place.parent, contact::MaleIcon,
                                          true);
    }

    void set(ContactDatabase& db, int number, const QList<std::pair<QString, QVariant>>& values) {
        QList<Assignment> assignments;
        for (const auto& [field, value] : values)
            assignments.append(Assignment(field, value));
        db.store().selectTable(ContactDatabase::alias());
        ASSERT_TRUE(db.store().replaceWhere(contact::itemNumberIs(number), assignments));
    }

    void command(QMenu* menu, int position, const QString& text) {
        window->tree()->selectPosition(position);
        QAction* found = nullptr;
        for (QAction* action : menu->actions())
            if (action->text() == text)
                found = action;
        ASSERT_NE(found, nullptr) << text.toStdString();
        found->trigger();
    }

    QStringList described() {
        store.selectTable(ContactDatabase::alias());
        return treetable::describeTree(store);
    }

    // The row of `field` in the window's table; -1 when it is not shown.
    static int rowOf(QTableWidget* table, const QString& field) {
        for (int r = 0; r < table->rowCount(); ++r)
            if (table->item(r, 0)->text() == field)
                return r;
        return -1;
    }
};

// 文件 → 查找重复人员 offers the two persons side by side, each differing field with the default
// choice (the non-empty, then the longer value); a choice changed by the user is what the merge
// writes, to both items, which stay where they are.
TEST_F(DuplicatesTest, TheWindowShowsAGroupSideBySideAndMergesItAsChosen) {
    startWindow();
    createPlainDatabase("重复.edb");
    const int first = add(database, 1, "张三");
    const int second = add(database, 3, "张　三");
    add(database, 5, "李四");
    set(database, first,
        {{"家庭住址", "北京"}, {"事件提醒", "2013年5月1日■买书★聚会★★■电话■3■1■0■◎"}});
    set(database, second,
        {{"家庭住址", "北京市朝阳区"},
         {"移动电话1", "13900000000"},
         {"图片资料", "/f/a.jpg"},
         {"事件提醒", "2013年5月1日■买书★聚会★★■电话■3■1■0■◎"}});
    window->treeController()->buildTree();

    QAction* open = nullptr;
    for (QAction* action : window->fileMenu()->actions())
        if (action->text() == "查找重复人员")
            open = action;
    ASSERT_NE(open, nullptr);
    open->trigger();
    DuplicatesWindow* found = window->duplicatesWindow();
    ASSERT_NE(found, nullptr);
    EXPECT_EQ(found->windowTitle(), "查找重复人员");
    auto* groups = found->findChild<QListWidget*>("重复组列表框");
    ASSERT_EQ(groups->count(), 1);
    EXPECT_EQ(groups->item(0)->text(), "1. 张三、张　三（姓名相同）");
    auto* table = found->findChild<QTableWidget*>("重复字段表格");
    ASSERT_EQ(table->columnCount(), 4);
    const int address = rowOf(table, "家庭住址");
    ASSERT_GE(address, 0);
    EXPECT_EQ(table->item(address, 1)->text(), "北京");
    EXPECT_EQ(table->item(address, 2)->text(), "北京市朝阳区");
    auto* addressChoice = qobject_cast<QComboBox*>(table->cellWidget(address, 3));
    ASSERT_NE(addressChoice, nullptr);
    EXPECT_EQ(addressChoice->currentIndex(), 1); // the longer value
    const int mobile = rowOf(table, "移动电话1");
    ASSERT_GE(mobile, 0);
    EXPECT_EQ(qobject_cast<QComboBox*>(table->cellWidget(mobile, 3))->currentIndex(), 1);
    // Lists are united, not chosen: they have no row.
    EXPECT_EQ(rowOf(table, "事件提醒"), -1);
    EXPECT_EQ(rowOf(table, "图片资料"), -1);

    // The window stays open beside the tree: a person changed meanwhile is shown again first.
    set(database, second, {{"家庭住址", "北京市朝阳区大街"}});
    found->findChild<QPushButton*>("合并按钮")->click();
    EXPECT_EQ(messages().last(), "这一组人员的资料已有改动，已重新查找，请核对后再合并。|提示");
    EXPECT_EQ(database.positionsOf(second).size(), 1u);
    EXPECT_EQ(table->item(address, 2)->text(), "北京市朝阳区大街");
    addressChoice = qobject_cast<QComboBox*>(table->cellWidget(address, 3));
    ASSERT_NE(addressChoice, nullptr);

    addressChoice->setCurrentIndex(0); // the user keeps 北京
    dialogs.questionAnswers.enqueue(true);
    found->findChild<QPushButton*>("合并按钮")->click();
    EXPECT_EQ(dialogs.shown.last().text, "确定把这 2 个人员合并为一人（保留编号 5）？");

    // 亲人 opened to show the merged person.
    EXPECT_EQ(described(),
              (QStringList{"0 1 0 我", "  1 2 6 亲人", "    2 5 0 张　三", "  3 3 4 朋友",
                           "    4 5 0 张　三", "  5 4 4 同事", "    6 7 0 李四"}));
    EXPECT_EQ(treeTexts(), (QStringList{"我", "亲人", "张　三", "朋友", "张　三", "同事", "李四"}));
    for (int position : {2, 4}) {
        ASSERT_TRUE(contact::goToIndex(store, position));
        EXPECT_EQ(store.readText("家庭住址"), "北京");
        EXPECT_EQ(store.readText("移动电话1"), "13900000000");
        EXPECT_EQ(store.readText("图片资料"), "/f/a.jpg");
        EXPECT_EQ(store.readText("事件提醒"), "2013年5月1日■买书★聚会★★■电话■3■1■0■◎");
    }
    EXPECT_EQ(groups->count(), 0); // nothing left to merge
    EXPECT_EQ(window->shown().itemNumber(), first);
}

// A branch copied in an encrypted database and pasted into a plain one gets numbers above the
// plain one's; a person standing twice in it keeps one shared number. Cut in the plain one and
// pasted back into the encrypted one, it leaves the plain one's clipboard only with that paste.
// No file but the plain database holds a name of the branch in the clear.
TEST_F(DuplicatesTest, ABranchCrossesBetweenAnEncryptedAndAPlainDatabase) {
    const QString marker = plaintext::makeMarker();
    const QString secret = testfiles::homePath("加密.edb");
    const QString plain = testfiles::homePath("明文.edb");
    {
        RecordStore writer;
        ContactDatabase db(writer, programDirectory());
        ASSERT_TRUE(treeedit::createDatabase(db, secret, {"朋友"}));
        ASSERT_TRUE(db.setPassword("口令"));
        const int number = add(db, 1, marker + "甲");
        add(db, 1, marker + "乙");
        // 甲 a second time in the same group (a copy: the same person).
        set(db, number, {{"家庭住址", "秘密地址"}});
        ASSERT_TRUE(db.createWorkTables("口令"));
        SubtreeClipboard clipboard(db);
        ASSERT_TRUE(clipboard.copyBranch(2));
        ASSERT_TRUE(clipboard.pasteBranch(SubtreeClipboard::Mode::After, 3));
        db.close();
        ASSERT_TRUE(treeedit::createDatabase(db, plain, {"亲人", "朋友", "同事", "同学"}));
        for (int k = 0; k < 10; ++k)
            add(db, 4, QStringLiteral("同学%1").arg(k));
        db.close();
    }
    startWindow();
    dialogs.passwords.enqueue(QStringLiteral("口令"));
    window->openDatabaseFile(secret, false);
    ASSERT_EQ(treeTexts(),
              (QStringList{"我", "朋友", marker + "甲", marker + "乙", marker + "甲"}));
    command(window->itemMenu(), 1, "复制此项及子项");

    window->openDatabaseFile(plain, false);
    ASSERT_TRUE(database.isOpen());
    const QStringList before = described();
    command(window->itemMenu(), 3, "粘贴到此项后"); // after 朋友
    // Numbers above every number of the plain database (15 and under): 16 the group, 17 甲
    // twice, 18 乙.
    QStringList expected = {"0 1 0 我",
                            "  1 2 4 亲人",
                            "  2 3 4 朋友",
                            "  3 4 4 同事",
                            "  4 16 4 朋友",
                            "    5 17 0 " + marker + "甲",
                            "    6 18 0 " + marker + "乙",
                            "    7 17 0 " + marker + "甲",
                            "  8 5 4 同学"};
    for (int k = 0; k < 10; ++k)
        expected << QStringLiteral("    %1 %2 0 同学%3").arg(9 + k).arg(6 + k).arg(k);
    EXPECT_EQ(described(), expected);
    ASSERT_TRUE(contact::goToIndex(store, 7));
    EXPECT_EQ(store.readText("家庭住址"), "秘密地址");

    // The reverse: cut in the plain database, pasted into the encrypted one.
    command(window->itemMenu(), 4, "剪切此项及子项");
    EXPECT_EQ(described(), before);
    dialogs.passwords.enqueue(QStringLiteral("口令"));
    window->openDatabaseFile(secret, false);
    command(window->itemMenu(), 0, "粘贴到子项");
    EXPECT_EQ(treeTexts(), (QStringList{"我", "朋友", marker + "甲", marker + "乙", marker + "甲",
                                        "朋友", marker + "甲", marker + "乙", marker + "甲"}));
    // The plain database's clipboard let the cut go with the paste: no cut is offered there.
    const int shownBefore = static_cast<int>(messages().size());
    window->openDatabaseFile(plain, false);
    EXPECT_EQ(messages().size(), shownBefore) << messages().join('\n').toStdString();
    EXPECT_EQ(described(), before);
    // Nothing to paste now: said, not done silently.
    command(window->itemMenu(), 1, "粘贴到子项");
    EXPECT_EQ(messages().last(),
              "剪贴板中没有可粘贴的项目：请先用“复制此项及子项”或“剪切此项及子项”"
              "。|提示");
    window->close();
    window.reset();

    const QStringList allowed = {
        QFileInfo(plain).absoluteFilePath(),
        QFileInfo(QString(plain).replace(".edb", ".edt")).absoluteFilePath()};
    EXPECT_EQ(plaintext::filesHolding(marker, programDirectory(), allowed), QStringList());
    EXPECT_EQ(plaintext::filesHolding(marker, QDir::tempPath(), allowed), QStringList());
}

} // namespace
