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

    // A new item with the icon pair as the last child of `parentPosition` (-1: at the top);
    // returns its position.
    int insertItem(int parentPosition, const QString& text, int icon);
    // Removes item a with its subtree (positions a..last) from the control.
    void removeItems(int a, int last);
    void setItemIcons(int position, int icon);
    // Expands or collapses an item without writing anything (the table already says so).
    void setExpandedQuietly(int position, bool expanded);
    // Expands a group and gives it the opened icons, in the table and in the control.
    void openGroup(int position);
    void setItemText(int position, const QString& text);
    int parentPosition(int position) const;
    // Opens the in-place label editor on the item.
    void editLabel(int position);
    bool isEditingLabel() const { return editingLabel_; }

signals:
    // A click with the mouse chose the item at this position.
    void itemChosen(int position);
    // A collapse hid the selected item: the display moves to the collapsed one.
    void collapsedAroundSelection(int position);
    // The in-place label edit ended; `cancelled` when it was abandoned (Escape).
    void labelEdited(int position, const QString& text, bool cancelled);
    void itemRightClicked(int position, const QPoint& globalPosition);
    void rightReleasedOnEmptyTree(const QPoint& globalPosition);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void commitData(QWidget* editor) override;
    void closeEditor(QWidget* editor, QAbstractItemDelegate::EndEditHint hint) override;

private:
    void onExpanded(QTreeWidgetItem* item);
    void onCollapsed(QTreeWidgetItem* item);
    void setIcons(QTreeWidgetItem* item, int icon, int selectedIcon);
    void renumberFrom(int position);
    void writeExpansion(int position, bool expanded);

    RecordStore& store_;
    std::vector<QTreeWidgetItem*> items_;
    bool loading_ = false;
    bool editingLabel_ = false;
    int editedPosition_ = -1;
};
