// SPDX-License-Identifier: GPL-3.0-or-later
#include "WindowFixture.h"

#include "../mail/MailFrameChecks.h"
#include "../mail/SmtpTestServer.h"
#include "exchange/ExportPage.h"
#include "mail/MailFrame.h"
#include "mail/RecipientList.h"
#include "store/ContactSchema.h"
#include "tree/SelectionTreeView.h"
#include "tree/TreeEditing.h"

#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

namespace {

using mailchecks::click;

// The mail frame inside the main window: the tools page that shows it, 树型框2 that feeds it,
// and the exit that waits for its pass.
class MailFrameTest : public WindowFixture {
protected:
    void SetUp() override {
        // No keyring in these tests: the password is kept for the session.
        qputenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/bus");
        startWindow();
        createPlainDatabase("群发.edb");
        // 朋友 (2) holds 王芳 (3) with 张伟 (4) under her, and an unnamed person (5).
        numbers[3] = addPerson(2, "王芳", "wangfang@163.com", "");
        numbers[4] = addPerson(3, "张伟", "zhangwei@126.com", "zw@qq.com");
        numbers[5] = addPerson(2, "", "", "anon@example.com");
        window->treeController()->buildTree();
        frame = window->mailFrame();
    }

    int addPerson(int parent, const QString& name, const QString& first, const QString& second) {
        const treeedit::Placement place = treeedit::lastChildOf(database, parent);
        const int number =
            treeedit::insertItemRecord(database, name.isEmpty() ? QStringLiteral("某人") : name,
                                       place.position, place.parent, contact::MaleIcon);
        EXPECT_TRUE(database.goToPerson(number));
        EXPECT_TRUE(
            store.writeFields({{"姓名", name}, {"个人电邮1", first}, {"个人电邮2", second}}));
        return number;
    }

    void chooseMail() {
        window->showOptionalPage(PageId::Tools);
        control<QRadioButton>("邮件群发单选框")->click();
    }

    // The mail page with the server's account, a message and twelve recipients, ready to send.
    void prepareTwelveRecipients(SmtpTestServer& server) {
        chooseMail();
        mailchecks::prepareTwelveRecipients(*frame, *settings, QString::number(server.port()),
                                            server.caFile());
    }

    QStringList recipientRows() const { return mailchecks::recipientRows(frame->recipientList()); }
    QAction* menuItem(QMenu* menu, const QString& text) const {
        return mailchecks::menuItem(menu, text);
    }

    // 树型框2's menu for the item at `position`, opened and left to the caller to use.
    QMenu* treeMenuOn(int position) {
        SelectionTreeView* tree = window->selectionTree();
        tree->selectPosition(position);
        tree->openMenu(tree->mapToGlobal(QPoint(20, 20)));
        return tree->menu();
    }

    std::map<int, int> numbers; // 项目编号 by tree position
    MailFrame* frame = nullptr;
};

// The tools page puts 树型框2 in the place of 树型框1 for the mail frame; its menu offers what
// suits the page and the item, harvests addresses, and on the export page chooses the persons.
TEST_F(MailFrameTest, SelectionTreeFillsTheRecipientsAndChoosesTheExportScope) {
    window->showOptionalPage(PageId::Tools);
    EXPECT_TRUE(control<QRadioButton>("各国首都单选框")->isChecked());
    EXPECT_FALSE(frame->isVisible());
    chooseMail();
    SelectionTreeView* tree = window->selectionTree();
    EXPECT_TRUE(frame->isVisible());
    EXPECT_TRUE(tree->isVisible() && tree->isFilled());
    EXPECT_FALSE(window->tree()->isVisible());
    EXPECT_EQ(control<QPlainTextEdit>("邮件正文超级编辑框")->font().pointSize(), 11);
    EXPECT_EQ(control<QLineEdit>("邮件主题超级编辑框")->font().family(), "宋体");

    // Person items offer the person's addresses, groups their persons'; nothing for export.
    QMenu* menu = treeMenuOn(4);
    const QStringList personItems{"添加个人主邮箱", "添加全部个人邮箱"};
    const QStringList groupItems{"添加分组人员个人主邮箱", "添加分组人员全部个人邮箱"};
    const QStringList scopeItems{"仅选择此人", "选择此人及子项人员", "选择此人及所有分枝人员",
                                 "选择其子项人员", "选择其所有分枝人员"};
    for (const QString& t : personItems)
        EXPECT_TRUE(menuItem(menu, t)->isEnabled()) << t.toStdString();
    for (const QString& t : groupItems + scopeItems)
        EXPECT_FALSE(menuItem(menu, t)->isEnabled()) << t.toStdString();
    menuItem(menu, "添加全部个人邮箱")->trigger();
    menu->close();
    menu = treeMenuOn(2);
    EXPECT_FALSE(menuItem(menu, "添加个人主邮箱")->isEnabled());
    EXPECT_TRUE(menuItem(menu, "添加分组人员全部个人邮箱")->isEnabled());
    menuItem(menu, "添加分组人员全部个人邮箱")->trigger();
    menu->close();
    // The same person twice is two rows; the unnamed one is named by the address.
    EXPECT_EQ(recipientRows(),
              QStringList({"|张伟|zhangwei@126.com", "|张伟|zw@qq.com", "|王芳|wangfang@163.com",
                           "|张伟|zhangwei@126.com", "|张伟|zw@qq.com", "|anon|anon@example.com"}));

    // The menu opens 5 pixels right of the pointer, 22 below the top of its 30-pixel band.
    const QPoint pointer = tree->mapToGlobal(QPoint(40, 75));
    EXPECT_EQ(tree->menuPosition(pointer),
              QPoint(pointer.x() + 5, tree->mapToGlobal(QPoint(0, 60 + 22)).y()));

    // Groups open and close in this tree alone; 树型框1 keeps its pictures.
    const int stored = window->treeModel()->iconAt(2);
    const QModelIndex friends =
        tree->checkableModel()->mapFromSource(window->treeModel()->indexAt(2));
    tree->collapse(friends);
    EXPECT_EQ(friends.data(ContactTreeModel::iconRole).toInt(), contact::GroupIcon);
    tree->expand(friends);
    EXPECT_EQ(friends.data(ContactTreeModel::iconRole).toInt(), contact::OpenGroupIcon);
    tree->collapse(friends);
    EXPECT_EQ(window->treeModel()->iconAt(2), stored);

    // Another tool brings 树型框1 back; the recipients stay.
    control<QRadioButton>("国际区号单选框")->click();
    EXPECT_FALSE(frame->isVisible());
    EXPECT_TRUE(window->tree()->isVisible());
    EXPECT_FALSE(tree->isVisible() || tree->isFilled());
    chooseMail();
    EXPECT_EQ(recipientRows().size(), 6);

    window->fileMenu()->actions().at(10)->trigger(); // 导出EXCEL 、CSV文件
    EXPECT_TRUE(tree->isVisible());
    menu = treeMenuOn(3);
    for (const QString& t : personItems + groupItems)
        EXPECT_FALSE(menuItem(menu, t)->isEnabled()) << t.toStdString();
    EXPECT_FALSE(menuItem(menu, "选择其子项人员")->isEnabled());
    menuItem(menu, "选择此人及所有分枝人员")->trigger();
    menu->close();
    auto* exportPage = static_cast<ExportPage*>(window->page(PageId::Export));
    EXPECT_EQ(exportPage->scope(), std::vector<int>({numbers[3], numbers[4]}));
    menu = treeMenuOn(2);
    menuItem(menu, "选择其子项人员")->trigger();
    menu->close();
    EXPECT_EQ(exportPage->scope(), std::vector<int>({numbers[3], numbers[5]}));
}

// 树型框2's boxes on the mail page: a person's tick adds its 个人电邮1, a group's the 个人电邮1
// of every person under it; unticking takes those rows away again, a box whose rows were all
// deleted by hand is unticked, and a person without 个人电邮1 stays unticked with a word why.
TEST_F(MailFrameTest, TicksInTheSelectionTreeAddAndTakeRecipients) {
    chooseMail();
    frame->recipientList()->append({{"手写", "typed@example.com"}});
    SelectionTreeView* tree = window->selectionTree();
    CheckableTreeModel* checks = tree->checkableModel();
    const auto tickAt = [&](int position) {
        tree->selectPosition(position);
        QTest::keyClick(tree, Qt::Key_Space); // the user's toggle of the current item's box
    };
    tickAt(4); // 张伟
    EXPECT_TRUE(checks->isChecked(4));
    tickAt(2); // 朋友: 王芳 and 张伟 under her; the unnamed person has no 个人电邮1
    EXPECT_EQ(recipientRows(), QStringList({"|手写|typed@example.com", "|张伟|zhangwei@126.com",
                                            "|王芳|wangfang@163.com", "|张伟|zhangwei@126.com"}));
    tickAt(4);
    EXPECT_FALSE(checks->isChecked(4));
    EXPECT_EQ(recipientRows(), QStringList({"|手写|typed@example.com", "|王芳|wangfang@163.com",
                                            "|张伟|zhangwei@126.com"}));

    tickAt(5);
    EXPECT_FALSE(checks->isChecked(5));
    EXPECT_EQ(messages().last(), "此人没有个人主邮箱。|提示");
    EXPECT_EQ(recipientRows().size(), 3);

    RecipientList* recipients = frame->recipientList();
    auto* button = control<QPushButton>("邮箱增删按钮");
    click(recipients, recipients->model()->index(1, 0), Qt::LeftButton);
    button->click();
    EXPECT_TRUE(checks->isChecked(2)); // 张伟's row of the group is still there
    click(recipients, recipients->model()->index(1, 0), Qt::LeftButton);
    button->click();
    EXPECT_FALSE(checks->isChecked(2));
    EXPECT_EQ(recipientRows(), QStringList({"|手写|typed@example.com"}));

    // Another tool empties the tree: the rows stay, no longer tied to a box.
    tickAt(3);
    control<QRadioButton>("国际区号单选框")->click();
    chooseMail();
    EXPECT_FALSE(checks->isChecked(3));
    tickAt(3);
    tickAt(3);
    EXPECT_EQ(recipientRows(), QStringList({"|手写|typed@example.com", "|王芳|wangfang@163.com"}));
    // On the export page a tick adds no recipient.
    window->fileMenu()->actions().at(10)->trigger(); // 导出EXCEL 、CSV文件
    tickAt(3);
    EXPECT_TRUE(checks->isChecked(3));
    EXPECT_EQ(recipientRows().size(), 2);
}

// SIGTERM reaches the window as exitOnSignal: no question, and the pass has ended (after its
// current mail, its pause cut short) before the window goes.
TEST_F(MailFrameTest, SigtermEndsThePassBeforeTheExit) {
    SmtpTestServer server({.tls = true});
    ASSERT_NE(server.port(), 0);
    prepareTwelveRecipients(server);
    control<QPushButton>("发送邮件按钮")->click();
    ASSERT_TRUE(frame->isSending());
    const qsizetype shown = dialogs.shown.size();
    window->exitOnSignal();
    EXPECT_FALSE(frame->isSending());
    EXPECT_EQ(dialogs.shown.size(), shown);
    const qsizetype sent = server.messages().size();
    EXPECT_LT(sent, 12);
    EXPECT_EQ(server.commands().count("DATA"), sent);
}

} // namespace
