// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "tree/ExportScope.h"

#include <QHash>
#include <QIdentityProxyModel>
#include <QSet>
#include <QTreeView>

class ContactTreeModel;
class QMenu;

// The contact tree with a check box on every item: the same items, positions and icons as
// 树型框1, and check marks and group pictures (open or closed here) of its own.
class CheckableTreeModel : public QIdentityProxyModel {
    Q_OBJECT
public:
    explicit CheckableTreeModel(ContactTreeModel* source, QObject* parent = nullptr);

    bool isChecked(int position) const;
    void setChecked(int position, bool checked);
    QList<int> checkedPositions() const;
    void clearChecks();
    // The icon this view shows for the item (selected: icon + 1); forgotten by resetIcons.
    void setViewIcon(const QModelIndex& index, int icon);
    void resetIcons();

    QVariant data(const QModelIndex& index, int role) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role) override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

signals:
    // A box was ticked or unticked, by the user or through setChecked.
    void checkToggled(int position, bool checked);
    // Every mark is gone at once: the tree was emptied or rebuilt.
    void checksForgotten();

private:
    ContactTreeModel* source_;
    QSet<const void*> checked_;     // the source items, which keep their identity through edits
    QHash<const void*, int> icons_; // groups opened or closed in this view
};

// 树型框2: the selection tree of the mail and export pages, in the place of 树型框1. Empty
// until it is filled; emptying it also forgets the check marks. Its menu "右键3" offers what
// suits the page it serves and the kind of the item.
class SelectionTreeView : public QTreeView {
    Q_OBJECT
public:
    enum class Purpose { Mail, Export };

    explicit SelectionTreeView(ContactTreeModel* model, QWidget* parent = nullptr);

    CheckableTreeModel* checkableModel() const { return checkable_; }
    bool isFilled() const { return model() != nullptr; }
    Purpose purpose() const { return purpose_; }
    // The items of 树型框1 with its open groups open.
    void fill(Purpose purpose);
    void empty();
    int currentPosition() const;
    void selectPosition(int position);
    QMenu* menu() const { return menu_; }
    // Where "右键3" opens for a right-click at `pointer` (global): 5 pixels to its right, and
    // 22 pixels below the top of the 30-pixel band of the tree it lies in.
    QPoint menuPosition(const QPoint& pointer) const;
    // Makes the menu's items available for the current item and opens it at `pointer`.
    void openMenu(const QPoint& pointer);

signals:
    // 添加个人主邮箱 / 添加全部个人邮箱 (`both`) on a person, the 分组人员 forms on a group.
    void addressesRequested(int position, bool group, bool both);
    // On the mail page: the box of a person or group was ticked or unticked.
    void tickToggled(int position, bool group, bool ticked);
    void scopeRequested(int position, exportscope::Command command);

protected:
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    void prepareMenu();

    ContactTreeModel* source_;
    CheckableTreeModel* checkable_;
    QMenu* menu_;
    Purpose purpose_ = Purpose::Mail;
    QList<QAction*> personMail_, groupMail_, personScope_, groupScope_;
};
