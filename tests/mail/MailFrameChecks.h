// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "mail/RecipientList.h"

#include <QAbstractItemView>
#include <QAction>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QMenu>
#include <QStringList>
#include <QTest>
#include <functional>
#include <gtest/gtest.h>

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

} // namespace mailchecks
