// SPDX-License-Identifier: GPL-3.0-or-later
#include "tree/ContactTreeController.h"

#include "platform/Dialogs.h"
#include "store/ContactDatabase.h"
#include "store/ContactSchema.h"
#include "store/RecordStore.h"
#include "store/SettingsStore.h"
#include "tree/ContactTreeModel.h"
#include "tree/ContactTreeView.h"
#include "tree/TreeTable.h"
#include "ui/FailureMessage.h"
#include "ui/ShownPerson.h"
#include "ui/WaitCursor.h"

#include <QDir>
#include <QFileInfo>
#include <QKeySequence>
#include <QMenu>
#include <algorithm>

namespace {

// Turns menu commands, shortcuts and label edits of the contact tree into changes of the contact
// table and repeats them in the tree model, where an item's position equals its index in the
// table. When a write fails, reportFailure rebuilds the tree from the table. Adding and renaming
// run in two halves: a start method notes a pending edit and opens the editor, and finishLabelEdit
// writes the result. Adds, cuts and pastes drop the undo of a deletion, since they shift the place
// it remembers. A branch from another database waits in `carried_` between carryClipboard and a
// paste or adoptCarried.
const QString blankName = QStringLiteral("   ");

} // namespace

ContactTreeController::ContactTreeController(ContactTreeView* tree, ContactDatabase& database,
                                             ShownPerson& shown, const SettingsStore& settings,
                                             QObject* parent)
    : QObject(parent), tree_(tree), model_(tree->contactModel()), database_(database),
      shown_(shown), settings_(settings), clipboard_(database), undo_(database) {
    buildMenus();
    connect(tree_, &ContactTreeView::labelEdited, this, &ContactTreeController::finishLabelEdit);
    // Expanding through setExpanded reaches the table by this signal. setExpandedQuietly is for
    // the places where the table is already marked or is written separately.
    connect(tree_, &ContactTreeView::expansionChanged, this,
            &ContactTreeController::writeExpansion);
    connect(tree_, &ContactTreeView::itemRightClicked, this, &ContactTreeController::onRightClick);
    connect(tree_, &ContactTreeView::rightReleasedOnEmptyTree, this,
            &ContactTreeController::onRightReleaseOnEmptyTree);
}

void ContactTreeController::buildMenus() {
    itemMenu_ = new QMenu(tree_);
    itemMenu_->setObjectName(QStringLiteral("右键1"));
    // The kind is fixed for each menu and the icon for each entry. Entries put into `personOnly_`
    // are shown or hidden by onRightClick, depending on the item clicked.
    auto addKinds = [this](QMenu* menu, AddKind kind, bool withGeneralGroups) {
        const std::pair<const char16_t*, int> kinds[] = {{u"男性", contact::MaleIcon},
                                                         {u"女性", contact::FemaleIcon},
                                                         {u"分组", contact::GroupIcon}};
        // The init capture gives the lambda its own copy of the icon; the structured binding lasts
        // only for one turn of the loop.
        for (const auto& [text, icon] : kinds)
            connect(menu->addAction(QString::fromUtf16(text)), &QAction::triggered, this,
                    [this, kind, icon = icon] { startAdd(kind, icon); });
        if (withGeneralGroups) {
            QAction* general = menu->addAction(QStringLiteral("通用组"));
            connect(general, &QAction::triggered, this,
                    &ContactTreeController::addDefaultGroupsHere);
            personOnly_ << general;
        }
    };
    addKinds(itemMenu_->addMenu(QStringLiteral("添加子级项目")), AddKind::Child, true);
    addKinds(itemMenu_->addMenu(QStringLiteral("添加同级项目")), AddKind::Sibling, false);
    // The separator is listed along with the gender menu, so that no stray line remains when that
    // menu is hidden.
    personOnly_ << itemMenu_->addSeparator();
    QMenu* gender = itemMenu_->addMenu(QStringLiteral("改性别"));
    personOnly_ << gender->menuAction();
    connect(gender->addAction(QStringLiteral("设为男性")), &QAction::triggered, this,
            [this] { setGender(1); });
    connect(gender->addAction(QStringLiteral("设为女性")), &QAction::triggered, this,
            [this] { setGender(2); });
    using Mode = SubtreeClipboard::Mode;
    const std::pair<const char16_t*, std::function<void()>> commands[] = {
        {u"重命名",
         [this] {
             startRename();
         }},
        {u"复制此项及子项",
         [this] {
             copySelected();
         }},
        {u"剪切此项及子项",
         [this] {
             cutSelected();
         }},
        {u"粘贴到子项",
         [this] {
             paste(Mode::Child);
         }},
        {u"粘贴到此项前",
         [this] {
             paste(Mode::Before);
         }},
        {u"粘贴到此项后",
         [this] {
             paste(Mode::After);
         }},
    };
    for (const auto& [text, command] : commands) {
        QAction* action = itemMenu_->addAction(QString::fromUtf16(text));
        connect(action, &QAction::triggered, this, command);
        // A widget shortcut works only while a widget holding the action has the focus. Adding the
        // action to the tree makes F2 work with the menu closed and leaves the key alone in other
        // widgets. Delete and undo below are set up the same way.
        if (action->text() == QStringLiteral("重命名")) {
            action->setShortcut(Qt::Key_F2);
            action->setShortcutContext(Qt::WidgetShortcut);
            tree_->addAction(action);
        }
    }
    // The destructive commands stand apart, so that a slip off 粘贴 does not reach them.
    itemMenu_->addSeparator();
    QAction* remove = itemMenu_->addAction(QStringLiteral("删除此项及子项"));
    remove->setShortcut(Qt::Key_Delete);
    remove->setShortcutContext(Qt::WidgetShortcut);
    connect(remove, &QAction::triggered, this, &ContactTreeController::deleteSelected);
    tree_->addAction(remove);
    undoAction_ = itemMenu_->addAction(QStringLiteral("撤销删除"));
    undoAction_->setObjectName(QStringLiteral("撤销删除"));
    undoAction_->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Z));
    undoAction_->setShortcutContext(Qt::WidgetShortcut);
    // A disabled action does not answer its shortcut either, so Ctrl+Z does nothing until a
    // deletion can be undone.
    undoAction_->setEnabled(false);
    connect(undoAction_, &QAction::triggered, this, &ContactTreeController::undoDelete);
    tree_->addAction(undoAction_);

    emptyTreeMenu_ = new QMenu(tree_);
    emptyTreeMenu_->setObjectName(QStringLiteral("右键2"));
    addKinds(emptyTreeMenu_->addMenu(QStringLiteral("添加项目")), AddKind::Top, false);
    emptyTreeMenu_->addAction(undoAction_); // deleting "我" leaves the tree empty
}

int ContactTreeController::selected() const {
    return tree_->currentPosition();
}

// Keeps the action in step with `undo_`. Call it before a change that moves items, because the
// place noted for the deleted branch would no longer fit.
void ContactTreeController::forgetDeletion() {
    undo_.forget();
    undoAction_->setEnabled(false);
}

void ContactTreeController::buildTree() {
    forgetDeletion(); // a table read afresh may have changed under the kept place
    const TableReader table = database_.contacts();
    model_->reset(treetable::readItems(table, 0, table.count()));
    tree_->applyStoredExpansion();
}

void ContactTreeController::clearTree() {
    forgetDeletion();
    model_->clear();
}

void ContactTreeController::revealPosition(int position) {
    tree_->selectPosition(position);
    if (model_->indexAt(position).isValid())
        tree_->setExpanded(model_->indexAt(position), true); // recorded like a click on it
}

// A person can stand at several places in the tree, each with a row of its own, so the name and
// icons are read and set for every position.
void ContactTreeController::refreshPerson(int itemNumber) {
    RecordStore& store = database_.store();
    for (int position : database_.positionsOf(itemNumber)) {
        contact::goToIndex(store, position);
        model_->setText(position, store.readText(contact::itemName));
        model_->setIcons(position, store.readInt(contact::iconIndex),
                         store.readInt(contact::selectedIconIndex));
    }
}

void ContactTreeController::insertFromTable(int first, int count) {
    model_->insertItems(treetable::readItems(database_.contacts(), first, count));
}

// The model follows only after the table has taken the change, so false means that both still
// agree on the old state.
bool ContactTreeController::recordExpansion(int position, bool expanded) {
    RecordStore& store = database_.store();
    store.selectTable(ContactDatabase::alias());
    if (store.isReadOnly()) {
        // Opening and closing branches of a read-only database is kept in the view only.
        model_->setStoredExpanded(position, expanded);
        return true;
    }
    const std::optional<int> icon = treetable::recordExpansion(store, position, expanded);
    if (!icon)
        return false;
    model_->setStoredExpanded(position, expanded);
    // The icon can change with the expansion, so the table function returns it. The selected icon
    // is the next number: 4 goes with 5.
    model_->setIcons(position, *icon, *icon + 1);
    return true;
}

// Adds the failure message that recordExpansion leaves to its caller. startAdd calls
// recordExpansion directly, to report the failure as its own and stop.
void ContactTreeController::writeExpansion(int position, bool expanded) {
    if (!recordExpansion(position, expanded))
        reportFailure(QStringLiteral("记录展开状态"));
}

void ContactTreeController::reportFailure(const QString& what) {
    reportFailedChange(what);
    // The tree shows the table as it is again.
    const int current = selected();
    // The selection is read before the rebuild and then capped, as the new tree may be shorter. If
    // position 7 was selected and seven items remain, 6 is selected; an empty tree gives -1.
    buildTree();
    tree_->selectPosition(std::min(current, model_->count() - 1));
}

// Places a blank item in the model and opens its editor. The record is written later by
// finishLabelEdit, so until then the model holds one item more than the table.
void ContactTreeController::startAdd(AddKind kind, int icon) {
    if (!database_.isOpen())
        return;
    const int current = selected();
    // -1 stands for no parent. Top keeps it, while Sibling takes the parent of the selected item.
    int parent = -1;
    if (kind == AddKind::Child)
        parent = current;
    else if (kind == AddKind::Sibling)
        parent = model_->parentPosition(current);
    // Child and Sibling need a selected item to refer to; Top does not, since it is offered on an
    // empty tree.
    if (kind != AddKind::Top && current < 0)
        return;
    // The parent opens as if the user had opened it; a failure ends the add at once.
    if (kind == AddKind::Child && !tree_->isExpandedAt(parent)) {
        if (!recordExpansion(parent, true)) {
            reportFailure(QStringLiteral("添加项目"));
            return;
        }
        tree_->setExpandedQuietly(parent, true);
    }
    const int position = model_->appendChild(parent, blankName, icon);
    const QString prefix = kind == AddKind::Child ? QStringLiteral("B") : QStringLiteral("A");
    // A or B tells finishLabelEdit that an item is being added, C1 that one is renamed. Icons come
    // in pairs, so icon 4 gives 4 / 2 + 1 = 3 and a child "B3". Only the letter is read back; the
    // icon comes from the model.
    pendingEdit_ = prefix + QString::number(icon / 2 + 1);
    // Both pending fields are set before the editor opens, since finishLabelEdit depends on the
    // kind. While pendingItem_ is 0 or more, deleting and undoing are refused and a right click
    // leads back to this item.
    pendingItem_ = position;
    tree_->selectPosition(position);
    tree_->editLabel(position);
}

void ContactTreeController::startRename() {
    const int current = selected();
    if (current < 0)
        return;
    pendingEdit_ = QStringLiteral("C1");
    pendingItem_ = current;
    // Kept so that a label left as it was writes nothing.
    renameOldText_ = model_->textAt(current);
    tree_->editLabel(current);
}

void ContactTreeController::finishLabelEdit(int position, const QString& text, bool cancelled) {
    // The pending state is taken and cleared first, so it is over on every way out and before a
    // message or signal below can lead back into this class.
    const QString kind = pendingEdit_;
    pendingEdit_.clear();
    pendingItem_ = -1;
    if (kind.startsWith(u'A') || kind.startsWith(u'B')) {
        const int icon = model_->iconAt(position);
        // Cancelling does not withdraw an add: the item is stored as 未命名, and so is a name made of
        // spaces. In a new name the spaces are removed altogether, so "A B" becomes "AB".
        QString name = cancelled ? QString() : text;
        name.remove(u' ');
        name.remove(u'\u3000'); // the full-width space too
        if (name.isEmpty())
            name = QStringLiteral("未命名");
        forgetDeletion();
        // A new person's 姓名 is the name given in the tree, not typed a second time.
        if (treeedit::insertItemRecord(database_, name, position, model_->parentPosition(position),
                                       icon, true) == 0) {
            // The rebuild also takes away the new item, which the table did not accept.
            reportFailure(QStringLiteral("添加项目"));
            return;
        }
        model_->setText(position, name);
        emit showRecordRequested(position);
    } else if (kind == QStringLiteral("C1")) {
        // The spaces are removed from a copy for this test only; a rename stores the text as
        // typed.
        if (cancelled || QString(text).remove(u' ').isEmpty() || text == renameOldText_)
            return;
        const auto changed = treeedit::renameItem(database_, position, text);
        if (!changed) {
            reportFailure(QStringLiteral("重命名"));
            return;
        }
        // One rename can change several items, and each position returned gets the new text.
        for (int item : *changed)
            model_->setText(item, text);
        emit showRecordRequested(position);
    }
}

// Must run before the branch is removed, while its positions still hold. The pages are cleared
// when the top of the branch is a person, or when the shown record lies within it: for a branch at
// 3 to 5, a shown position of 4 is found.
void ContactTreeController::clearPagesIfRemoving(int position) {
    const int last = model_->lastInSubtree(position);
    bool holdsShown = contact::isPersonIcon(model_->iconAt(position));
    for (int k = position; !holdsShown && shown_.isShown() && k <= last; ++k)
        holdsShown = k == shown_.position();
    if (holdsShown)
        emit recordPagesCleared();
}

// Repeats a committed deletion in the model and view. `parentPosition` has to be read before the
// removal; it stays valid afterwards because a parent stands in front of its subtree.
void ContactTreeController::mirrorDeletion(const treeedit::Deletion& deletion, int parentPosition) {
    model_->removeSubtree(deletion.first);
    if (deletion.parentClosed) {
        model_->setIcons(deletion.parentIndex, contact::GroupIcon, contact::GroupIcon + 1);
        model_->setStoredExpanded(deletion.parentIndex, false);
        tree_->setExpandedQuietly(deletion.parentIndex, false);
    }
    if (model_->count() == 0)
        return;
    const int a = deletion.first;
    // The item that moved into the gap is selected if it is a sibling of the deleted one,
    // otherwise the item before the gap. After removing 5 and 6, the former 7 stands at 5; if its
    // parent differs, 4 is selected.
    const int next = a < model_->count() && model_->parentPosition(a) == parentPosition ? a : a - 1;
    if (next >= 0) {
        tree_->selectPosition(next);
        emit showRecordRequested(next);
    }
}

void ContactTreeController::deleteSelected() {
    const int a = selected();
    // During a label edit the new item may not be in the table yet, so a position in the tree
    // could mean another row there.
    if (a < 0 || !database_.isOpen() || pendingItem_ >= 0)
        return;
    const auto extent = undo_.extentOf(a);
    if (!extent)
        return;
    // A single group with nothing below it is deleted without a question; a person or a branch
    // needs a yes.
    if (extent->below > 0 || contact::isPersonIcon(model_->iconAt(a))) {
        const QString question =
            extent->below > 0
                ? QStringLiteral("确定删除“%1”及其下%2项？").arg(extent->name).arg(extent->below)
                : QStringLiteral("确定删除“%1”？").arg(extent->name);
        if (!dialogs().askQuestion(question, questionCaption(), Dialogs::Buttons::YesNo))
            return;
    }
    WaitCursor wait;
    const int parent = model_->parentPosition(a);
    clearPagesIfRemoving(a);
    const auto deletion = undo_.deleteBranch(a);
    if (!deletion) {
        reportFailure(QStringLiteral("删除"));
        return;
    }
    mirrorDeletion(*deletion, parent);
    undoAction_->setEnabled(undo_.canUndo());
}

void ContactTreeController::undoDelete() {
    if (!database_.isOpen() || pendingItem_ >= 0 || !undo_.canUndo())
        return;
    WaitCursor wait;
    const auto restored = undo_.undo();
    if (!restored) {
        forgetDeletion();
        reportFailure(QStringLiteral("撤销删除"));
        return;
    }
    undoAction_->setEnabled(false);
    insertFromTable(restored->first, restored->count);
    for (int k = restored->first; k < restored->first + restored->count; ++k)
        if (model_->storedExpanded(k))
            tree_->setExpandedQuietly(k, true);
    // The table marks the path down to the parent expanded; the view follows.
    for (int up = restored->parent; up >= 0; up = model_->parentPosition(up)) {
        model_->setStoredExpanded(up, true);
        tree_->setExpandedQuietly(up, true);
        const TableReader table = database_.contacts();
        if (const int record = contact::recordOfIndex(table, up))
            model_->setIcons(up, table.at(record).integer(contact::iconIndex),
                             table.at(record).integer(contact::selectedIconIndex));
    }
    tree_->selectPosition(restored->first);
    emit showRecordRequested(restored->first);
}

// Acts on the person shown on the pages, not on the tree's selection. onRightClick asks for the
// clicked item's record before its menu opens, so the two belong together. The menu passes 1 for
// 男性 and 2 for 女性.
void ContactTreeController::setGender(int gender) {
    if (!database_.isOpen() || !shown_.isShown())
        return;
    WaitCursor wait;
    const int number = shown_.itemNumber();
    if (!treeedit::setGender(database_, number, gender)) {
        reportFailure(QStringLiteral("改性别"));
        return;
    }
    refreshPerson(number);
    emit genderChanged(number, gender);
}

void ContactTreeController::addDefaultGroupsHere() {
    const int a = selected();
    if (a < 0 || !database_.isOpen())
        return;
    WaitCursor wait;
    // The groups go in behind the whole subtree of a, so the place is worked out before the table
    // grows. With a at 3 and its subtree ending at 6, the first group stands at 7.
    const int first = model_->lastInSubtree(a) + 1;
    const QStringList groups = treetable::defaultGroupList(settings_.groups());
    forgetDeletion();
    if (!treeedit::addDefaultGroups(database_, a, groups)) {
        reportFailure(QStringLiteral("添加通用组"));
        return;
    }
    insertFromTable(first, static_cast<int>(groups.size()));
    // The path down to the item is marked expanded in the table; the view follows.
    for (int up = a; up >= 0; up = model_->parentPosition(up)) {
        model_->setStoredExpanded(up, true);
        tree_->setExpandedQuietly(up, true);
    }
    tree_->selectPosition(a);
}

void ContactTreeController::copySelected() {
    const int a = selected();
    if (a < 0 || !database_.isOpen())
        return;
    WaitCursor wait;
    if (!clipboard_.copyBranch(a)) {
        reportFailure(QStringLiteral("复制"));
        return;
    }
    carried_.reset(); // the clipboard holds the newer branch
}

void ContactTreeController::cutSelected() {
    const int a = selected();
    if (a < 0 || !database_.isOpen())
        return;
    WaitCursor wait;
    const int parent = model_->parentPosition(a);
    if (clipboard_.isOnlyTopItem(a))
        return; // the only top item stays
    // Comes after the test for the only top item, so a refused cut leaves an earlier deletion
    // undoable.
    forgetDeletion();
    clearPagesIfRemoving(a);
    const auto deletion = clipboard_.cutBranch(a);
    if (!deletion) {
        reportFailure(QStringLiteral("剪切"));
        return;
    }
    carried_.reset();
    mirrorDeletion(*deletion, parent);
    // mirrorDeletion has just selected a neighbour. Clearing the current item means that a target
    // has to be chosen before the next paste.
    tree_->setCurrentIndex({});
}

void ContactTreeController::paste(SubtreeClipboard::Mode mode) {
    const int a = selected();
    if (a < 0 || !database_.isOpen())
        return;
    RecordStore& store = database_.store();
    if (!store.isOpen(ContactDatabase::workAlias())) {
        dialogs().showMessage(QStringLiteral("剪贴板工作表不可用，无法粘贴。"), infoCaption());
        return;
    }
    // The database's own clipboard first (a cut of its own may be the only copy of a branch),
    // then a branch carried from another database.
    if (clipboard_.isEmpty()) {
        if (carried_)
            pasteCarried(mode, a);
        else
            dialogs().showMessage(QStringLiteral("剪贴板中没有可粘贴的项目：请先用“复制此项及子项”"
                                                 "或“剪切此项及子项”。"),
                                  infoCaption());
        return;
    }
    WaitCursor wait;
    forgetDeletion();
    const auto pasted = clipboard_.pasteBranch(mode, a);
    if (!pasted) {
        reportFailure(QStringLiteral("粘贴"));
        return;
    }
    mirrorPaste(mode, a, pasted->first, pasted->count);
}

void ContactTreeController::pasteCarried(SubtreeClipboard::Mode mode, int a) {
    std::optional<CarriedBranch::Pasted> pasted;
    // Copied now because `carried_` may be reset before the message below needs the path.
    const bool cut = carried_->fromCut();
    const QString source = carried_->sourceDatabase();
    {
        // The inner block ends the wait cursor before a message box can open.
        WaitCursor wait;
        forgetDeletion();
        pasted = carried_->pasteInto(database_, mode, a);
    }
    if (!pasted) {
        reportFailure(QStringLiteral("粘贴"));
        return;
    }
    // A carried copy stays and can be pasted again, with fresh numbers each time.
    if (cut)
        carried_.reset(); // a cut branch is pasted once
    mirrorPaste(mode, a, pasted->first, pasted->count);
    if (pasted->sourceStillHoldsCut)
        dialogs().showMessage(
            QStringLiteral("剪切的项目已粘贴到本数据库，但未能从“%1”的剪贴板中清除："
                           "下次打开那个数据库时仍会提示这项剪切，可不再粘贴。")
                .arg(QDir::toNativeSeparators(source)),
            infoCaption());
}

void ContactTreeController::mirrorPaste(SubtreeClipboard::Mode mode, int a, int first, int count) {
    insertFromTable(first, count);
    // In Child mode the new rows stand behind a, so a still names the target. After a paste in
    // front of it, the same position belongs to the first pasted row.
    if (mode == SubtreeClipboard::Mode::Child) {
        // The table marks the path down to the target expanded; the target opens.
        for (int up = model_->parentPosition(a); up >= 0; up = model_->parentPosition(up)) {
            model_->setStoredExpanded(up, true);
            tree_->setExpandedQuietly(up, true);
        }
        tree_->setExpandedQuietly(a, true);
        // The quiet opening above leaves the table alone, so the target's expansion is recorded
        // here, along with its icon.
        writeExpansion(a, true);
        tree_->selectPosition(a);
    }
}

// Call it while the source database is still open. An empty clipboard leaves an earlier carried
// branch in place, so it survives passing through a database where nothing was copied.
void ContactTreeController::carryClipboard() {
    if (auto branch = CarriedBranch::takeFrom(database_))
        carried_ = std::move(branch);
}

// In a database other than its source, the branch stays carried. Back in its source it is dropped:
// a cut is still in the clipboard there, since pasteInto clears that only after a paste, and a
// copy is written back unless the clipboard has content of its own.
void ContactTreeController::adoptCarried() {
    if (!carried_ || !database_.isOpen() ||
        QFileInfo(carried_->sourceDatabase()).absoluteFilePath() !=
            QFileInfo(database_.path()).absoluteFilePath())
        return;
    // Back home: a copy is in the clipboard again as it was, with its own numbers.
    if (!carried_->fromCut() && clipboard_.isEmpty() && !carried_->restoreInto(database_))
        reportFailure(QStringLiteral("恢复剪贴板"));
    carried_.reset();
}

void ContactTreeController::onRightClick(int position, const QPoint& globalPosition) {
    if (pendingItem_ >= 0) {
        tree_->selectPosition(pendingItem_);
        return;
    }
    emit showRecordRequested(position);
    // Icon numbers below GroupIcon belong to persons; for other items the entries in `personOnly_`
    // are hidden.
    const bool person = model_->iconAt(position) < contact::GroupIcon;
    for (QAction* action : personOnly_)
        action->setVisible(person);
    undoAction_->setEnabled(undo_.canUndo());
    // Rows are placed on a 30-pixel grid below the tree's top edge.
    const int top = tree_->mapToGlobal(QPoint(0, 0)).y();
    // The integer division rounds down to the start of the row. A click 75 pixels below the top
    // gives 75 / 30 * 30 + 22 = 82, and clicks from 60 to 89 open the menu at that same height.
    const int y = top + (globalPosition.y() - top) / 30 * 30 + 22;
    itemMenu_->popup(QPoint(globalPosition.x(), y));
}

// The undo entry is refreshed here too, because a deletion that emptied the tree can be taken back
// from this menu. Without an open database there is nothing to add to, so a signal asks for
// another choice.
void ContactTreeController::onRightReleaseOnEmptyTree(const QPoint& globalPosition) {
    if (database_.isOpen()) {
        undoAction_->setEnabled(undo_.canUndo());
        emptyTreeMenu_->popup(globalPosition);
    } else
        emit chooseActionRequested();
}
