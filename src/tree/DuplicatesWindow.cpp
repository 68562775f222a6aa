// SPDX-License-Identifier: GPL-3.0-or-later
#include "tree/DuplicatesWindow.h"

#include "platform/Dialogs.h"
#include "store/ContactDatabase.h"
#include "store/FieldValue.h"
#include "store/RecordStore.h"
#include "ui/FailureMessage.h"
#include "ui/WaitCursor.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {

// A value as one line of a table cell: a picture by its size, long texts cut.
QString cellText(const QVariant& value) {
    // Pictures arrive as byte arrays and are answered here, before fieldValueText could turn their
    // bytes into text. An empty one gives an empty cell rather than a size of 0.
    if (value.typeId() == QMetaType::QByteArray) {
        const qsizetype size = value.toByteArray().size();
        return size == 0 ? QString() : QStringLiteral("图片（%1 字节）").arg(size);
    }
    QString text = fieldValueText(value);
    // Line ends go before the length is measured, so "a\r\nb" becomes "a b" and the limit counts
    // what the cell shows. 80 characters stay whole; 81 become the first 80 and the ellipsis.
    text.replace(u'\n', u' ');
    text.remove(u'\r');
    return text.size() > 80 ? text.left(80) + QStringLiteral("…") : text;
}

QString mergeNote() {
    return QStringLiteral(
        "合并后保留一个项目编号，各人在树中的位置不变；交往计划、历史计划、相关资料、"
        "商品和订单合并保留（不重复），星级取最高。其余不同的字段逐项选择采用谁的。");
}

// Persons of one group often share a name, so the number is what tells them apart in the box and
// in the column headers.
QString personTitle(const QString& name, int number) {
    return QStringLiteral("%1（编号 %2）").arg(name).arg(number);
}

} // namespace

// Builds an empty window: no search runs until findGroups() is called. Closing deletes the object
// (WA_DeleteOnClose), so it has to live on the heap, and a pointer kept to it is invalid
// afterwards.
DuplicatesWindow::DuplicatesWindow(ContactDatabase& database, QWidget* parent)
    : QDialog(parent), database_(database) {
    setObjectName(QStringLiteral("查找重复人员"));
    setWindowTitle(QStringLiteral("查找重复人员"));
    setAttribute(Qt::WA_DeleteOnClose);
    resize(900, 560);

    groupList_ = new QListWidget(this);
    groupList_->setObjectName(QStringLiteral("重复组列表框"));
    keptBox_ = new QComboBox(this);
    keptBox_->setObjectName(QStringLiteral("保留人员组合框"));
    fieldTable_ = new QTableWidget(this);
    fieldTable_->setObjectName(QStringLiteral("重复字段表格"));
    fieldTable_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    fieldTable_->verticalHeader()->hide();
    note_ = new QLabel(mergeNote(), this);
    note_->setWordWrap(true);
    mergeButton_ = new QPushButton(QStringLiteral("合并"), this);
    mergeButton_->setObjectName(QStringLiteral("合并按钮"));
    auto* close = new QPushButton(QStringLiteral("关闭"), this);
    close->setObjectName(QStringLiteral("关闭按钮"));

    auto* right = new QVBoxLayout;
    auto* keptRow = new QHBoxLayout;
    keptRow->addWidget(new QLabel(QStringLiteral("保留的项目编号："), this));
    keptRow->addWidget(keptBox_, 1);
    right->addLayout(keptRow);
    right->addWidget(fieldTable_, 1);
    right->addWidget(note_);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(mergeButton_);
    buttons->addWidget(close);
    right->addLayout(buttons);
    auto* left = new QVBoxLayout;
    left->addWidget(new QLabel(QStringLiteral("可能重复的人员："), this));
    left->addWidget(groupList_, 1);
    auto* layout = new QHBoxLayout(this);
    layout->addLayout(left, 1);
    layout->addLayout(right, 3);

    // Fires for changes made by code too, so setCurrentRow in findGroups and mergeShown is enough
    // to load a group.
    connect(groupList_, &QListWidget::currentRowChanged, this, &DuplicatesWindow::showGroup);
    // activated fires only when the user picks an entry. Refilling the box in showGroup therefore
    // builds no proposal by itself, and showGroup calls proposeKeeping directly.
    connect(keptBox_, &QComboBox::activated, this, &DuplicatesWindow::proposeKeeping);
    connect(mergeButton_, &QPushButton::clicked, this, &DuplicatesWindow::mergeShown);
    connect(close, &QPushButton::clicked, this, &QDialog::close);
}

void DuplicatesWindow::findGroups() {
    WaitCursor wait;
    // Replaced before the list is touched: showGroup reacts to row changes and uses the row as an
    // index into groups_, so list row g must stand for groups_[g].
    groups_ = duplicates::findGroups(duplicates::readPersons(database_.contacts()));
    groupList_->clear();
    for (std::size_t g = 0; g < groups_.size(); ++g) {
        QStringList names;
        for (const duplicates::Person& p : groups_[g].persons)
            names << p.itemName;
        // Names and reasons are filled in by one arg call, so a "%3" inside a name is not taken
        // for the place of the reasons.
        groupList_->addItem(
            QStringLiteral("%1. %2（%3）")
                .arg(g + 1)
                .arg(names.join(QStringLiteral("、")), duplicates::reasonText(groups_[g].reasons)));
    }
    if (groups_.empty()) {
        // An empty list has no row to select, so the kept box, the proposal and the table are
        // cleared by a direct call.
        showGroup(-1);
        note_->setText(QStringLiteral("没有找到可能重复的人员。"));
    } else {
        note_->setText(mergeNote());
        groupList_->setCurrentRow(0);
    }
}

// Drops the old proposal before anything else. For a row outside the groups, -1 included,
// fillTable then empties the table and disables the merge button, so nothing of the former group
// can still be merged.
void DuplicatesWindow::showGroup(int row) {
    keptBox_->clear();
    proposal_.reset();
    if (row < 0 || row >= static_cast<int>(groups_.size())) {
        fillTable();
        return;
    }
    for (const duplicates::Person& p : groups_[static_cast<std::size_t>(row)].persons)
        keptBox_->addItem(personTitle(p.itemName, p.number), p.number);
    keptBox_->setCurrentIndex(0);
    proposeKeeping(0);
}

// Rebuilds the proposal with the person at `keptRow` first, because the first number is the one
// the merge keeps. Persons 4, 9, 12 with keptRow 1 give 9, 4, 12. Choices made by hand for the
// former proposal are lost, since the columns and their indexes change with the order.
void DuplicatesWindow::proposeKeeping(int keptRow) {
    const int row = groupList_->currentRow();
    if (row < 0 || row >= static_cast<int>(groups_.size()))
        return;
    const auto& persons = groups_[static_cast<std::size_t>(row)].persons;
    std::vector<int> numbers;
    numbers.push_back(persons.at(static_cast<std::size_t>(keptRow)).number);
    for (const duplicates::Person& p : persons)
        if (p.number != numbers.front())
            numbers.push_back(p.number);
    // Empty when one of the numbers is no longer a person; fillTable then shows no table and
    // blocks the merge.
    proposal_ = personmerge::propose(database_, numbers);
    fillTable();
}

// Lays proposal_ out as one row per differing field: the field name, one column per person in the
// order of proposal_->numbers, and the box that picks a value. Two persons give four columns, with
// the box in column 3. When no field differs only the headers remain, and the merge is still
// offered.
void DuplicatesWindow::fillTable() {
    fieldTable_->clear();
    mergeButton_->setEnabled(proposal_.has_value());
    if (!proposal_) {
        fieldTable_->setRowCount(0);
        fieldTable_->setColumnCount(0);
        return;
    }
    const int persons = static_cast<int>(proposal_->numbers.size());
    fieldTable_->setColumnCount(persons + 2);
    fieldTable_->setRowCount(static_cast<int>(proposal_->choices.size()));
    QStringList headers{QStringLiteral("字段")};
    for (int k = 0; k < persons; ++k)
        headers << personTitle(proposal_->names.value(k),
                               proposal_->numbers[static_cast<std::size_t>(k)]);
    headers << QStringLiteral("采用");
    fieldTable_->setHorizontalHeaderLabels(headers);
    for (int r = 0; r < fieldTable_->rowCount(); ++r) {
        const personmerge::FieldChoice& choice = proposal_->choices[static_cast<std::size_t>(r)];
        fieldTable_->setItem(r, 0, new QTableWidgetItem(choice.field));
        for (int k = 0; k < persons; ++k)
            fieldTable_->setItem(
                r, k + 1,
                new QTableWidgetItem(cellText(choice.values[static_cast<std::size_t>(k)])));
        auto* pick = new QComboBox(fieldTable_);
        pick->setObjectName(QStringLiteral("采用组合框_") + choice.field);
        // By number: two persons of one group often have the same name.
        for (int k = 0; k < persons; ++k)
            pick->addItem(
                QStringLiteral("编号 %1").arg(proposal_->numbers[static_cast<std::size_t>(k)]));
        pick->setSizeAdjustPolicy(QComboBox::AdjustToContents);
        pick->setCurrentIndex(static_cast<int>(choice.chosen));
        // Bolds the value being taken in row r. The lambda holds copies of r and persons because
        // the connection below keeps using it after this function has returned.
        auto mark = [this, r, persons](int chosen) {
            for (int k = 0; k < persons; ++k) {
                QFont font = fieldTable_->item(r, k + 1)->font();
                font.setBold(k == chosen);
                fieldTable_->item(r, k + 1)->setFont(font);
            }
        };
        // The box got its index before the signal was connected, so the first marking has to be
        // done by hand.
        mark(pick->currentIndex());
        connect(pick, &QComboBox::currentIndexChanged, this, [this, r, mark](int chosen) {
            // The choice is written straight into proposal_, which mergeShown hands to the merge;
            // the boxes are not read again. The test covers a box left without an entry (-1) and a
            // proposal that has been reset.
            if (proposal_ && chosen >= 0)
                proposal_->choices[static_cast<std::size_t>(r)].chosen =
                    static_cast<std::size_t>(chosen);
            mark(chosen);
        });
        fieldTable_->setCellWidget(r, persons + 1, pick);
    }
    fieldTable_->resizeColumnsToContents();
}

void DuplicatesWindow::mergeShown() {
    // The check set by setBeforeMerge runs only when there is something to merge, and its absence
    // counts as consent. It comes before stillCurrent, so an edit it writes to one of these
    // persons is noticed there.
    if (!proposal_ || (beforeMerge_ && !beforeMerge_()))
        return;
    // The window stays open beside the tree: a person may have been edited or deleted since.
    if (!personmerge::stillCurrent(database_, *proposal_)) {
        dialogs().showMessage(
            QStringLiteral("这一组人员的资料已有改动，已重新查找，请核对后再合并。"),
            infoCaption());
        // Remembered first, because findGroups selects row 0. The row is only a position: after
        // the new search it may show a different group, and the user has to start the merge again.
        const int row = groupList_->currentRow();
        findGroups();
        if (row >= 0 && row < groupList_->count())
            groupList_->setCurrentRow(row);
        return;
    }
    if (!dialogs().askQuestion(QStringLiteral("确定把这 %1 个人员合并为一人（保留编号 %2）？")
                                   .arg(proposal_->numbers.size())
                                   .arg(proposal_->numbers.front()),
                               questionCaption(), Dialogs::Buttons::YesNo))
        return;
    // Copied now, since findGroups below replaces proposal_ before this function ends.
    const int kept = proposal_->numbers.front();
    bool done = false;
    {
        // The inner block ends the wait cursor before a failure is reported.
        WaitCursor wait;
        done = personmerge::merge(database_, *proposal_);
    }
    if (!done) {
        reportFailedChange(QStringLiteral("合并"));
        return;
    }
    emit merged(kept);
    const int row = groupList_->currentRow();
    findGroups();
    // The merged group has normally left the list, so the same row now shows the one after it. If
    // the last of three was merged, row 2 is limited to 1. With no groups left, findGroups has
    // already emptied the window.
    if (!groups_.empty())
        groupList_->setCurrentRow(std::min(row, static_cast<int>(groups_.size()) - 1));
}
