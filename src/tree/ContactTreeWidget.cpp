#include "tree/ContactTreeWidget.h"

#include "app/AppIcons.h"
#include "store/ContactDatabase.h"
#include "store/ContactSchema.h"
#include "store/RecordStore.h"
#include "tree/TreeTable.h"

#include <QHeaderView>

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
    const std::vector<int> parents = treetable::parentPositions(data);
    items_.reserve(data.size());
    QList<QTreeWidgetItem*> topLevel;
    for (std::size_t k = 0; k < data.size(); ++k) {
        QTreeWidgetItem* parent = parents[k] < 0 ? nullptr : items_[static_cast<std::size_t>(parents[k])];
        auto* item = new QTreeWidgetItem(QStringList(data[k].name));
        item->setData(0, positionRole, static_cast<int>(k));
        setIcons(item, data[k].icon, data[k].selectedIcon);
        if (parent)
            parent->addChild(item);
        else
            topLevel.append(item);
        items_.push_back(item);
    }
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
    return position >= 0 && position < itemCount() ? items_[static_cast<std::size_t>(position)] : nullptr;
}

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

bool ContactTreeWidget::writeExpansion(int position, bool expanded, int fromIcon, int toIcon) {
    store_.selectTable(ContactDatabase::alias());
    store_.goToFirst();
    if (!store_.findRecord([position](const RecordView& r) { return r.integer(contact::itemIndex) == position; }))
        return false;
    RecordStore::Action action(store_);
    store_.writeField(contact::expanded, expanded);
    if (iconOf(position) != fromIcon)
        return false;
    store_.writeFields({{contact::iconIndex, toIcon}, {contact::selectedIconIndex, toIcon + 1}});
    setIcons(itemAt(position), toIcon, toIcon + 1);
    return true;
}

void ContactTreeWidget::onExpanded(QTreeWidgetItem* item) {
    if (loading_)
        return;
    writeExpansion(positionOf(item), true, contact::GroupIcon, contact::OpenGroupIcon);
}

void ContactTreeWidget::onCollapsed(QTreeWidgetItem* item) {
    if (loading_)
        return;
    const int position = positionOf(item);
    writeExpansion(position, false, contact::OpenGroupIcon, contact::GroupIcon);
    for (QTreeWidgetItem* up = currentItem() ? currentItem()->parent() : nullptr; up; up = up->parent()) {
        if (up == item) {
            emit collapsedAroundSelection(position);
            break;
        }
    }
}
