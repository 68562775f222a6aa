#include "tree/ContactTreeController.h"

#include "app/ProgramState.h"
#include "store/ContactDatabase.h"
#include "store/ContactSchema.h"
#include "store/RecordStore.h"
#include "tree/ContactTreeWidget.h"
#include "tree/TreeTable.h"

#include <QApplication>
#include <QMenu>

namespace {

// Shows the wait cursor for the life of the object.
struct WaitCursor {
    WaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~WaitCursor() { QApplication::restoreOverrideCursor(); }
};

const QString blankName = QStringLiteral("   ");

} // namespace

ContactTreeController::ContactTreeController(ContactTreeWidget* tree, ContactDatabase& database,
                                             ProgramState& state,
                                             std::function<QStringList()> defaultGroups,
                                             QObject* parent)
    : QObject(parent), tree_(tree), database_(database), state_(state),
      defaultGroups_(std::move(defaultGroups)), clipboard_(database) {
    buildMenus();
    connect(tree_, &ContactTreeWidget::labelEdited, this, &ContactTreeController::finishLabelEdit);
    connect(tree_, &ContactTreeWidget::itemRightClicked, this,
            &ContactTreeController::onRightClick);
    connect(tree_, &ContactTreeWidget::rightReleasedOnEmptyTree, this,
            &ContactTreeController::onRightReleaseOnEmptyTree);
}

void ContactTreeController::buildMenus() {
    itemMenu_ = new QMenu(tree_);
    itemMenu_->setObjectName(QStringLiteral("右键1"));
    auto addKinds = [this](QMenu* menu, AddKind kind, bool withGeneralGroups) {
        const std::pair<const char16_t*, int> kinds[] = {{u"男性", contact::MaleIcon},
                                                         {u"女性", contact::FemaleIcon},
                                                         {u"分组", contact::GroupIcon}};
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
        {u"删除此项及子项",
         [this] {
             deleteSelected();
         }},
    };
    for (const auto& [text, command] : commands)
        connect(itemMenu_->addAction(QString::fromUtf16(text)), &QAction::triggered, this, command);

    emptyTreeMenu_ = new QMenu(tree_);
    emptyTreeMenu_->setObjectName(QStringLiteral("右键2"));
    addKinds(emptyTreeMenu_->addMenu(QStringLiteral("添加项目")), AddKind::Top, false);
}

int ContactTreeController::selected() const {
    return tree_->positionOf(tree_->currentItem());
}

void ContactTreeController::startAdd(AddKind kind, int icon) {
    if (!database_.isOpen())
        return;
    const int current = selected();
    int parent = -1;
    if (kind == AddKind::Child)
        parent = current;
    else if (kind == AddKind::Sibling)
        parent = tree_->parentPosition(current);
    if (kind != AddKind::Top && current < 0)
        return;
    const int position = tree_->insertItem(parent, blankName, icon);
    if (kind == AddKind::Child)
        tree_->itemAt(parent)->setExpanded(true); // the expand handler records it
    const QString prefix = kind == AddKind::Child ? QStringLiteral("B") : QStringLiteral("A");
    pendingEdit_ = prefix + QString::number(icon / 2 + 1);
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
    renameOldText_ = tree_->itemAt(current)->text(0);
    tree_->editLabel(current);
}

void ContactTreeController::finishLabelEdit(int position, const QString& text, bool cancelled) {
    const QString kind = pendingEdit_;
    pendingEdit_.clear();
    pendingItem_ = -1;
    if (kind.startsWith(u'A') || kind.startsWith(u'B')) {
        const int icon = tree_->iconOf(position);
        QString name = cancelled ? QString() : text;
        name.remove(u' ');
        if (name.isEmpty())
            name = QStringLiteral("未命名");
        treeedit::insertItemRecord(database_, name, position, tree_->parentPosition(position),
                                   icon);
        tree_->setItemText(position, name);
        emit showRecordRequested(position);
    } else if (kind == QStringLiteral("C1")) {
        if (cancelled || QString(text).remove(u' ').isEmpty() || text == renameOldText_)
            return;
        for (int changed : treeedit::renameItem(database_, position, text))
            tree_->setItemText(changed, text);
        emit showRecordRequested(position);
    }
}

void ContactTreeController::mirrorDeletion(const treeedit::Deletion& deletion, int parentPosition) {
    tree_->removeItems(deletion.first, deletion.last);
    if (deletion.parentClosed) {
        tree_->setItemIcons(deletion.parentIndex, contact::GroupIcon);
        tree_->setExpandedQuietly(deletion.parentIndex, false);
    }
    if (tree_->itemCount() == 0)
        return;
    const int a = deletion.first;
    const int next =
        a < tree_->itemCount() && tree_->parentPosition(a) == parentPosition ? a : a - 1;
    if (next >= 0) {
        tree_->selectPosition(next);
        emit showRecordRequested(next);
    }
}

void ContactTreeController::deleteSelected() {
    const int a = selected();
    if (a < 0 || !database_.isOpen())
        return;
    const int parent = tree_->parentPosition(a);
    if (contact::isPersonIcon(tree_->iconOf(a))) {
        state_.shownPath = QStringLiteral("无");
        emit recordPagesCleared();
    }
    mirrorDeletion(treeedit::deleteSubtree(database_, a), parent);
}

void ContactTreeController::setGender(int gender) {
    if (!database_.isOpen() || state_.shownItemNumber == 0)
        return;
    WaitCursor wait;
    const int icon = gender == 2 ? contact::FemaleIcon : contact::MaleIcon;
    tree_->setItemIcons(selected(), icon);
    for (int position : treeedit::setGender(database_, state_.shownItemNumber, gender))
        tree_->setItemIcons(position, icon);
    emit genderChanged(gender);
}

void ContactTreeController::addDefaultGroupsHere() {
    const int a = selected();
    if (a < 0 || !database_.isOpen())
        return;
    WaitCursor wait;
    database_.addDefaultGroups(a, defaultGroups_());
    tree_->buildTree();
    tree_->selectPosition(a);
}

void ContactTreeController::copySelected() {
    const int a = selected();
    if (a < 0 || !database_.isOpen())
        return;
    WaitCursor wait;
    clipboard_.copyBranch(a);
}

void ContactTreeController::cutSelected() {
    const int a = selected();
    if (a < 0 || !database_.isOpen())
        return;
    WaitCursor wait;
    const int parent = tree_->parentPosition(a);
    if (contact::isPersonIcon(tree_->iconOf(a))) {
        state_.shownPath = QStringLiteral("无");
        emit recordPagesCleared();
    }
    if (const auto deletion = clipboard_.cutBranch(a)) {
        mirrorDeletion(*deletion, parent);
        tree_->setCurrentItem(nullptr);
    }
}

void ContactTreeController::paste(SubtreeClipboard::Mode mode) {
    const int a = selected();
    if (a < 0 || !database_.isOpen())
        return;
    WaitCursor wait;
    clipboard_.pasteBranch(mode, a);
    tree_->buildTree();
    if (mode == SubtreeClipboard::Mode::Child) {
        tree_->openGroup(a);
        tree_->selectPosition(a);
    }
}

void ContactTreeController::onRightClick(int position, const QPoint& globalPosition) {
    if (pendingItem_ >= 0) {
        tree_->selectPosition(pendingItem_);
        return;
    }
    emit showRecordRequested(position);
    const bool person = tree_->iconOf(position) < contact::GroupIcon;
    for (QAction* action : personOnly_)
        action->setVisible(person);
    // Rows are placed on a 30-pixel grid below the tree's top edge.
    const int top = tree_->mapToGlobal(QPoint(0, 0)).y();
    const int y = top + (globalPosition.y() - top) / 30 * 30 + 22;
    itemMenu_->popup(QPoint(globalPosition.x(), y));
}

void ContactTreeController::onRightReleaseOnEmptyTree(const QPoint& globalPosition) {
    if (database_.isOpen())
        emptyTreeMenu_->popup(globalPosition);
    else
        emit chooseActionRequested();
}
