// SPDX-License-Identifier: GPL-3.0-or-later
#include "tree/ContactTreeModel.h"

#include "ui/AppIcons.h"

#include <QHash>
#include <algorithm>

// Keeps each tree item in a node that can be reached two ways: through a pre-order vector that
// owns the nodes, and through per-parent child lists of plain pointers. Every node stores its own
// position and row, so going from an index to a position or back needs no search, but an insert or
// removal must renumber both before it signals its end. Model indexes carry the node pointer
// itself; it survives shifts in the owning vector because only the unique_ptrs move there, not the
// nodes.
struct ContactTreeModel::Node {
    QString name;
    int icon = 0;
    int selectedIcon = 1;
    bool expanded = false;
    int position = 0;
    int row = 0; // among its parent's children
    Node* parent = nullptr;
    std::vector<Node*> children;
};

ContactTreeModel::ContactTreeModel(QObject* parent) : QAbstractItemModel(parent) {}

ContactTreeModel::~ContactTreeModel() = default;

QIcon ContactTreeModel::iconPair(int icon, int selectedIcon) {
    // A handful of pairs exist; each is drawn once for the whole program.
    static QHash<int, QIcon> pairs;
    // The key is unique as long as selectedIcon stays within 0 to 15: icon 2 with selected icon 3
    // gives 35.
    const int key = icon * 16 + selectedIcon;
    auto found = pairs.find(key);
    if (found == pairs.end()) {
        QIcon both;
        both.addPixmap(appicons::treeIcon(icon).pixmap(16), QIcon::Normal);
        // Item views ask an icon for its Selected pixmap while the row is selected, so the picture
        // switches without a dataChanged.
        both.addPixmap(appicons::treeIcon(selectedIcon).pixmap(16), QIcon::Selected);
        found = pairs.insert(key, both);
    }
    return *found;
}

void ContactTreeModel::reset(const std::vector<treetable::ItemData>& items) {
    beginResetModel();
    byPosition_.clear();
    top_.clear();
    // The old number would point at some unrelated item in the new list.
    editablePosition_ = -1;
    const std::vector<int> parents = treetable::parentPositions(items);
    byPosition_.reserve(items.size());
    for (std::size_t k = 0; k < items.size(); ++k) {
        auto node = std::make_unique<Node>();
        node->name = items[k].name;
        node->icon = items[k].icon;
        node->selectedIcon = items[k].selectedIcon;
        node->expanded = items[k].expanded;
        node->position = static_cast<int>(k);
        // The parent's node must already be in byPosition_, which holds because pre-order puts
        // each parent before its children.
        node->parent =
            parents[k] < 0 ? nullptr : byPosition_[static_cast<std::size_t>(parents[k])].get();
        std::vector<Node*>& siblings = childrenOf(node->parent);
        // The row is the sibling count before the push, so a third child gets row 2.
        node->row = static_cast<int>(siblings.size());
        siblings.push_back(node.get());
        // The raw pointer goes into the child list first, because the move leaves node empty.
        byPosition_.push_back(std::move(node));
    }
    endResetModel();
}

// Out-of-range positions give null. Since -1 stands for the top, the null also serves as the
// parent of top items in childrenOf and indexOf.
ContactTreeModel::Node* ContactTreeModel::nodeAt(int position) const {
    return position >= 0 && position < count()
               ? byPosition_[static_cast<std::size_t>(position)].get()
               : nullptr;
}

ContactTreeModel::Node* ContactTreeModel::nodeOf(const QModelIndex& index) const {
    return index.isValid() ? static_cast<Node*>(index.internalPointer()) : nullptr;
}

// A null node becomes the invalid index, which is how Qt names the invisible root.
QModelIndex ContactTreeModel::indexOf(const Node* node) const {
    return node ? createIndex(node->row, 0, const_cast<Node*>(node)) : QModelIndex();
}

std::vector<ContactTreeModel::Node*>& ContactTreeModel::childrenOf(Node* parent) {
    return parent ? parent->children : top_;
}

QModelIndex ContactTreeModel::indexAt(int position) const {
    return indexOf(nodeAt(position));
}

int ContactTreeModel::positionOf(const QModelIndex& index) const {
    const Node* node = nodeOf(index);
    return node ? node->position : -1;
}

int ContactTreeModel::parentPosition(int position) const {
    const Node* node = nodeAt(position);
    return node && node->parent ? node->parent->position : -1;
}

int ContactTreeModel::iconAt(int position) const {
    const Node* node = nodeAt(position);
    return node ? node->icon : -1;
}

QString ContactTreeModel::textAt(int position) const {
    const Node* node = nodeAt(position);
    return node ? node->name : QString();
}

bool ContactTreeModel::storedExpanded(int position) const {
    const Node* node = nodeAt(position);
    return node && node->expanded;
}

// Follows the last child at each level, since pre-order puts the deepest last descendant at the
// end of a subtree. With children at 1 and 4 under item 0, and 5 under 4, the answer for 0 is 5; a
// leaf answers with itself.
int ContactTreeModel::lastInSubtree(int position) const {
    const Node* node = nodeAt(position);
    if (!node)
        return -1;
    while (!node->children.empty())
        node = node->children.back();
    return node->position;
}

void ContactTreeModel::renumberFrom(int position) {
    for (int k = std::max(position, 0); k < count(); ++k)
        byPosition_[static_cast<std::size_t>(k)]->position = k;
}

void ContactTreeModel::renumberRows(std::vector<Node*>& siblings, std::size_t from) {
    for (std::size_t k = from; k < siblings.size(); ++k)
        siblings[k]->row = static_cast<int>(k);
}

// Expects one contiguous pre-order run whose parent numbers already count the inserted items. An
// empty list, or a first position beyond the end, changes nothing; a first position equal to
// count() appends.
void ContactTreeModel::insertItems(const std::vector<treetable::ItemData>& items) {
    if (items.empty())
        return;
    const int first = items.front().index;
    if (first < 0 || first > count())
        return;
    // The items whose parent lies outside the range are the tops of what is inserted: siblings
    // under one parent, next to each other.
    const int parentPos = items.front().parentIndex;
    Node* parent = nodeAt(parentPos); // a parent stands before its children: not moved
    std::vector<Node*>& siblings = childrenOf(parent);
    // Siblings are sorted by position, so the search finds the first one that the insert pushes
    // down. With siblings at 1, 4 and 7 and first = 4, the new items take row 1, ahead of the old
    // item 4.
    const auto at = std::lower_bound(siblings.begin(), siblings.end(), first,
                                     [](const Node* s, int p) { return s->position < p; });
    const int row = static_cast<int>(at - siblings.begin());
    // beginInsertRows needs the final row range before anything changes, and only the tops are
    // rows of this parent. Items 4, 5 and 6 with parents 0, 4 and 0 have two tops.
    int tops = 0;
    for (const treetable::ItemData& item : items)
        tops += item.parentIndex == parentPos ? 1 : 0;

    beginInsertRows(indexOf(parent), row, row + tops - 1);
    std::vector<std::unique_ptr<Node>> fresh;
    fresh.reserve(items.size());
    for (const treetable::ItemData& item : items) {
        auto node = std::make_unique<Node>();
        node->name = item.name;
        node->icon = item.icon;
        node->selectedIcon = item.selectedIcon;
        node->expanded = item.expanded;
        fresh.push_back(std::move(node));
    }
    std::vector<Node*> newTops;
    for (std::size_t k = 0; k < items.size(); ++k) {
        Node* node = fresh[k].get();
        const int p = items[k].parentIndex;
        if (p == parentPos) {
            node->parent = parent;
            newTops.push_back(node);
        } else {
            // Parent numbers are table positions, so subtracting first gives the place in fresh:
            // parent 5 with first = 4 is fresh[1].
            Node* inner = fresh[static_cast<std::size_t>(p - first)].get();
            node->parent = inner;
            node->row = static_cast<int>(inner->children.size());
            inner->children.push_back(node);
        }
    }
    siblings.insert(siblings.begin() + row, newTops.begin(), newTops.end());
    // Gives the new tops their rows and moves the later siblings down in the same pass.
    renumberRows(siblings, static_cast<std::size_t>(row));
    byPosition_.insert(byPosition_.begin() + first, std::make_move_iterator(fresh.begin()),
                       std::make_move_iterator(fresh.end()));
    // The new nodes still carry position 0 until this pass, which also corrects all items after
    // them.
    renumberFrom(first);
    endInsertRows();
}

int ContactTreeModel::appendChild(int parentPosition, const QString& text, int icon) {
    // The new child goes directly after the parent's whole subtree: if parent 2 ends at 5, the
    // child becomes 6.
    const int position = parentPosition < 0 ? count() : lastInSubtree(parentPosition) + 1;
    // An unknown parent makes lastInSubtree return -1 and so position 0, while a real parent gives
    // at least 1.
    if (parentPosition >= 0 && position <= 0)
        return -1;
    treetable::ItemData item;
    item.index = position;
    item.parentIndex = parentPosition;
    item.name = text;
    item.icon = icon;
    // The selected picture is taken to be the one numbered right after the normal one.
    item.selectedIcon = icon + 1;
    insertItems({item});
    return position;
}

void ContactTreeModel::removeSubtree(int position) {
    Node* node = nodeAt(position);
    if (!node)
        return;
    // Must be read while the child lists are intact; it bounds the block erased below.
    const int last = lastInSubtree(position);
    std::vector<Node*>& siblings = childrenOf(node->parent);
    const int row = node->row;
    // One row is enough, because views drop the descendants along with their top item.
    beginRemoveRows(indexOf(node->parent), row, row);
    siblings.erase(siblings.begin() + row);
    renumberRows(siblings, static_cast<std::size_t>(row));
    // A subtree is one unbroken run in pre-order, so this destroys exactly its nodes. Removing 3
    // with last 5 erases 3 to 5, and the old 6 becomes 3. The node pointer must not be used after
    // this.
    byPosition_.erase(byPosition_.begin() + position, byPosition_.begin() + last + 1);
    renumberFrom(position);
    // From this position on, numbers name either a removed item or one that has moved up, so the
    // mark is dropped.
    if (editablePosition_ >= position)
        editablePosition_ = -1;
    endRemoveRows();
}

void ContactTreeModel::setIcons(int position, int icon, int selectedIcon) {
    if (Node* node = nodeAt(position)) {
        node->icon = icon;
        node->selectedIcon = selectedIcon;
        const QModelIndex index = indexOf(node);
        emit dataChanged(index, index, {Qt::DecorationRole, iconRole});
    }
}

void ContactTreeModel::setText(int position, const QString& text) {
    if (Node* node = nodeAt(position)) {
        node->name = text;
        const QModelIndex index = indexOf(node);
        emit dataChanged(index, index, {Qt::DisplayRole, Qt::EditRole});
    }
}

// No dataChanged is sent, since data() exposes no role for this flag.
void ContactTreeModel::setStoredExpanded(int position, bool expanded) {
    if (Node* node = nodeAt(position))
        node->expanded = expanded;
}

void ContactTreeModel::setEditablePosition(int position) {
    editablePosition_ = position;
}

// The node pointer stored in the index lets parent() and data() work without looking up the row
// again.
QModelIndex ContactTreeModel::index(int row, int column, const QModelIndex& parent) const {
    if (column != 0 || row < 0)
        return {};
    const std::vector<Node*>& siblings = parent.isValid() ? nodeOf(parent)->children : top_;
    return row < static_cast<int>(siblings.size())
               ? createIndex(row, 0, siblings[static_cast<std::size_t>(row)])
               : QModelIndex();
}

QModelIndex ContactTreeModel::parent(const QModelIndex& child) const {
    const Node* node = nodeOf(child);
    return node ? indexOf(node->parent) : QModelIndex();
}

int ContactTreeModel::rowCount(const QModelIndex& parent) const {
    // By Qt convention only column 0 has children. The invalid root index has column -1 and passes
    // on to the top items.
    if (parent.column() > 0)
        return 0;
    return static_cast<int>(parent.isValid() ? nodeOf(parent)->children.size() : top_.size());
}

int ContactTreeModel::columnCount(const QModelIndex&) const {
    return 1;
}

bool ContactTreeModel::hasChildren(const QModelIndex& parent) const {
    return rowCount(parent) > 0;
}

QVariant ContactTreeModel::data(const QModelIndex& index, int role) const {
    const Node* node = nodeOf(index);
    if (!node)
        return {};
    switch (role) {
    case Qt::DisplayRole:
    case Qt::EditRole:
        // The in-place editor starts with the same text that is displayed.
        return node->name;
    case Qt::DecorationRole:
        return iconPair(node->icon, node->selectedIcon);
    case positionRole:
        return node->position;
    case iconRole:
        return node->icon;
    default:
        return {};
    }
}

Qt::ItemFlags ContactTreeModel::flags(const QModelIndex& index) const {
    const Node* node = nodeOf(index);
    if (!node)
        return Qt::NoItemFlags;
    Qt::ItemFlags result = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    // Only the one marked item is editable, so an edit request for any other is refused by the
    // view.
    if (node->position == editablePosition_)
        result |= Qt::ItemIsEditable;
    return result;
}
