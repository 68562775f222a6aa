// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "tree/CarriedBranch.h"
#include "tree/DeletionUndo.h"
#include "tree/SubtreeClipboard.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

class ContactDatabase;
class ContactTreeModel;
class ContactTreeView;
class QAction;
class QMenu;
class SettingsStore;
class ShownPerson;

// The commands of the contact tree: loading it, the pop-up menus, adding with an in-place
// name, renaming, deleting, gender, default groups, the branch clipboard and the expansion
// state. The table changes first through the tree logic; the model follows it in place.
class ContactTreeController : public QObject {
    Q_OBJECT
public:
    enum class AddKind { Sibling, Child, Top };

    ContactTreeController(ContactTreeView* tree, ContactDatabase& database, ShownPerson& shown,
                          const SettingsStore& settings, QObject* parent = nullptr);

    QMenu* itemMenu() const { return itemMenu_; }
    QMenu* emptyTreeMenu() const { return emptyTreeMenu_; }
    const QString& pendingEdit() const { return pendingEdit_; }
    int pendingItem() const { return pendingItem_; }

    // Every item from the contacts table, with the expansion it stores.
    void buildTree();
    void clearTree();
    // Selects the item and opens it (a search result).
    void revealPosition(int position);
    // The texts and icons of every item of the person, as the table holds them now.
    void refreshPerson(int itemNumber);

    void startAdd(AddKind kind, int icon);
    void startRename();
    // Asks first when a person or an item with children goes; the branch is kept for undo.
    void deleteSelected();
    // Puts the last deleted branch back at its place (撤销删除, Ctrl+Z in the tree).
    void undoDelete();
    QAction* undoAction() const { return undoAction_; }
    void setGender(int gender);
    void addDefaultGroupsHere();
    void copySelected();
    void cutSelected();
    void paste(SubtreeClipboard::Mode mode);
    // A branch cut before the program last ended and not pasted yet, still in the clipboard.
    std::optional<SubtreeClipboard::PendingCut> pendingCut() { return clipboard_.pendingCut(); }
    // Before the open database closes: what its clipboard holds is kept in memory, to be
    // pasted into the database opened next (with numbers of that database).
    void carryClipboard();
    // After a database opened: a branch carried from this same database goes back into its
    // clipboard as it was (a cut is still there anyway).
    void adoptCarried();
    bool hasCarried() const { return carried_.has_value(); }

signals:
    void showRecordRequested(int position);
    // The shown person is no longer in the tree (or its record is being removed).
    void recordPagesCleared();
    void genderChanged(int itemNumber, int gender);
    void chooseActionRequested();

private:
    void buildMenus();
    void finishLabelEdit(int position, const QString& text, bool cancelled);
    // Writes an expansion and gives the model its icons; false when it could not be written.
    bool recordExpansion(int position, bool expanded);
    void writeExpansion(int position, bool expanded);
    // One message for a failed edit, then the tree as the table holds it.
    void reportFailure(const QString& what);
    void onRightClick(int position, const QPoint& globalPosition);
    void onRightReleaseOnEmptyTree(const QPoint& globalPosition);
    void mirrorDeletion(const treeedit::Deletion& deletion, int parentPosition);
    // Clears the pages when the item at `position` is a person or holds the shown person.
    void clearPagesIfRemoving(int position);
    // The view after a paste of `count` items from `first`, with the target opened for a child.
    void mirrorPaste(SubtreeClipboard::Mode mode, int a, int first, int count);
    void pasteCarried(SubtreeClipboard::Mode mode, int a);
    // Puts table records first … first + count − 1 into the model.
    void insertFromTable(int first, int count);
    int selected() const;
    // The last deletion can no longer be put back at its place: the tree's shape changed.
    void forgetDeletion();

    ContactTreeView* tree_;
    ContactTreeModel* model_;
    ContactDatabase& database_;
    ShownPerson& shown_;
    const SettingsStore& settings_;
    SubtreeClipboard clipboard_;
    DeletionUndo undo_;
    std::optional<CarriedBranch> carried_; // a branch copied or cut in another database
    QAction* undoAction_ = nullptr;
    QMenu* itemMenu_;
    QMenu* emptyTreeMenu_;
    QList<QAction*> personOnly_;
    QString pendingEdit_;
    int pendingItem_ = -1;
    QString renameOldText_;
};
