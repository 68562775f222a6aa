// SPDX-License-Identifier: GPL-3.0-or-later
#include "reminders/ReminderWindow.h"

#include "tree/StarLevelWidget.h"
#include "ui/AppIcons.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QTabWidget>
#include <QTextEdit>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

// Builds a window with three lists on tabs and fills them from the result of one scan. The
// constructor makes the widgets and connects them; showReminders() then copies the plan entries,
// fills the lists and hides the tabs that have nothing to show. Row i of a plan list stands for
// entry i of its vector, and the selection handler relies on this to find the details text. The
// last column of each list holds the mark, and column 0 carries the person's number that a
// double-click sends out.
constexpr int markColumnWidth = 24;
const QString mark = QStringLiteral("√");

QTreeWidget* reminderList(const QString& name, const QStringList& columns, QWidget* parent) {
    auto* list = new QTreeWidget(parent);
    list->setObjectName(name);
    list->setRootIsDecorated(false);
    list->setUniformRowHeights(true);
    list->setAllColumnsShowFocus(true);
    list->setHeaderLabels(columns);
    QHeaderView* header = list->header();
    header->setStretchLastSection(false);
    header->setSectionsMovable(false);
    // The mark column is always the last: with the five headings of a plan list it is column 4.
    // moveMark() finds it by the same rule, so further columns belong before it.
    const int last = static_cast<int>(columns.size()) - 1;
    header->setSectionResizeMode(last, QHeaderView::Fixed);
    header->resizeSection(last, markColumnWidth);
    return list;
}

int selectedRow(QTreeWidget* list) {
    const QList<QTreeWidgetItem*> selected = list->selectedItems();
    // -1 means that no row is selected; callers test for it or pass it on to moveMark().
    return selected.isEmpty() ? -1 : list->indexOfTopLevelItem(selected.front());
}

void moveMark(QTreeWidget* list, int row) {
    const int markColumn = list->columnCount() - 1;
    // Writes each row, so the old mark goes without anyone remembering where it was. Row -1
    // matches nothing and clears them all.
    for (int i = 0; i < list->topLevelItemCount(); ++i)
        list->topLevelItem(i)->setText(markColumn, i == row ? mark : QString());
}

QTreeWidgetItem* personItem(QTreeWidget* list, const QString& name, int gender, int itemNumber) {
    // Made with the list as parent, the item is appended as its last row and owned by it. Items
    // must therefore be created in the order of the entries.
    auto* item = new QTreeWidgetItem(list);
    item->setText(0, name);
    item->setIcon(0, appicons::genderIcon(gender));
    item->setData(0, Qt::UserRole, itemNumber);
    return item;
}

} // namespace

ReminderWindow::ReminderWindow(QWidget* parent) : QWidget(parent, Qt::Window) {
    setObjectName(QStringLiteral("提醒窗口"));
    setWindowTitle(QStringLiteral("提醒"));
    // Closing destroys the window, so a pointer kept to it is no longer valid afterwards.
    setAttribute(Qt::WA_DeleteOnClose);
    resize(598, 340);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(8, 6, 8, 8);
    column->setSpacing(2);
    auto* top = new QHBoxLayout;
    top->addStretch(1);
    autoRemindOff_ = new QCheckBox(QStringLiteral("不再自动提醒"), this);
    autoRemindOff_->setObjectName(QStringLiteral("提醒选择框"));
    top->addWidget(autoRemindOff_);
    column->addLayout(top);
    tabs_ = new QTabWidget(this);
    tabs_->setObjectName(QStringLiteral("提醒高级选择夹"));
    column->addWidget(tabs_, 1);

    // addPlanTab() sets the details pointer through its reference parameter. It has to run before
    // connectList() below, which captures that pointer by value.
    persons_ = addPlanTab(QStringLiteral("交往提醒超级列表框"), QStringLiteral("交往超级编辑框"),
                          QStringLiteral(" 交往提醒 "), personDetails_);
    affairs_ = addPlanTab(QStringLiteral("事务提醒超级列表框"), QStringLiteral("事务超级编辑框"),
                          QStringLiteral(" 事务提醒 "), affairDetails_);
    // Added last, this page is tab 2. showReminders() hides tabs by these positions, so the order
    // of adding matters.
    auto* birthdayPage = new QWidget(tabs_);
    auto* birthdayColumn = new QVBoxLayout(birthdayPage);
    birthdayColumn->setContentsMargins(4, 4, 4, 4);
    birthdays_ = reminderList(
        QStringLiteral("生日提醒超级列表框"),
        {QStringLiteral("姓名"), QStringLiteral("星级"), QStringLiteral("生日提示"), QString()},
        birthdayPage);
    birthdays_->setColumnWidth(0, 160);
    birthdays_->setColumnWidth(1, 80);
    birthdays_->setColumnWidth(2, 280);
    birthdayColumn->addWidget(birthdays_);
    tabs_->addTab(birthdayPage, QStringLiteral(" 生日提醒 "));

    connectList(persons_, personDetails_, false);
    connectList(affairs_, affairDetails_, true);
    // Selected, not merely current: the focus alone puts no mark.
    connect(birthdays_, &QTreeWidget::itemSelectionChanged, this,
            [this] { moveMark(birthdays_, selectedRow(birthdays_)); });
    for (QTreeWidget* list : {persons_, affairs_, birthdays_})
        connect(list, &QTreeWidget::itemDoubleClicked, this, [this, list] {
            if (const int row = selectedRow(list); row >= 0)
                emit personRequested(list->topLevelItem(row)->data(0, Qt::UserRole).toInt());
        });
    // clicked comes from the user's click and not from setChecked(), so code can preset the box
    // without sending the signal.
    connect(autoRemindOff_, &QCheckBox::clicked, this, &ReminderWindow::autoRemindOffClicked);
}

QTreeWidget* ReminderWindow::addPlanTab(const QString& listName, const QString& detailName,
                                        const QString& caption, QTextEdit*& details) {
    auto* page = new QWidget(tabs_);
    auto* column = new QVBoxLayout(page);
    column->setContentsMargins(4, 4, 4, 4);
    column->setSpacing(3);
    QTreeWidget* list =
        reminderList(listName,
                     {QStringLiteral("姓名"), QStringLiteral("主题"), QStringLiteral("提醒类型"),
                      QStringLiteral("设定日期"), QString()},
                     page);
    list->setColumnWidth(0, 120);
    list->setColumnWidth(1, 190);
    list->setColumnWidth(2, 90);
    list->setColumnWidth(3, 120);
    column->addWidget(list, 3);
    column->addWidget(new QLabel(QStringLiteral("详细："), page));
    details = new QTextEdit(page);
    details->setObjectName(detailName);
    details->setReadOnly(true);
    details->setFont(QFont(QStringLiteral("宋体"), 12));
    column->addWidget(details, 2);
    tabs_->addTab(page, caption);
    return list;
}

void ReminderWindow::connectList(QTreeWidget* list, QTextEdit* details, bool affair) {
    connect(list, &QTreeWidget::itemSelectionChanged, this, [this, list, details, affair] {
        const int row = selectedRow(list);
        // A reference to the member, taken at each change of selection, so the handler reads the
        // entries of the latest fill.
        const auto& entries = affair ? affairEntries_ : personEntries_;
        // With nothing selected the mark and the details stay as they were, and a row without an
        // entry is never looked up.
        if (row < 0 || row >= static_cast<int>(entries.size()))
            return;
        moveMark(list, row);
        details->setPlainText(reminders::detailsText(entries[row].plan, affair));
    });
}

void ReminderWindow::showReminders(const reminders::TodayReminders& found) {
    // The entries are copied because the details are built later, when the user selects a row and
    // the scan result may be gone.
    personEntries_ = found.persons;
    affairEntries_ = found.affairs;
    fillPlans(persons_, personDetails_, personEntries_, false);
    fillPlans(affairs_, affairDetails_, affairEntries_, true);
    fillBirthdays(found.birthdays);
    tabs_->setTabVisible(0, !found.persons.empty());
    tabs_->setTabVisible(1, !found.affairs.empty());
    tabs_->setTabVisible(2, !found.birthdays.empty());
}

void ReminderWindow::fillPlans(QTreeWidget* list, QTextEdit* details,
                               const std::vector<reminders::ReminderEntry>& entries, bool affair) {
    // Clearing and selecting would otherwise run the selection handler in the middle of the fill.
    // While the signals are blocked it does not run at all, which is why the first row's mark and
    // details are set by hand at the end.
    QSignalBlocker quiet(list);
    list->clear();
    details->clear();
    for (const reminders::ReminderEntry& entry : entries) {
        QTreeWidgetItem* item = personItem(list, entry.name, entry.gender, entry.itemNumber);
        item->setText(1, reminders::subjectColumnText(entry.plan));
        item->setText(2, entry.kind);
        item->setText(3, entry.plan.dateText());
    }
    // There is no first row to select, and entries.front() must not be called on an empty vector.
    if (entries.empty())
        return;
    list->setCurrentItem(list->topLevelItem(0));
    moveMark(list, 0);
    details->setPlainText(reminders::detailsText(entries.front().plan, affair));
}

void ReminderWindow::fillBirthdays(const std::vector<reminders::BirthdayEntry>& entries) {
    // No row is selected after the fill, so this list shows no mark until the user picks one.
    QSignalBlocker quiet(birthdays_);
    birthdays_->clear();
    for (const reminders::BirthdayEntry& entry : entries) {
        QTreeWidgetItem* item = personItem(birthdays_, entry.name, entry.gender, entry.itemNumber);
        // The level is given as text next to a single star icon: three stars read ×3.
        item->setText(1, QStringLiteral("×") + QString::number(entry.stars));
        item->setIcon(1, starIcon(1));
        item->setText(2, entry.text);
    }
}
