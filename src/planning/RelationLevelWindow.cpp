// SPDX-License-Identifier: GPL-3.0-or-later
#include "planning/RelationLevelWindow.h"

#include "platform/Dialogs.h"
#include "store/ContactDatabase.h"
#include "store/ContactSchema.h"
#include "tree/StarLevelWidget.h"
#include "ui/AppIcons.h"
#include "ui/FailureMessage.h"
#include "ui/ShownPerson.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

// Lists the persons with their energy, benefit and advice, and sets the star level of the marked
// one. fill reads the rows once into rows_ and adds the list items in the same order, so an item's
// index is also its index in rows_. mark ticks one row, shows its ratings and keeps its number in
// marked_ for the look-up. setLevel finds the row by its tick, writes the level to the store and
// only then updates the list, rows_ and the person shown in the main window.
enum Column { Name, Energy, Benefit, Level, Advice, Mark, Changed };

} // namespace

RelationLevelWindow::RelationLevelWindow(ContactDatabase& database, ShownPerson& shown,
                                         int direction, QWidget* parent)
    : QDialog(parent), database_(database), shown_(shown), direction_(direction) {
    setObjectName(QStringLiteral("RelationLevelWindow"));
    // Closing deletes the window, so whoever keeps a pointer to it needs one that notices, such as
    // a QPointer.
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(relationlevels::windowTitle(direction));
    setModal(false);
    resize(700, 496);

    list_ = new QTreeWidget(this);
    list_->setObjectName(QStringLiteral("交往设置超级列表框"));
    list_->setRootIsDecorated(false);
    list_->setHeaderLabels({QStringLiteral("姓名"), QStringLiteral("此人能量"),
                            QStringLiteral("目前受益"), QStringLiteral("目前交往级别"),
                            QStringLiteral("交往建议"), QString(), QString()});
    // One width for each entry of Column; the last two columns, without a caption, hold the tick
    // and the note that a level was changed.
    const int widths[] = {110, 100, 80, 100, 170, 28, 44};
    for (int i = 0; i < 7; ++i)
        list_->setColumnWidth(i, widths[i]);

    auto* ratings = new QGroupBox(QStringLiteral("评估此人"), this);
    auto* grid = new QGridLayout(ratings);
    static const char16_t* const names[] = {u"职权", u"商业", u"技术", u"人际", u"诚信",
                                            u"助人", u"债务", u"违法", u"关系"};
    static const char16_t* const captions[] = {u"职权级别", u"商业收入", u"技术级别",
                                               u"人际能量", u"诚信级别", u"助人级别",
                                               u"债务级别", u"违法风险", u"目前关系"};
    for (int i = 0; i < levels::scaleCount; ++i) {
        auto* box = new QLineEdit(ratings);
        box->setObjectName(QString::fromUtf16(names[i]) + QStringLiteral("编辑框"));
        box->setReadOnly(true);
        ratingBoxes_[static_cast<std::size_t>(i)] = box;
        // Five ratings go below each other, then a second pair of columns begins: i = 6 gives row
        // 1, with the label in column 2 and its box in column 3.
        grid->addWidget(new QLabel(QString::fromUtf16(captions[i]), ratings), i % 5, (i / 5) * 2);
        grid->addWidget(box, i % 5, (i / 5) * 2 + 1);
    }

    levelBox_ = new QComboBox(this);
    levelBox_->setObjectName(QStringLiteral("交往级别设置组合框"));
    levelBox_->addItems(relationlevels::levelChoices());
    auto* lookUpButton = new QPushButton(QStringLiteral("查看此人"), this);
    lookUpButton->setObjectName(QStringLiteral("按钮1"));
    focusBox_ = new QLineEdit(this);
    focusBox_->setObjectName(QStringLiteral("编辑框1"));
    // A field of one pixel that takes the keyboard focus after a level was set, so that further
    // keys do not go to the level box and change it again.
    focusBox_->setFixedSize(1, 1);

    auto* controls = new QHBoxLayout;
    controls->addWidget(new QLabel(QStringLiteral("此人交往级别设为："), this));
    controls->addWidget(levelBox_);
    controls->addStretch();
    controls->addWidget(lookUpButton);
    controls->addWidget(focusBox_);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(list_, 1);
    layout->addWidget(ratings);
    layout->addLayout(controls);

    // The current item can be null, which mark ignores.
    connect(list_, &QTreeWidget::currentItemChanged, this,
            [this](QTreeWidgetItem* item) { mark(item); });
    connect(list_, &QTreeWidget::itemDoubleClicked, this, [this](QTreeWidgetItem* item) {
        if (item)
            lookUp(item->data(Name, Qt::UserRole).toInt());
    });
    // activated is emitted for the user's choices only, so the setCurrentIndex calls in this class
    // do not lead to setLevel. It also comes when the entry already selected is chosen again.
    connect(levelBox_, &QComboBox::activated, this, &RelationLevelWindow::setLevel);
    connect(lookUpButton, &QPushButton::clicked, this, [this] {
        // marked_ is still 0 when the list has no rows.
        if (marked_ <= 0) {
            dialogs().showMessage(QStringLiteral("请点击选择要查看的人员。"), infoCaption());
            return;
        }
        lookUp(marked_);
    });

    // Runs after the boxes are built, because marking the first row writes to the rating boxes and
    // the level box.
    fill();
    levelBox_->setCurrentIndex(0);
    focusBox_->setFocus();
}

void RelationLevelWindow::showLevel(QTreeWidgetItem* item, int starLevel) {
    item->setText(Level, relationlevels::levelText(starLevel));
    item->setIcon(Level, starIcon(starLevel));
}

void RelationLevelWindow::fill() {
    if (!database_.isOpen())
        return;
    // rows_ is filled before the items are added, and the list must stay unsorted: mark and
    // setLevel use the item's position as the index into rows_.
    rows_ = relationlevels::levelRows(database_.store(), direction_);
    for (const relationlevels::Row& row : rows_) {
        auto* item = new QTreeWidgetItem(list_);
        item->setText(Name, row.name);
        item->setData(Name, Qt::UserRole, row.itemNumber);
        item->setIcon(Name, appicons::treeIcon(row.gender == 2 ? 2 : 0));
        item->setText(Energy, row.energy);
        item->setText(Benefit, row.benefit);
        showLevel(item, row.starLevel);
        item->setText(Advice, row.advice);
    }
    // The first row is marked from the start, so a level chosen without clicking a row applies to
    // that person.
    if (list_->topLevelItemCount() > 0)
        mark(list_->topLevelItem(0));
}

void RelationLevelWindow::mark(QTreeWidgetItem* item) {
    if (!item)
        return;
    // All ticks are cleared first, so that one row at most carries one; setLevel changes every
    // ticked row.
    for (int i = 0; i < list_->topLevelItemCount(); ++i)
        list_->topLevelItem(i)->setText(Mark, QString());
    item->setText(Mark, QStringLiteral("√"));
    marked_ = item->data(Name, Qt::UserRole).toInt();
    const relationlevels::Row& row =
        rows_[static_cast<std::size_t>(list_->indexOfTopLevelItem(item))];
    for (std::size_t i = 0; i < ratingBoxes_.size(); ++i)
        ratingBoxes_[i]->setText(relationlevels::ratingShown(row.ratings[i]));
    // Back to 请选择, so that the level chosen for the previous person is not displayed beside the
    // new one.
    levelBox_->setCurrentIndex(0);
}

void RelationLevelWindow::setLevel(int choice) {
    // "请选择" sets nothing: a slip of the mouse must not reset anyone's level.
    if (choice < 1 || choice > 7) {
        focusBox_->setFocus();
        return;
    }
    // Choice 2 (金星×2) gives 2 and choice 5 (蓝星×1) gives −1.
    const int level = relationlevels::starLevelOfChoice(choice);
    bool anyMarked = false;
    for (int i = 0; i < list_->topLevelItemCount(); ++i) {
        QTreeWidgetItem* item = list_->topLevelItem(i);
        if (item->text(Mark).isEmpty())
            continue;
        anyMarked = true;
        const int number = item->data(Name, Qt::UserRole).toInt();
        RecordStore& store = database_.store();
        store.selectTable(ContactDatabase::alias());
        RecordStore::Action action(store);
        // The record is found by its item number, not by its place in the list, which differs from
        // its place in the table.
        if (!store.replaceWhere(contact::itemNumberIs(number),
                                {Assignment(contact::starLevel, QVariant(level))}) ||
            !action.commit()) {
            reportFailedChange(QStringLiteral("设置交往级别"));
            continue;
        }
        // Reached only after the commit succeeded: after a failed write the list, rows_ and the
        // shown person keep the old level.
        showLevel(item, level);
        item->setText(Changed, QStringLiteral("已改"));
        marked_ = number;
        rows_[static_cast<std::size_t>(i)].starLevel = level;
        // The main window may be showing the same person; its stars are updated here, as it does
        // not read the record again.
        if (shown_.itemNumber() == number)
            shown_.setStarLevel(level);
    }
    // With no row ticked nothing was set, so the box must not go on showing a level.
    if (!anyMarked)
        levelBox_->setCurrentIndex(0);
    focusBox_->setFocus();
}

// The window is minimised, not closed, so its list and mark are still there when the user returns
// to it.
void RelationLevelWindow::lookUp(int itemNumber) {
    emit personRequested(itemNumber);
    showMinimized();
}
