/*
 * Shows the contact table as a tree and keeps the table's expansion marks in step with what the
 * user opens and closes. items_ holds the items in pre-order, so an item's index there is also its
 * position in the table, and each item carries that number in positionRole. Inserting and removing
 * must therefore change the control, items_ and the stored numbers together. loading_ is raised
 * while code changes the tree, so that the expansion handlers write nothing then. Clicks, label
 * edits and right clicks leave as signals carrying a position.
 */
#include "tree/ContactTreeWidget.h"

#include "app/AppIcons.h"
#include "store/ContactDatabase.h"
#include "store/ContactSchema.h"
#include "store/RecordStore.h"
#include "tree/TreeTable.h"

#include <QHeaderView>
#include <QLineEdit>
#include <QMouseEvent>

namespace {
constexpr int positionRole = Qt::UserRole;
constexpr int iconRole = Qt::UserRole + 1;
constexpr int selectedIconRole = Qt::UserRole + 2;
} // namespace

ContactTreeWidget::ContactTreeWidget(RecordStore& store, QWidget* parent)
    : QTreeWidget(parent), store_(store) {
    setObjectName(QStringLiteral("树型框1"));
    setHeaderHidden(true);
    setColumnCount(1);
    setIconSize(QSize(16, 16));
    setUniformRowHeights(true);
    connect(this, &QTreeWidget::itemExpanded, this, &ContactTreeWidget::onExpanded);
    connect(this, &QTreeWidget::itemCollapsed, this, &ContactTreeWidget::onCollapsed);
    connect(this, &QTreeWidget::itemClicked, this, [this](QTreeWidgetItem* item) {
        if (item)
            emit itemChosen(positionOf(item));
    });
}

void ContactTreeWidget::clearTree() {
    // The flag goes up before clear() so that a signal raised while the items disappear cannot
    // reach the table.
    loading_ = true;
    clear();
    items_.clear();
    loading_ = false;
}

void ContactTreeWidget::buildTree() {
    setUpdatesEnabled(false);
    loading_ = true;
    clear();
    items_.clear();
    store_.selectTable(ContactDatabase::alias());
    const std::vector<treetable::ItemData> data = treetable::readItems(store_);
    // Each parent must stand before its children in the data, because the loop looks the parent up
    // in the items_ filled so far. A negative parent makes a top-level item.
    const std::vector<int> parents = treetable::parentPositions(data);
    items_.reserve(data.size());
    QList<QTreeWidgetItem*> topLevel;
    for (std::size_t k = 0; k < data.size(); ++k) {
        QTreeWidgetItem* parent =
            parents[k] < 0 ? nullptr : items_[static_cast<std::size_t>(parents[k])];
        auto* item = new QTreeWidgetItem(QStringList(data[k].name));
        item->setData(0, positionRole, static_cast<int>(k));
        setIcons(item, data[k].icon, data[k].selectedIcon);
        if (parent)
            parent->addChild(item);
        else
            topLevel.append(item);
        items_.push_back(item);
    }
    // The finished branches enter the control in one step. Expansion has to wait until after this,
    // since setExpanded has no effect on an item that belongs to no tree widget yet.
    addTopLevelItems(topLevel);
    for (std::size_t k = 0; k < data.size(); ++k)
        if (data[k].expanded)
            items_[k]->setExpanded(true);
    if (!items_.empty())
        items_.front()->setExpanded(true);
    loading_ = false;
    setUpdatesEnabled(true);
}

QTreeWidgetItem* ContactTreeWidget::itemAt(int position) const {
    return position >= 0 && position < itemCount() ? items_[static_cast<std::size_t>(position)]
                                                   : nullptr;
}

// Reads the number stored in the item instead of searching items_, so it is right only as long as
// renumberFrom has run after each shift. A null item gives -1.
int ContactTreeWidget::positionOf(const QTreeWidgetItem* item) const {
    return item ? item->data(0, positionRole).toInt() : -1;
}

int ContactTreeWidget::iconOf(int position) const {
    const QTreeWidgetItem* item = itemAt(position);
    return item ? item->data(0, iconRole).toInt() : -1;
}

void ContactTreeWidget::selectPosition(int position) {
    if (QTreeWidgetItem* item = itemAt(position))
        setCurrentItem(item);
}

void ContactTreeWidget::setIcons(QTreeWidgetItem* item, int icon, int selectedIcon) {
    item->setData(0, iconRole, icon);
    item->setData(0, selectedIconRole, selectedIcon);
    QIcon both;
    both.addPixmap(appicons::treeIcon(icon).pixmap(16), QIcon::Normal);
    both.addPixmap(appicons::treeIcon(selectedIcon).pixmap(16), QIcon::Selected);
    item->setIcon(0, both);
}

// A result of zero or more from recordExpansion is the new normal icon, and the selected one is
// the number after it. A negative result leaves the item's icons alone.
void ContactTreeWidget::writeExpansion(int position, bool expanded) {
    store_.selectTable(ContactDatabase::alias());
    const int icon = treetable::recordExpansion(store_, position, expanded);
    if (icon >= 0)
        setIcons(itemAt(position), icon, icon + 1);
}

void ContactTreeWidget::onExpanded(QTreeWidgetItem* item) {
    if (loading_)
        return;
    writeExpansion(positionOf(item), true);
}

void ContactTreeWidget::onCollapsed(QTreeWidgetItem* item) {
    if (loading_)
        return;
    const int position = positionOf(item);
    writeExpansion(position, false);
    // The walk starts at the parent of the current item, so collapsing the current item itself
    // emits nothing: it stays visible.
    for (QTreeWidgetItem* up = currentItem() ? currentItem()->parent() : nullptr; up;
         up = up->parent()) {
        if (up == item) {
            emit collapsedAroundSelection(position);
            break;
        }
    }
}

void ContactTreeWidget::renumberFrom(int position) {
    for (int k = position; k < itemCount(); ++k)
        items_[static_cast<std::size_t>(k)]->setData(0, positionRole, k);
}

int ContactTreeWidget::parentPosition(int position) const {
    const QTreeWidgetItem* item = itemAt(position);
    return item && item->parent() ? positionOf(item->parent()) : -1;
}

// Changes the control and items_ but writes no record. A parentPosition that names no item, such
// as -1, puts the new item at the end of the top level.
int ContactTreeWidget::insertItem(int parentPosition, const QString& text, int icon) {
    QTreeWidgetItem* parent = itemAt(parentPosition);
    // The new item's pre-order position: right after the parent's whole subtree.
    int position = itemCount();
    if (parent) {
        // Following the last child down to a leaf finds the end of the parent's subtree. With a
        // parent at 1, children 2 and 3, and 4 below 3, the walk ends at 4 and the new item gets
        // position 5.
        const QTreeWidgetItem* last = parent;
        while (last->childCount() > 0)
            last = last->child(last->childCount() - 1);
        position = positionOf(last) + 1;
    }
    auto* item = new QTreeWidgetItem(QStringList(text));
    setIcons(item, icon, icon + 1);
    if (parent)
        parent->addChild(item);
    else
        addTopLevelItem(item);
    items_.insert(items_.begin() + position, item);
    renumberFrom(position);
    return position;
}

// The range a..last must be exactly the subtree of a. A shorter range would leave pointers to
// deleted items in items_, a longer one would drop items still shown.
void ContactTreeWidget::removeItems(int a, int last) {
    QTreeWidgetItem* item = itemAt(a);
    if (!item)
        return;
    loading_ = true; // removing is not a collapse made by the user
    delete item;     // takes its subtree with it
    loading_ = false;
    items_.erase(items_.begin() + a, items_.begin() + last + 1);
    renumberFrom(a);
}

void ContactTreeWidget::setItemIcons(int position, int icon) {
    if (QTreeWidgetItem* item = itemAt(position))
        setIcons(item, icon, icon + 1);
}

void ContactTreeWidget::setExpandedQuietly(int position, bool expanded) {
    if (QTreeWidgetItem* item = itemAt(position)) {
        loading_ = true;
        item->setExpanded(expanded);
        loading_ = false;
    }
}

// Writes the expansion itself because the quiet call suppresses onExpanded. The table is thus also
// updated when the item was already open and the control had nothing to signal.
void ContactTreeWidget::openGroup(int position) {
    setExpandedQuietly(position, true);
    writeExpansion(position, true);
}

void ContactTreeWidget::setItemText(int position, const QString& text) {
    if (QTreeWidgetItem* item = itemAt(position))
        item->setText(0, text);
}

void ContactTreeWidget::editLabel(int position) {
    QTreeWidgetItem* item = itemAt(position);
    if (!item)
        return;
    // Items are editable just for the duration of an edit, so the view's own edit triggers cannot
    // open an editor elsewhere; closeEditor takes the flag away again.
    item->setFlags(item->flags() | Qt::ItemIsEditable);
    editingLabel_ = true;
    editedPosition_ = position;
    editItem(item, 0);
}

void ContactTreeWidget::commitData(QWidget*) {
    // The text is the controller's to accept or refuse when the edit closes.
}

void ContactTreeWidget::closeEditor(QWidget* editor, QAbstractItemDelegate::EndEditHint hint) {
    const auto* line = qobject_cast<QLineEdit*>(editor);
    // The text is read before the base class closes the editor. Passing RevertModelCache on,
    // whatever the hint was, also keeps the base class from moving on to edit a neighbouring item
    // after Tab.
    const QString text = line ? line->text() : QString();
    const int position = editedPosition_;
    QTreeWidget::closeEditor(editor, QAbstractItemDelegate::RevertModelCache);
    if (QTreeWidgetItem* item = itemAt(position))
        item->setFlags(item->flags() & ~Qt::ItemIsEditable);
    // Clearing editingLabel_ before the signal lets one edit report its end once, even if the
    // editor is closed again, and lets a slot start a new edit.
    if (!editingLabel_)
        return;
    editingLabel_ = false;
    editedPosition_ = -1;
    emit labelEdited(position, text, hint == QAbstractItemDelegate::RevertModelCache);
}

void ContactTreeWidget::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::RightButton) {
        // The qualified call is needed because itemAt(int) in this class hides the base version
        // that takes a point.
        QTreeWidgetItem* item = QTreeWidget::itemAt(event->position().toPoint());
        if (item) {
            // During a label edit the current item stays where it is, since moving it would close
            // the editor.
            if (!editingLabel_)
                setCurrentItem(item);
            emit itemRightClicked(positionOf(item), event->globalPosition().toPoint());
        }
        return;
    }
    QTreeWidget::mousePressEvent(event);
}

void ContactTreeWidget::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() == Qt::RightButton && itemCount() == 0) {
        emit rightReleasedOnEmptyTree(event->globalPosition().toPoint());
        return;
    }
    QTreeWidget::mouseReleaseEvent(event);
}
