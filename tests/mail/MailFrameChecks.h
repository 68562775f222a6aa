// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "mail/MailFrame.h"
#include "mail/RecipientList.h"
#include "store/SettingsStore.h"

#include <QAbstractItemView>
#include <QAction>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QStringList>
#include <QTest>
#include <functional>
#include <gtest/gtest.h>
#include <vector>

// What the mail frame's tests read and do on its lists, whether the frame stands alone or sits
// in the main window.
namespace mailchecks {

// The recipients as "mark|name|address", one a row.
inline QStringList recipientRows(const RecipientList* list) {
    QStringList rows;
    for (int i = 0; i < list->topLevelItemCount(); ++i)
        rows << list->topLevelItem(i)->text(0) + "|" + list->topLevelItem(i)->text(1) + "|" +
                    list->topLevelItem(i)->text(2);
    return rows;
}

// A menu's item by its text; a missing one fails the test.
inline QAction* menuItem(QMenu* menu, const QString& text) {
    for (QAction* a : menu->actions())
        if (a->text() == text)
            return a;
    ADD_FAILURE() << text.toStdString();
    return nullptr;
}

// A click on a row, or with no row beside the rows at the bottom of the list.
inline void click(QAbstractItemView* list, const QModelIndex& index, Qt::MouseButton button) {
    const QPoint at = index.isValid() ? list->visualRect(index).center()
                                      : QPoint(5, list->viewport()->height() - 5);
    QTest::mouseClick(list->viewport(), button, {}, at);
}

inline bool waitUntil(const std::function<bool()>& done) {
    QElapsedTimer timer;
    timer.start();
    while (!done() && timer.elapsed() < 60000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    return done();
}

// The frame given the account of the test server at `port`, a message and twelve recipients,
// ready to send.
inline void prepareTwelveRecipients(MailFrame& frame, SettingsStore& settings, const QString& port,
                                    const QString& caFile) {
    ASSERT_TRUE(settings.setMailAccount(
        {"陈明", "user@example.com", QString(), port, "127.0.0.1", caFile}));
    EXPECT_FALSE(frame.vault().write("user@example.com", "secret"));
    auto* subject = frame.findChild<QLineEdit*>(QStringLiteral("邮件主题超级编辑框"));
    auto* body = frame.findChild<QPlainTextEdit*>(QStringLiteral("邮件正文超级编辑框"));
    ASSERT_TRUE(subject && body);
    subject->setText("通知");
    body->setPlainText("正文");
    std::vector<mail::Recipient> all;
    for (int i = 1; i <= 12; ++i)
        all.push_back({QStringLiteral("人%1").arg(i), QStringLiteral("p%1@example.com").arg(i)});
    frame.recipientList()->append(all);
}

} // namespace mailchecks
