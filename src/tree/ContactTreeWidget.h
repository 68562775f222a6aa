#pragma once

#include <QTreeWidget>
#include <vector>

class RecordStore;

// 树型框1: the contact tree. Items are addressed by their pre-order position, which is the
// 项目索引 of their record; expanding and collapsing is written to the table at once.
class ContactTreeWidget : public QTreeWidget {
    Q_OBJECT
public:
    ContactTreeWidget(RecordStore& store, QWidget* parent = nullptr);

    // Rebuilds every item from the contacts table (the current table must be 人际库).
    void buildTree();
    void clearTree();
    bool isLoading() const { return loading_; }

    int itemCount() const { return static_cast<int>(items_.size()); }
    QTreeWidgetItem* itemAt(int position) const;
    int positionOf(const QTreeWidgetItem* item) const;
    int iconOf(int position) const;
    void selectPosition(int position);

signals:
    // A click with the mouse chose the item at this position.
    void itemChosen(int position);
    // A collapse hid the selected item: the display moves to the collapsed one.
    void collapsedAroundSelection(int position);

private:
    void onExpanded(QTreeWidgetItem* item);
    void onCollapsed(QTreeWidgetItem* item);
    void setIcons(QTreeWidgetItem* item, int icon, int selectedIcon);
    bool writeExpansion(int position, bool expanded, int fromIcon, int toIcon);

    RecordStore& store_;
    std::vector<QTreeWidgetItem*> items_;
    bool loading_ = false;
};
