// SPDX-License-Identifier: GPL-3.0-or-later
#include "MailFrameChecks.h"
#include "SmtpTestServer.h"

#include "mail/AttachmentList.h"
#include "mail/FailedMailWindow.h"
#include "mail/MailFrame.h"
#include "mail/MailSender.h"
#include "mail/RecipientList.h"
#include "platform/ProgramDirectory.h"
#include "store/RecordStore.h"
#include "store/SettingsStore.h"
#include "support/ScriptedDialogs.h"
#include "support/TestFiles.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QTreeWidget>
#include <memory>

namespace {

using mailchecks::click;
using mailchecks::waitUntil;

// The mail frame on its own, as the main window builds it: the record store it harvests from
// and the settings that keep the account; its dialogs answered by the test.
class MailFrameTest : public testing::Test {
protected:
    void SetUp() override {
        // No keyring in these tests: the password is kept for the session.
        qputenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/bus");
        settings = std::make_unique<SettingsStore>(programDirectory());
        frame = std::make_unique<MailFrame>(store, *settings);
        frame->resize(900, 700);
    }

    // What choosing 电子邮件群发 on the tools page does to the frame: it is shown, prepared.
    void chooseMail() {
        frame->prepareShown();
        frame->show();
    }

    // The mail page with the server's account, a message and twelve recipients, ready to send.
    void prepareTwelveRecipients(SmtpTestServer& server) {
        chooseMail();
        mailchecks::prepareTwelveRecipients(*frame, *settings, QString::number(server.port()),
                                            server.caFile());
    }

    // A control of the frame by its object name; a missing one fails the test.
    template <typename T> T* control(const char* name) const {
        T* found = frame->findChild<T*>(QString::fromUtf8(name));
        EXPECT_NE(found, nullptr) << name;
        return found;
    }

    QStringList recipientRows() const { return mailchecks::recipientRows(frame->recipientList()); }
    QAction* menuItem(QMenu* menu, const QString& text) const {
        return mailchecks::menuItem(menu, text);
    }

    QStringList messages() const { return dialogs.messages(); }

    ScriptedDialogs dialogs;
    RecordStore store;
    std::unique_ptr<SettingsStore> settings;
    std::unique_ptr<MailFrame> frame;
};

// Typed addresses, the button's two captions, the marks, the menu "删除收件人" on the list it
// was opened on, attachments with their size texts, and the reset ">".
TEST_F(MailFrameTest, TypedAddressesAttachmentsAndTheDeleteMenu) {
    chooseMail();
    auto* typed = control<QLineEdit>("指定邮箱编辑框");
    auto* button = control<QPushButton>("邮箱增删按钮");
    typed->setText("Zhang San <Zhang.San@Example.COM>");
    button->click();
    typed->setText("wang@");
    button->click();
    EXPECT_EQ(messages(), QStringList({"电子邮箱书写格式有误。|提示"}));
    EXPECT_EQ(typed->text(), "wang@");
    typed->setText("li@qq.com");
    button->click();
    EXPECT_EQ(recipientRows(), QStringList({"|zhangsan|zhang.san@example.com", "|li|li@qq.com"}));
    EXPECT_TRUE(typed->text().isEmpty());

    RecipientList* recipients = frame->recipientList();
    click(recipients, recipients->model()->index(1, 0), Qt::LeftButton);
    EXPECT_EQ(recipientRows(), QStringList({"|zhangsan|zhang.san@example.com", "√|li|li@qq.com"}));
    EXPECT_EQ(button->text(), "删除邮箱");
    button->click();
    EXPECT_EQ(recipientRows(), QStringList({"|zhangsan|zhang.san@example.com"}));
    EXPECT_EQ(button->text(), "添加邮箱");

    const QString dir = testfiles::homePath("附件");
    QDir().mkpath(dir);
    auto file = [&](const QString& name, qsizetype size) {
        QFile f(QDir(dir).filePath(name));
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(QByteArray(size, 'x'));
        return f.fileName();
    };
    auto* attachButton = control<QPushButton>("附件增删按钮");
    for (const QString& path : {file("报价单.XLS", 973), file("空.txt", 0), file("图.png", 972)}) {
        dialogs.fileAnswers.enqueue(path);
        attachButton->click();
    }
    EXPECT_EQ(dialogs.shown.last().text, "添加附件");
    AttachmentList* attachments = frame->attachmentList();
    ASSERT_EQ(attachments->count(), 3);
    EXPECT_EQ(attachments->item(0)->text(), "报价单.XLS  1KB");
    EXPECT_EQ(attachments->item(1)->text(), "空.txt  ");
    EXPECT_EQ(attachments->item(2)->text(), "图.png  972字节");

    // The menu opened on the attachments deletes an attachment, never a recipient.
    click(recipients, recipients->model()->index(0, 0), Qt::LeftButton);
    click(attachments, attachments->model()->index(1, 0), Qt::RightButton);
    EXPECT_EQ(attachButton->text(), "删除附件");
    QAction* deleteThis = menuItem(frame->deleteMenu(), "删除此项");
    EXPECT_TRUE(deleteThis->isEnabled());
    deleteThis->trigger();
    frame->deleteMenu()->close();
    EXPECT_EQ(recipientRows().size(), 1);
    ASSERT_EQ(attachments->paths().size(), 2);
    EXPECT_TRUE(attachments->paths().at(1).endsWith("图.png"));
    EXPECT_EQ(attachButton->text(), "添加附件");
    // A right-click beside the rows leaves 删除此项 unavailable.
    click(recipients, QModelIndex(), Qt::RightButton);
    EXPECT_FALSE(deleteThis->isEnabled());
    menuItem(frame->deleteMenu(), "删除全部")->trigger();
    frame->deleteMenu()->close();
    EXPECT_TRUE(recipientRows().isEmpty());
    EXPECT_EQ(attachments->count(), 2);

    // The letter template: the whole body on a double-click.
    auto* body = control<QPlainTextEdit>("邮件正文超级编辑框");
    body->setPlainText("草稿");
    QTest::mouseDClick(body->viewport(), Qt::LeftButton);
    EXPECT_TRUE(body->toPlainText().startsWith("<自动替换为收件人>，您好！\n"));
    EXPECT_FALSE(body->toPlainText().contains("草稿"));

    typed->setText("x@y.cn");
    button->click();
    control<QLineEdit>("邮件主题超级编辑框")->setText("主题");
    control<QPushButton>("群发邮件开关按钮")->click();
    EXPECT_TRUE(recipientRows().isEmpty());
    EXPECT_EQ(attachments->count(), 0);
    EXPECT_TRUE(attachments->paths().isEmpty());
    EXPECT_TRUE(body->toPlainText().isEmpty());
    EXPECT_TRUE(control<QLineEdit>("邮件主题超级编辑框")->text().isEmpty());
}

// 发送 with its checks; a pass through a real server where one mailbox is busy: the failed
// window, 再次发送 reaching it, the window closing; then a wrong password failing everyone.
TEST_F(MailFrameTest, SendsFromTheWindowAndResendsWhatFailed) {
    SmtpTestServer server({.tls = true, .refuseOnce = {"p2@example.com"}});
    ASSERT_NE(server.port(), 0);
    chooseMail();
    auto* subject = control<QLineEdit>("邮件主题超级编辑框");
    auto* body = control<QPlainTextEdit>("邮件正文超级编辑框");
    auto* send = control<QPushButton>("发送邮件按钮");
    const struct {
        const char* subject;
        const char* body;
        const char* message;
    } checks[] = {{"", "正文", "请填写邮件主题。"},
                  {"主题", "", "请填写邮件内容。"},
                  {"", "", "请填写邮件主题和内容。"},
                  {"主题", "正文", "请添加收件人电子邮箱。"}};
    for (const auto& c : checks) {
        subject->setText(c.subject);
        body->setPlainText(c.body);
        send->click();
        EXPECT_EQ(messages().last(), QString(c.message) + "|提示：");
    }
    EXPECT_FALSE(frame->isSending());

    // The test's own CA is trusted through the account, as 发件箱配置 keeps it.
    ASSERT_TRUE(
        settings->setMailAccount({"陈明", "user@example.com", QString(),
                                  QString::number(server.port()), "127.0.0.1", server.caFile()}));
    EXPECT_FALSE(frame->vault().write("user@example.com", "secret"));
    subject->setText("新年问候");
    body->setPlainText("<自动替换为收件人>，您好！");
    // A stored address with a line break is shown as invalid, and nothing is sent while it is
    // in the list.
    frame->recipientList()->append({{"坏", "x@example.com>\r\nRCPT TO:<v@evil.example>"}});
    EXPECT_EQ(recipientRows().value(0),
              "|坏|" + RecipientList::invalidMark + "x@example.com>RCPT TO:<v@evil.example>");
    send->click();
    EXPECT_FALSE(frame->isSending());
    EXPECT_EQ(
        messages().last(),
        "有1个收件人的电子邮箱书写格式有误（列表中标为“（格式有误）”），请删除后再发送。|提示：");
    frame->recipientList()->clear();
    frame->recipientList()->append(
        {{"人1", "p1@example.com"}, {"人2", "p2@example.com"}, {"人3", "p3@example.com"}});
    const QString attachment = testfiles::homePath("贺卡.txt");
    QFile card(attachment);
    ASSERT_TRUE(card.open(QIODevice::WriteOnly));
    card.write("新年快乐");
    card.close();
    frame->attachmentList()->addFile(attachment);

    const qsizetype before = messages().size();
    send->click();
    ASSERT_TRUE(frame->isSending());
    EXPECT_FALSE(send->isEnabled());
    EXPECT_FALSE(control<QPushButton>("附件增删按钮")->isEnabled());
    FailedMailWindow* failed = frame->failedWindow();
    ASSERT_TRUE(waitUntil([&] { return !frame->isSending(); }));
    EXPECT_TRUE(send->isEnabled());
    EXPECT_TRUE(failed->isVisible());
    EXPECT_TRUE(frame->isResending());
    EXPECT_EQ(failed->failed(), std::vector<mail::Recipient>({{"人2", "p2@example.com"}}));
    EXPECT_TRUE(control<QLabel>("邮件发送过程标签")->text().isEmpty());
    EXPECT_EQ(messages().size(), before);
    QList<QJsonObject> delivered = server.messages();
    ASSERT_EQ(delivered.size(), 2);
    EXPECT_EQ(delivered[0]["body"].toString().trimmed(), "人1，您好！");
    EXPECT_EQ(delivered[0]["attachments"].toArray().size(), 1);

    failed->findChild<QPushButton*>("再次发送按钮")->click();
    ASSERT_TRUE(frame->isSending());
    ASSERT_TRUE(waitUntil([&] { return !frame->isSending(); }));
    EXPECT_FALSE(failed->isVisible());
    EXPECT_FALSE(frame->isResending());
    EXPECT_EQ(messages().last(), "邮件已全部发送完毕|发送完毕");
    delivered = server.messages();
    ASSERT_EQ(delivered.size(), 3);
    EXPECT_EQ(delivered[2]["rcpt"].toArray().at(0).toString(), "p2@example.com");
    EXPECT_EQ(delivered[2]["subject"].toString(), "新年问候");

    EXPECT_FALSE(frame->vault().write("user@example.com", "wrong"));
    send->click();
    ASSERT_TRUE(waitUntil([&] { return !frame->isSending(); }));
    // In order: the connection failure with its reason, then the end of the pass.
    const QStringList last = messages().mid(messages().size() - 2);
    ASSERT_EQ(last.size(), 2);
    EXPECT_TRUE(last[0].startsWith("连接发信服务器失败，请检查网络及配置是否正确。\n登录被拒绝"))
        << last[0].toStdString();
    EXPECT_EQ(last[1], "所有邮件均未发送成功，请通过其他方式联系收件人。|发送失败");
    EXPECT_TRUE(server.commands().contains("RCPT p2@example.com"));
    EXPECT_FALSE(server.commands().join(' ').contains("evil"));
    EXPECT_FALSE(failed->isVisible());
    EXPECT_EQ(server.messages().size(), 3);
}

// A 再次发送 pass whose window was closed meanwhile still shows its failures there; 删除此项 on
// the last row, then 再次发送, says there is nothing left to send.
TEST_F(MailFrameTest, EveryPassReachesTheFailedWindow) {
    SmtpTestServer server({.tls = true, .refuse = {"p2@example.com"}});
    ASSERT_NE(server.port(), 0);
    chooseMail();
    ASSERT_TRUE(
        settings->setMailAccount({"陈明", "user@example.com", QString(),
                                  QString::number(server.port()), "127.0.0.1", server.caFile()}));
    control<QLineEdit>("邮件主题超级编辑框")->setText("通知");
    control<QPlainTextEdit>("邮件正文超级编辑框")->setPlainText("正文");
    frame->recipientList()->append({{"人1", "p1@example.com"}, {"人2", "p2@example.com"}});
    // No keyring and no password typed in this run: no pass starts, and the user is told.
    control<QPushButton>("发送邮件按钮")->click();
    EXPECT_FALSE(frame->isSending());
    EXPECT_TRUE(messages().last().contains("请点击“配置”重新填写"))
        << messages().last().toStdString();
    EXPECT_TRUE(server.commands().isEmpty());
    EXPECT_FALSE(frame->vault().write("user@example.com", "secret"));

    // An attachment deleted after it was added is named before anything is sent: 否 stops,
    // 是 sends without it.
    const QString gone = testfiles::homePath("已删除.txt");
    testfiles::writeAll(gone, "x");
    frame->attachmentList()->addFile(gone);
    ASSERT_TRUE(QFile::remove(gone));
    dialogs.questionAnswers.enqueue(false);
    control<QPushButton>("发送邮件按钮")->click();
    EXPECT_FALSE(frame->isSending());
    ASSERT_EQ(dialogs.shown.last().kind, "question");
    EXPECT_TRUE(dialogs.shown.last().text.contains(gone));
    EXPECT_TRUE(server.commands().isEmpty());
    dialogs.questionAnswers.enqueue(true);
    control<QPushButton>("发送邮件按钮")->click();
    ASSERT_TRUE(waitUntil([&] { return !frame->isSending(); }));
    ASSERT_EQ(server.messages().size(), 1);
    EXPECT_TRUE(server.messages()[0]["attachments"].toArray().isEmpty());
    frame->attachmentList()->removeAll();
    FailedMailWindow* failed = frame->failedWindow();
    ASSERT_TRUE(failed->isVisible());

    failed->findChild<QPushButton*>("再次发送按钮")->click();
    ASSERT_TRUE(frame->isSending());
    failed->reject(); // closed while the pass runs
    ASSERT_TRUE(waitUntil([&] { return !frame->isSending(); }));
    EXPECT_EQ(messages().last(), "所有邮件均未发送成功，请通过其他方式联系收件人。|发送失败");
    EXPECT_TRUE(failed->isVisible());
    EXPECT_EQ(failed->failed(), std::vector<mail::Recipient>({{"人2", "p2@example.com"}}));

    auto* list = failed->findChild<QTreeWidget*>("失败邮件超级列表框");
    const QPoint at = list->visualItemRect(list->topLevelItem(0)).center();
    QContextMenuEvent menuEvent(QContextMenuEvent::Mouse, at, list->viewport()->mapToGlobal(at));
    QApplication::sendEvent(list->viewport(), &menuEvent);
    failed->deleteMarkedRow();
    EXPECT_TRUE(failed->failed().empty());
    const qsizetype before = messages().size();
    failed->findChild<QPushButton*>("再次发送按钮")->click();
    EXPECT_FALSE(frame->isSending());
    ASSERT_EQ(messages().size(), before + 1);
    EXPECT_EQ(messages().last(), "列表中已没有收件人，没有可再次发送的邮件。|提示");
}

// Leaving during a pass: 否 goes on; 是 ends it after the current mail, the failed-mail window
// names everyone not sent, and the exit follows once that window is closed.
TEST_F(MailFrameTest, ExitDuringAPassAsksAndNamesTheUnsent) {
    SmtpTestServer server({.tls = true});
    ASSERT_NE(server.port(), 0);
    prepareTwelveRecipients(server);
    bool exitReady = false;
    QObject::connect(frame.get(), &MailFrame::exitReady, [&] { exitReady = true; });
    control<QPushButton>("发送邮件按钮")->click();
    ASSERT_TRUE(frame->isSending());
    dialogs.questionAnswers.enqueue(false);
    EXPECT_FALSE(frame->mayExit());
    EXPECT_EQ(dialogs.shown.last().text, "正在发送邮件，是否停止发送并退出？");
    EXPECT_TRUE(frame->isSending());
    dialogs.questionAnswers.enqueue(true);
    EXPECT_FALSE(frame->mayExit());
    ASSERT_TRUE(waitUntil([&] { return !frame->isSending(); }));
    FailedMailWindow* failed = frame->failedWindow();
    EXPECT_TRUE(failed->isVisible());
    const auto unsent = failed->failed();
    ASSERT_FALSE(unsent.empty());
    EXPECT_EQ(server.messages().size() + unsent.size(), 12u);
    EXPECT_EQ(unsent.back(), (mail::Recipient{"人12", "p12@example.com"})); // the last one
    EXPECT_FALSE(exitReady);
    failed->reject();
    EXPECT_TRUE(exitReady);
    EXPECT_TRUE(frame->mayExit());
}

} // namespace
