// SPDX-License-Identifier: GPL-3.0-or-later
#include "tree/SelectionTreeView.h"

#include "store/ContactSchema.h"
#include "tree/ContactTreeModel.h"

#include <QContextMenuEvent>
#include <QMenu>

// Lays check marks and view-only icons over the contact tree without writing them to the source
// model. The proxy keys both by the source item's internal pointer and answers data() from them
// before asking the source. The view attaches the proxy in fill(), which also sets the purpose,
// and detaches it in empty(). Outside callers speak in source positions, which are mapped to proxy
// indexes and back. Menu choices and ticks leave as signals, and the purpose decides which of them
// are offered or passed on.
CheckableTreeModel::CheckableTreeModel(ContactTreeModel* source, QObject* parent)
    : QIdentityProxyModel(parent), source_(source) {
    setSourceModel(source);
    // Items gone from the tree take their marks with them.
    auto forget = [this] {
        // Every mark and icon goes, not only those of the removed rows: the keys are bare
        // pointers, and one left behind could match a later item at the same address.
        checked_.clear();
        icons_.clear();
        emit checksForgotten();
    };
    connect(source, &QAbstractItemModel::modelReset, this, forget);
    connect(source, &QAbstractItemModel::rowsRemoved, this, forget);
}

bool CheckableTreeModel::isChecked(int position) const {
    return checked_.contains(source_->indexAt(position).internalPointer());
}

// Goes through setData, so a mark set from code sends the same signals as a click.
void CheckableTreeModel::setChecked(int position, bool checked) {
    setData(mapFromSource(source_->indexAt(position)), checked ? Qt::Checked : Qt::Unchecked,
            Qt::CheckStateRole);
}

QList<int> CheckableTreeModel::checkedPositions() const {
    QList<int> positions;
    for (int k = 0; k < source_->count(); ++k)
        if (isChecked(k))
            positions << k;
    return positions;
}

// Listeners get one checksForgotten instead of a checkToggled per item, so they have to drop
// everything they hold for the marks at once.
void CheckableTreeModel::clearChecks() {
    if (checked_.isEmpty())
        return;
    checked_.clear();
    emit checksForgotten();
    if (source_->count() > 0)
        emit dataChanged(mapFromSource(source_->indexAt(0)),
                         mapFromSource(source_->indexAt(source_->count() - 1)),
                         {Qt::CheckStateRole});
}

// The icon lives in the proxy only. Both roles are announced, because data() answers both from it.
void CheckableTreeModel::setViewIcon(const QModelIndex& index, int icon) {
    if (!index.isValid())
        return;
    icons_.insert(mapToSource(index).internalPointer(), icon);
    emit dataChanged(index, index, {Qt::DecorationRole, ContactTreeModel::iconRole});
}

// Sends no dataChanged; fill and empty call it before they set the view's model.
void CheckableTreeModel::resetIcons() {
    icons_.clear();
}

QVariant CheckableTreeModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid())
        return {};
    if (role == Qt::CheckStateRole)
        return checked_.contains(mapToSource(index).internalPointer()) ? Qt::Checked
                                                                       : Qt::Unchecked;
    // An own icon answers both roles: iconRole gives the bare number, the decoration a pair with
    // the following number as its second icon. Without one the source answers.
    if (role == Qt::DecorationRole || role == ContactTreeModel::iconRole) {
        const auto own = icons_.constFind(mapToSource(index).internalPointer());
        if (own != icons_.constEnd())
            return role == ContactTreeModel::iconRole
                       ? QVariant(*own)
                       : QVariant(ContactTreeModel::iconPair(*own, *own + 1));
    }
    return QIdentityProxyModel::data(index, role);
}

bool CheckableTreeModel::setData(const QModelIndex& index, const QVariant& value, int role) {
    if (role != Qt::CheckStateRole || !index.isValid())
        return QIdentityProxyModel::setData(index, value, role);
    const void* item = mapToSource(index).internalPointer();
    // A partly checked value counts as unchecked.
    const bool checked = value.toInt() == Qt::Checked;
    // An unchanged mark is a success without signals, so a listener that sets the same mark again
    // starts no endless round.
    if (checked == checked_.contains(item))
        return true;
    if (checked)
        checked_.insert(item);
    else
        checked_.remove(item);
    emit dataChanged(index, index, {Qt::CheckStateRole});
    emit checkToggled(source_->positionOf(mapToSource(index)), checked);
    return true;
}

Qt::ItemFlags CheckableTreeModel::flags(const QModelIndex& index) const {
    // Taking away the editable flag keeps names from being edited through this proxy, whatever the
    // source allows.
    return (QIdentityProxyModel::flags(index) | Qt::ItemIsUserCheckable) & ~Qt::ItemIsEditable;
}

SelectionTreeView::SelectionTreeView(ContactTreeModel* model, QWidget* parent)
    : QTreeView(parent), source_(model), checkable_(new CheckableTreeModel(model, this)),
      menu_(new QMenu(QStringLiteral("右键3"), this)) {
    setObjectName(QStringLiteral("树型框2"));
    setHeaderHidden(true);
    setIconSize(QSize(16, 16));
    setUniformRowHeights(true);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    menu_->setObjectName(QStringLiteral("右键3"));

    // The position is asked for when the action is triggered, not when the menu is built. Each
    // action also joins a list by target, which prepareMenu switches as a whole.
    auto addresses = [this](const QString& text, bool group, bool both) {
        QAction* action = menu_->addAction(text, this, [this, group, both] {
            emit addressesRequested(currentPosition(), group, both);
        });
        (group ? groupMail_ : personMail_) << action;
    };
    addresses(QStringLiteral("添加个人主邮箱"), false, false);
    addresses(QStringLiteral("添加全部个人邮箱"), false, true);
    addresses(QStringLiteral("添加分组人员个人主邮箱"), true, false);
    addresses(QStringLiteral("添加分组人员全部个人邮箱"), true, true);
    menu_->addSeparator();
    using exportscope::Command;
    auto scope = [this](const QString& text, Command command, bool group) {
        QAction* action = menu_->addAction(
            text, this, [this, command] { emit scopeRequested(currentPosition(), command); });
        (group ? groupScope_ : personScope_) << action;
    };
    scope(QStringLiteral("仅选择此人"), Command::OnlyThis, false);
    scope(QStringLiteral("选择此人及子项人员"), Command::ThisAndChildren, false);
    scope(QStringLiteral("选择此人及所有分枝人员"), Command::ThisAndBranch, false);
    scope(QStringLiteral("选择其子项人员"), Command::Children, true);
    scope(QStringLiteral("选择其所有分枝人员"), Command::Branch, true);

    // On the mail page a box is another way to pick recipients; the page decides what it adds.
    connect(checkable_, &CheckableTreeModel::checkToggled, this, [this](int position, bool on) {
        // Only single toggles come this way; clearChecks sends none, so emptying the boxes does
        // not reach the page as a row of unticks.
        if (purpose_ == Purpose::Mail && isFilled())
            emit tickToggled(position, !contact::countsAsPerson(source_->iconAt(position)), on);
    });

    // A group opened here shows the open folder, closed the closed one; 树型框1 is not touched.
    connect(this, &QTreeView::expanded, this, [this](const QModelIndex& index) {
        // The test on the icon leaves persons and other items alone, as only a closed group
        // becomes an open one.
        if (index.data(ContactTreeModel::iconRole).toInt() == contact::GroupIcon)
            checkable_->setViewIcon(index, contact::OpenGroupIcon);
    });
    connect(this, &QTreeView::collapsed, this, [this](const QModelIndex& index) {
        // Reads the icon through the proxy, so it sees the open folder set on expanding.
        if (index.data(ContactTreeModel::iconRole).toInt() == contact::OpenGroupIcon)
            checkable_->setViewIcon(index, contact::GroupIcon);
    });
}

// The order counts: old marks and icons go first, and the model must be attached before expand can
// work. Each expand may then set an open folder, which a later resetIcons would wipe out.
void SelectionTreeView::fill(Purpose purpose) {
    purpose_ = purpose;
    checkable_->clearChecks();
    checkable_->resetIcons();
    setModel(checkable_);
    for (int k = 0; k < source_->count(); ++k)
        if (source_->storedExpanded(k))
            expand(checkable_->mapFromSource(source_->indexAt(k)));
    // The first top item is opened even when it is stored as closed.
    if (checkable_->rowCount() > 0)
        expand(checkable_->index(0, 0));
}

void SelectionTreeView::empty() {
    checkable_->clearChecks();
    checkable_->resetIcons();
    setModel(nullptr);
}

// Gives -1 while no model is attached, which prepareMenu takes as nothing chosen.
int SelectionTreeView::currentPosition() const {
    if (!model())
        return -1;
    return source_->positionOf(checkable_->mapToSource(currentIndex()));
}

void SelectionTreeView::selectPosition(int position) {
    const QModelIndex index = checkable_->mapFromSource(source_->indexAt(position));
    if (model() && index.isValid())
        setCurrentIndex(index);
}

QPoint SelectionTreeView::menuPosition(const QPoint& pointer) const {
    // The division drops the remainder, so the height snaps to bands of 30. A pointer at y 75
    // gives 75 / 30 = 2, then 60, and the menu opens at 82; above the view the band is 0 and the
    // menu opens at 22.
    const int band = qMax(0, mapFromGlobal(pointer).y()) / 30 * 30;
    return {pointer.x() + 5, mapToGlobal(QPoint(0, band + 22)).y()};
}

// At most one of the four lists ends up enabled: a person on the mail page gets personMail_, a
// group elsewhere groupScope_. With no current item all are disabled.
void SelectionTreeView::prepareMenu() {
    const int position = currentPosition();
    const int icon = source_->iconAt(position);
    const bool person = position >= 0 && contact::countsAsPerson(icon);
    const bool group = position >= 0 && !contact::countsAsPerson(icon);
    const bool mail = purpose_ == Purpose::Mail;
    for (QAction* a : personMail_)
        a->setEnabled(mail && person);
    for (QAction* a : groupMail_)
        a->setEnabled(mail && group);
    for (QAction* a : personScope_)
        a->setEnabled(!mail && person);
    for (QAction* a : groupScope_)
        a->setEnabled(!mail && group);
}

void SelectionTreeView::openMenu(const QPoint& pointer) {
    prepareMenu();
    menu_->popup(menuPosition(pointer));
}

void SelectionTreeView::contextMenuEvent(QContextMenuEvent* event) {
    // The event comes from the viewport, in its coordinates.
    const QModelIndex hit = indexAt(event->pos());
    // The item hit must become current before the menu opens, since both the enabling and the
    // actions go by the current item. A click on empty space keeps the earlier one.
    if (hit.isValid())
        setCurrentIndex(hit);
    openMenu(event->globalPos());
}
