// SPDX-License-Identifier: GPL-3.0-or-later
#include "reminders/PlanPanel.h"

#include "platform/Clock.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScopedValueRollback>
#include <QTreeWidget>
#include <QVBoxLayout>

using plans::PlanEntry;

// Shows one plan list with the fields of its selected entry and turns clicks into signals. It
// changes no stored list itself: the buttons only emit requests, and a receiver can read the input
// through fields and show the result through showList. Positions passed in and out are 1-based, 0
// meaning none. Two flags steer it: filling_ silences the row handler while code refills the list,
// and editing_ goes with the enabled buttons and lets a double-click empty a field. Editing is off
// at the start.
PlanPanel::PlanPanel(const QString& prefix, const QString& subjectCaption, QWidget* parent)
    : QWidget(parent) {
    list_ = new QTreeWidget(this);
    list_->setObjectName(prefix + QStringLiteral("超级列表框"));
    list_->setRootIsDecorated(false);
    list_->setHeaderLabels({QString(), subjectCaption, QStringLiteral("设定时间"),
                            QStringLiteral("提前提醒"), QStringLiteral("延误提醒"),
                            QStringLiteral("完成状况")});
    const int widths[] = {24, 200, 110, 70, 70, 80};
    for (int i = 0; i < 6; ++i)
        list_->setColumnWidth(i, widths[i]);

    // The prefix keeps the object names of differently prefixed panels apart; installing the
    // filter is what brings double-clicks to eventFilter.
    auto line = [&](const char16_t* name) {
        auto* edit = new QLineEdit(this);
        edit->setObjectName(prefix + QString::fromUtf16(name));
        edit->installEventFilter(this);
        return edit;
    };
    subject_ = line(u"主题编辑框");
    content_ = line(u"内容编辑框");
    strategy_ = line(u"策略编辑框");
    advance_ = line(u"提前编辑框");
    delay_ = line(u"延误编辑框");
    anniversary_ = new QCheckBox(QStringLiteral("纪念日"), this);
    anniversary_->setObjectName(prefix + QStringLiteral("纪念日选择框"));
    date_ = new QDateTimeEdit(this);
    date_->setObjectName(prefix + QStringLiteral("日期框"));
    date_->setCalendarPopup(true);
    date_->setDisplayFormat(QStringLiteral("yyyy年M月d日"));
    status_ = new QComboBox(this);
    status_->setObjectName(prefix + QStringLiteral("完成组合框"));
    // Item index and stored status code are the same number, by the order of statusChoices.
    status_->addItems(plans::statusChoices());
    current_ = new QRadioButton(QStringLiteral("当前计划"), this);
    current_->setObjectName(QStringLiteral("当前") + prefix + QStringLiteral("单选框"));
    history_ = new QRadioButton(QStringLiteral("历史计划"), this);
    history_->setObjectName(QStringLiteral("历史") + prefix + QStringLiteral("单选框"));
    // Checked before toggled is connected below, so building the panel emits no listChosen.
    current_->setChecked(true);

    auto button = [&](const char16_t* name, const QString& text, void (PlanPanel::*signal)()) {
        auto* b = new QPushButton(text, this);
        b->setObjectName(prefix + QString::fromUtf16(name));
        connect(b, &QPushButton::clicked, this, signal);
        // buttons_ sets the order in the row of controls and is what setEditing switches.
        buttons_ << b;
        return b;
    };
    button(u"新增按钮", QStringLiteral("新增"), &PlanPanel::addRequested);
    button(u"修改按钮", QStringLiteral("修改"), &PlanPanel::modifyRequested);
    button(u"删除按钮", QStringLiteral("删除"), &PlanPanel::removeRequested);
    convert_ = button(u"转换按钮", QStringLiteral("转为历史"), &PlanPanel::convertRequested);

    auto* grid = new QGridLayout;
    const std::pair<QString, QWidget*> rows[] = {{subjectCaption, subject_},
                                                 {QStringLiteral("主要内容"), content_},
                                                 {QStringLiteral("策略方法"), strategy_}};
    int r = 0;
    for (const auto& [caption, widget] : rows) {
        grid->addWidget(new QLabel(caption, this), r, 0);
        grid->addWidget(widget, r++, 1, 1, 7);
    }
    grid->addWidget(new QLabel(QStringLiteral("设定时间"), this), r, 0);
    grid->addWidget(date_, r, 1);
    grid->addWidget(new QLabel(QStringLiteral("提前提醒(天)"), this), r, 2);
    grid->addWidget(advance_, r, 3);
    grid->addWidget(new QLabel(QStringLiteral("延误提醒(天)"), this), r, 4);
    grid->addWidget(delay_, r, 5);
    grid->addWidget(new QLabel(QStringLiteral("完成状况"), this), r, 6);
    grid->addWidget(status_, r, 7);
    advance_->setMaximumWidth(60);
    delay_->setMaximumWidth(60);

    auto* controls = new QHBoxLayout;
    controls->addWidget(current_);
    controls->addWidget(history_);
    controls->addWidget(anniversary_);
    controls->addStretch();
    for (QPushButton* b : buttons_)
        controls->addWidget(b);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(list_, 1);
    layout->addLayout(grid);
    layout->addLayout(controls);

    // Radio buttons with one parent exclude each other, so current_ alone reports both directions:
    // checked for the current list, unchecked for the history.
    connect(current_, &QRadioButton::toggled, this, [this](bool checked) {
        convert_->setText(checked ? QStringLiteral("转为历史") : QStringLiteral("转为当前"));
        emit listChosen(!checked);
    });
    connect(list_, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem* item) {
        if (filling_)
            return;
        // No current item gives row -1, so 0 is emitted and the marks stay as they are.
        const int row = item ? list_->indexOfTopLevelItem(item) : -1;
        if (row >= 0)
            markRow(row);
        emit rowChosen(row + 1);
    });
    setEditing(false);
}

bool PlanPanel::eventFilter(QObject* watched, QEvent* event) {
    // While editing, a double-click empties a field.
    if (event->type() == QEvent::MouseButtonDblClick && editing_)
        if (auto* edit = qobject_cast<QLineEdit*>(watched)) {
            edit->clear();
            // Consumed here, so the field does not go on to select a word.
            return true;
        }
    return QWidget::eventFilter(watched, event);
}

void PlanPanel::setEditing(bool editing) {
    editing_ = editing;
    for (QPushButton* b : buttons_)
        b->setEnabled(editing);
}

void PlanPanel::clearFields() {
    for (QLineEdit* edit : {subject_, content_, strategy_, advance_, delay_})
        edit->clear();
    anniversary_->setChecked(false);
    // The date box cannot be left empty, so it goes back to today, taken from Clock.
    date_->setDateTime(QDateTime(Clock::today(), QTime::currentTime()));
    status_->setCurrentIndex(-1);
}

void PlanPanel::showFields(const PlanEntry& entry) {
    const plans::PlanFields f = plans::fieldsOf(entry);
    subject_->setText(f.subject);
    content_->setText(f.content);
    strategy_->setText(f.strategy);
    if (f.date.isValid())
        date_->setDate(f.date);
    anniversary_->setChecked(f.anniversary);
    advance_->setText(f.advance);
    delay_->setText(f.delay);
    status_->setCurrentIndex(f.status);
}

void PlanPanel::markRow(int row) {
    for (int i = 0; i < list_->topLevelItemCount(); ++i)
        list_->topLevelItem(i)->setText(0, i == row ? QStringLiteral("√") : QString());
}

void PlanPanel::showList(const QList<PlanEntry>& entries, int selection) {
    // clear and setCurrentItem can both fire the row handler, which would report a choice nobody
    // made. The former value returns on either way out, so a call made during reset leaves reset's
    // guard in place.
    const QScopedValueRollback<bool> filling(filling_, true);
    list_->clear();
    if (selection < 1 || entries.isEmpty()) {
        clearFields();
        return;
    }
    for (const PlanEntry& entry : entries) {
        const plans::Body body = plans::bodyOf(entry);
        auto* item = new QTreeWidgetItem(list_);
        // An entry of the old layout has no subject of its own and gets a substitute title; a
        // newer one with an empty subject stays blank.
        item->setText(1, body.old ? QStringLiteral("无标题") : body.subject);
        item->setText(2, entry.dateText());
        item->setText(3, entry.advance());
        item->setText(4, entry.delay());
        item->setText(5, plans::statusText(entry.status()));
    }
    // A selection past the end falls on the last entry: 5 of 3 gives row 2. With the handler
    // silenced, mark and fields have to be set here.
    const int row = std::min(selection, static_cast<int>(entries.size())) - 1;
    markRow(row);
    list_->setCurrentItem(list_->topLevelItem(row));
    showFields(entries[row]);
}

// Texts come back as typed; buildEntry is what masks the list marks. The status is -1 while
// nothing is chosen.
plans::PlanFields PlanPanel::fields() const {
    plans::PlanFields f;
    f.date = date_->date();
    f.subject = subject_->text();
    f.content = content_->text();
    f.strategy = strategy_->text();
    f.advance = advance_->text();
    f.delay = delay_->text();
    f.anniversary = anniversary_->isChecked();
    f.status = status_->currentIndex();
    return f;
}

bool PlanPanel::showingHistory() const {
    return history_->isChecked();
}

void PlanPanel::reset() {
    const QScopedValueRollback<bool> filling(filling_, true);
    // The guard covers the list's handler only: if the history was shown, this still emits
    // listChosen(false). The clearing comes after it, so what a directly connected receiver fills
    // in is emptied again.
    current_->setChecked(true);
    list_->clear();
    clearFields();
}
