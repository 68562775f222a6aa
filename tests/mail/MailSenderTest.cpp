// SPDX-License-Identifier: GPL-3.0-or-later
#include "SmtpTestServer.h"

#include "mail/FailedMailWindow.h"
#include "mail/MailSender.h"

#include <QCoreApplication>
#include <QPushButton>
#include <QSignalSpy>
#include <QTreeWidget>

namespace {

using namespace mail;

// A pass on the worker thread: one at a time, its progress and its end arriving as signals;
// the failed recipient goes to the window, whose 删除此项 also drops it from the resend.
TEST(MailSender, PassOnAWorkerAndTheFailedWindow) {
    // The server turns p2 away, so of the three recipients one must come back as failed and two
    // must be stored.
    SmtpTestServer server({.tls = true, .refuse = {"p2@example.com"}});
    ASSERT_NE(server.port(), 0);
    PassSettings settings;
    settings.smtp.caFile = server.caFile();
    MailSender sender(settings);
    QStringList progress;
    // Passing sender as the context object makes the lambda run in the thread that owns sender,
    // whichever thread emits, so progress needs no lock.
    QObject::connect(&sender, &MailSender::progress, &sender,
                     [&](const QString& text, bool) { progress << text; });
    // The spy is connected before start, so a quick end of the pass can't slip by unseen.
    QSignalSpy finished(&sender, &MailSender::finished);

    PassInput in;
    in.account = {"陈明", "user@example.com", "secret", "127.0.0.1", server.port()};
    in.subject = "主题";
    in.body = "<自动替换为收件人>，您好！";
    in.recipients = {
        {"人1", "p1@example.com"}, {"人2", "p2@example.com"}, {"人3", "p3@example.com"}};
    ASSERT_TRUE(sender.start(in));
    EXPECT_FALSE(sender.start(in)); // one pass at a time
    ASSERT_TRUE(finished.wait(60000));
    const auto failed = finished.at(0).at(0).value<std::vector<Recipient>>();
    ASSERT_EQ(failed.size(), 1u);
    EXPECT_EQ(failed[0].address, "p2@example.com");
    // The refused recipient counts as handled: 3 here and 3/3 in the last progress text, while the
    // server holds 3 − 1 = 2 mails.
    EXPECT_EQ(finished.at(0).at(1).toInt(), 3);
    EXPECT_EQ(progress.last(), "发送完毕 3/3");
    EXPECT_EQ(server.messages().size(), 2);
    sender.wait();
    // Leaves as soon as the sender is idle; 100 rounds of at most 50 ms keep a stuck pass from
    // hanging the test for more than about five seconds.
    for (int i = 0; i < 100 && sender.isRunning(); ++i)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    EXPECT_FALSE(sender.isRunning());
    EXPECT_TRUE(sender.start(in)); // the next pass may start
    // Lets the second pass end while server and sender are still alive.
    ASSERT_TRUE(finished.wait(60000));

    FailedMailWindow window;
    window.showFailed({{"人2", "p2@example.com"}, {"人4", "p4@example.com"}});
    auto* list = window.findChild<QTreeWidget*>("失败邮件超级列表框");
    ASSERT_EQ(list->topLevelItemCount(), 2);
    // Emitting the signal by hand replaces a mouse click; it sets the √ that deleteMarkedRow looks
    // for.
    emit list->itemClicked(list->topLevelItem(0), 0);
    EXPECT_EQ(list->topLevelItem(0)->text(0), "√");
    window.deleteMarkedRow();
    ASSERT_EQ(list->topLevelItemCount(), 1);
    QSignalSpy resend(&window, &FailedMailWindow::resendRequested);
    window.findChild<QPushButton*>("再次发送按钮")->click();
    ASSERT_EQ(resend.size(), 1);
    const auto again = resend.at(0).at(0).value<std::vector<Recipient>>();
    ASSERT_EQ(again.size(), 1u);
    EXPECT_EQ(again[0].address, "p4@example.com");
}

} // namespace
