#include "tree/SelectionTreeView.h"

#include "tree/ContactTreeModel.h"

CheckableTreeModel::CheckableTreeModel(ContactTreeModel* source, QObject* parent)
    : QIdentityProxyModel(parent), source_(source) {
    setSourceModel(source);
    // Items gone from the tree take their marks with them.
    connect(source, &QAbstractItemModel::modelReset, this, [this] { checked_.clear(); });
    connect(source, &QAbstractItemModel::rowsRemoved, this, [this] { checked_.clear(); });
}

bool CheckableTreeModel::isChecked(int position) const {
    return checked_.contains(source_->indexAt(position).internalPointer());
}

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

void CheckableTreeModel::clearChecks() {
    if (checked_.isEmpty())
        return;
    checked_.clear();
    if (source_->count() > 0)
        emit dataChanged(mapFromSource(source_->indexAt(0)),
                         mapFromSource(source_->indexAt(source_->count() - 1)),
                         {Qt::CheckStateRole});
}

QVariant CheckableTreeModel::data(const QModelIndex& index, int role) const {
    if (role == Qt::CheckStateRole && index.isValid())
        return checked_.contains(mapToSource(index).internalPointer()) ? Qt::Checked
                                                                       : Qt::Unchecked;
    return QIdentityProxyModel::data(index, role);
}

bool CheckableTreeModel::setData(const QModelIndex& index, const QVariant& value, int role) {
    if (role != Qt::CheckStateRole || !index.isValid())
        return QIdentityProxyModel::setData(index, value, role);
    const void* item = mapToSource(index).internalPointer();
    if (value.toInt() == Qt::Checked)
        checked_.insert(item);
    else
        checked_.remove(item);
    emit dataChanged(index, index, {Qt::CheckStateRole});
    return true;
}

Qt::ItemFlags CheckableTreeModel::flags(const QModelIndex& index) const {
    return (QIdentityProxyModel::flags(index) | Qt::ItemIsUserCheckable) & ~Qt::ItemIsEditable;
}

SelectionTreeView::SelectionTreeView(ContactTreeModel* model, QWidget* parent)
    : QTreeView(parent), checkable_(new CheckableTreeModel(model, this)) {
    setObjectName(QStringLiteral("树型框2"));
    setHeaderHidden(true);
    setIconSize(QSize(16, 16));
    setUniformRowHeights(true);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
}

void SelectionTreeView::fill() {
    checkable_->clearChecks();
    setModel(checkable_);
    if (checkable_->rowCount() > 0)
        expand(checkable_->index(0, 0));
}

void SelectionTreeView::empty() {
    checkable_->clearChecks();
    setModel(nullptr);
}
