// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QTimer>
#include <QTreeView>

class ContactTreeModel;

// 树型框1: a view of the contact tree model. Items are addressed by position (项目索引). The
// view reports what the user does; the controller writes it to the table.
class ContactTreeView : public QTreeView {
    Q_OBJECT
public:
    explicit ContactTreeView(ContactTreeModel* model, QWidget* parent = nullptr);

    ContactTreeModel* contactModel() const { return model_; }
    int itemCount() const;
    int currentPosition() const;
    void selectPosition(int position);
    bool isExpandedAt(int position) const;
    // Expands or collapses without reporting it (the table already says so).
    void setExpandedQuietly(int position, bool expanded);
    // After a reset: every item the table marks as expanded is opened, and the top item.
    void applyStoredExpansion();
    // Opens the in-place label editor on the item.
    void editLabel(int position);
    bool isEditingLabel() const { return editingLabel_; }

signals:
    // A click with the mouse, Enter, or the keyboard's cursor resting on an item chose it.
    void itemChosen(int position);
    // The user expanded or collapsed an item.
    void expansionChanged(int position, bool expanded);
    // A collapse hid the selected item: the display moves to the collapsed one.
    void collapsedAroundSelection(int position);
    // The in-place label edit ended; `cancelled` when it was abandoned (Escape).
    void labelEdited(int position, const QString& text, bool cancelled);
    void itemRightClicked(int position, const QPoint& globalPosition);
    void rightReleasedOnEmptyTree(const QPoint& globalPosition);

protected:
    // Enter opens the item, the Menu key and Shift+F10 open its menu, the shortcuts of the
    // view's actions (Delete, F2, Ctrl+Z) run them; arrows move and the record follows.
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void commitData(QWidget* editor) override;
    void closeEditor(QWidget* editor, QAbstractItemDelegate::EndEditHint hint) override;

private:
    void onExpanded(const QModelIndex& index);
    void onCollapsed(const QModelIndex& index);

    ContactTreeModel* model_;
    bool quiet_ = false;
    bool editingLabel_ = false;
    int editedPosition_ = -1;
    // While keys repeat the record is not loaded at every step: only where the cursor rests.
    QTimer follow_;
};
