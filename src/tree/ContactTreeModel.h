// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "tree/TreeTable.h"

#include <QAbstractItemModel>
#include <QIcon>
#include <memory>
#include <vector>

// The contact tree as one model for both tree views. Items are addressed by their pre-order
// position, which is the 项目索引 of their record. Structural edits change the model in place
// (an insert or removal signals one row range), so a paste into a tree of 100,000 persons
// does not rebuild 100,000 items; the icons are shared pictures, not one pixmap per item.
class ContactTreeModel : public QAbstractItemModel {
    Q_OBJECT
public:
    static constexpr int positionRole = Qt::UserRole;
    static constexpr int iconRole = Qt::UserRole + 1;

    explicit ContactTreeModel(QObject* parent = nullptr);
    // An item's picture: `icon` normally, `selectedIcon` while selected.
    static QIcon iconPair(int icon, int selectedIcon);
    ~ContactTreeModel() override;

    // Every item anew, in pre-order (the table's order).
    void reset(const std::vector<treetable::ItemData>& items);
    void clear() { reset({}); }

    int count() const { return static_cast<int>(byPosition_.size()); }
    QModelIndex indexAt(int position) const;
    int positionOf(const QModelIndex& index) const;
    int parentPosition(int position) const; // -1 at the top or for no item
    int iconAt(int position) const;         // -1 for no item
    QString textAt(int position) const;
    bool storedExpanded(int position) const; // 展开项目 as last read or written
    // The last position of the subtree of `position`.
    int lastInSubtree(int position) const;

    // Items that now stand at positions items[0].index … in the table: their 父项索引 name their
    // parents after the insert. The positions from there on move down by their number.
    void insertItems(const std::vector<treetable::ItemData>& items);
    // A new item as the last child of `parentPosition` (-1: the top); returns its position.
    int appendChild(int parentPosition, const QString& text, int icon);
    // Removes the item at `position` with its subtree.
    void removeSubtree(int position);
    void setIcons(int position, int icon, int selectedIcon);
    void setText(int position, const QString& text);
    void setStoredExpanded(int position, bool expanded);
    // The item whose label may be edited in place (-1: none).
    void setEditablePosition(int position);

    QModelIndex index(int row, int column, const QModelIndex& parent = {}) const override;
    QModelIndex parent(const QModelIndex& child) const override;
    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    bool hasChildren(const QModelIndex& parent = {}) const override;

private:
    struct Node;
    Node* nodeAt(int position) const;
    Node* nodeOf(const QModelIndex& index) const;
    QModelIndex indexOf(const Node* node) const;
    std::vector<Node*>& childrenOf(Node* parent);
    void renumberFrom(int position);
    static void renumberRows(std::vector<Node*>& siblings, std::size_t from);

    std::vector<std::unique_ptr<Node>> byPosition_;
    std::vector<Node*> top_;
    int editablePosition_ = -1;
};
