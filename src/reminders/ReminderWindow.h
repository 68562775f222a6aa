// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "reminders/ReminderScanner.h"

#include <QWidget>

class QCheckBox;
class QTabWidget;
class QTextEdit;
class QTreeWidget;
class QTreeWidgetItem;

// The window "提醒": today's reminders of the persons' plans, of the user's own plans and of
// coming birthdays, one tab each (a tab without reminders is hidden). It shows what it is
// given once; a later look is a new window with a new scan.
class ReminderWindow : public QWidget {
    Q_OBJECT
public:
    explicit ReminderWindow(QWidget* parent = nullptr);

    void showReminders(const reminders::TodayReminders& found);
    QCheckBox* autoRemindOffBox() const { return autoRemindOff_; }

signals:
    // "不再自动提醒" clicked: true when reminding after an open is now off.
    void autoRemindOffClicked(bool off);
    // A reminder was double-clicked: the person with this 项目编号.
    void personRequested(int itemNumber);

private:
    QTreeWidget* addPlanTab(const QString& listName, const QString& detailName,
                            const QString& caption, QTextEdit*& details);
    void fillPlans(QTreeWidget* list, QTextEdit* details,
                   const std::vector<reminders::ReminderEntry>& entries, bool affair);
    void fillBirthdays(const std::vector<reminders::BirthdayEntry>& entries);
    void connectList(QTreeWidget* list, QTextEdit* details, bool affair);

    QCheckBox* autoRemindOff_;
    QTabWidget* tabs_;
    QTreeWidget* persons_;
    QTextEdit* personDetails_ = nullptr;
    QTreeWidget* affairs_;
    QTextEdit* affairDetails_ = nullptr;
    QTreeWidget* birthdays_;
    std::vector<reminders::ReminderEntry> personEntries_;
    std::vector<reminders::ReminderEntry> affairEntries_;
};
