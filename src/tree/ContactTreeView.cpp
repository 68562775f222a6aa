// SPDX-License-Identifier: GPL-3.0-or-later
#include "tree/ContactTreeView.h"

#include "tree/ContactTreeModel.h"

#include <QAction>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>

// Turns mouse, keyboard and expansion events of the tree into signals that carry item positions,
// leaving the reaction to whoever is connected. The quiet_ flag suppresses expansion signals while
// code or a row removal changes the tree, so listeners hear of user actions. Moving by keyboard
// reports the item through a short timer, whereas a click or Enter reports it at once. A label
// edit runs from editLabel to closeEditor, which hands over the typed text without writing it to
// the model.
ContactTreeView::ContactTreeView(ContactTreeModel* model, QWidget* parent)
    : QTreeView(parent), model_(model) {
    setObjectName(QStringLiteral("树型框1"));
    setHeaderHidden(true);
    setIconSize(QSize(16, 16));
    setUniformRowHeights(true);
    // With no triggers set, an editor opens only through the explicit edit() call in editLabel.
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setModel(model);
    // Each further key move restarts the 150 ms wait, so holding an arrow key reports only the
    // item where it stops.
    follow_.setSingleShot(true);
    follow_.setInterval(150);
    connect(&follow_, &QTimer::timeout, this, [this] {
        // Checked again on firing, because the current item may have gone or an edit may have
        // begun during the wait.
        if (currentIndex().isValid() && !editingLabel_)
            emit itemChosen(currentPosition());
    });
    connect(this, &QTreeView::expanded, this, &ContactTreeView::onExpanded);
    connect(this, &QTreeView::collapsed, this, &ContactTreeView::onCollapsed);
    connect(this, &QTreeView::clicked, this, [this](const QModelIndex& index) {
        if (index.isValid())
            emit itemChosen(model_->positionOf(index));
    });
    // An item removed by an edit is not a collapse made by the user.
    connect(model, &QAbstractItemModel::rowsAboutToBeRemoved, this, [this] { quiet_ = true; });
    connect(model, &QAbstractItemModel::rowsRemoved, this, [this] { quiet_ = false; });
}

int ContactTreeView::itemCount() const {
    return model_->count();
}

int ContactTreeView::currentPosition() const {
    return model_->positionOf(currentIndex());
}

void ContactTreeView::selectPosition(int position) {
    const QModelIndex index = model_->indexAt(position);
    if (index.isValid())
        setCurrentIndex(index);
}

bool ContactTreeView::isExpandedAt(int position) const {
    return isExpanded(model_->indexAt(position));
}

void ContactTreeView::setExpandedQuietly(int position, bool expanded) {
    const QModelIndex index = model_->indexAt(position);
    if (!index.isValid())
        return;
    quiet_ = true;
    setExpanded(index, expanded);
    quiet_ = false;
}

void ContactTreeView::applyStoredExpansion() {
    quiet_ = true;
    for (int k = 0; k < model_->count(); ++k)
        if (model_->storedExpanded(k))
            setExpanded(model_->indexAt(k), true);
    // The first item is opened whatever its stored flag says; being quiet, this is not reported as
    // a change.
    if (model_->count() > 0)
        setExpanded(model_->indexAt(0), true);
    quiet_ = false;
}

void ContactTreeView::onExpanded(const QModelIndex& index) {
    if (!quiet_)
        emit expansionChanged(model_->positionOf(index), true);
}

void ContactTreeView::onCollapsed(const QModelIndex& index) {
    if (quiet_)
        return;
    const int position = model_->positionOf(index);
    emit expansionChanged(position, false);
    // Starts at the parent of the current item, so collapsing the current item itself does not
    // count, only collapsing one of its ancestors.
    for (QModelIndex up = currentIndex().parent(); up.isValid(); up = up.parent()) {
        if (up == index) {
            emit collapsedAroundSelection(position);
            break;
        }
    }
}

void ContactTreeView::editLabel(int position) {
    const QModelIndex index = model_->indexAt(position);
    if (!index.isValid())
        return;
    // Must come before edit(), which refuses an item whose flags lack ItemIsEditable.
    model_->setEditablePosition(position);
    editingLabel_ = true;
    editedPosition_ = position;
    edit(index);
}

// The base version would have the delegate write the editor's text into the model, so this
// override does nothing.
void ContactTreeView::commitData(QWidget*) {
    // The text is the controller's to accept or refuse when the edit closes.
}

void ContactTreeView::closeEditor(QWidget* editor, QAbstractItemDelegate::EndEditHint hint) {
    const auto* line = qobject_cast<QLineEdit*>(editor);
    const QString text = line ? line->text() : QString();
    const int position = editedPosition_;
    // Passing RevertModelCache whatever the hint keeps the base class from opening the next or
    // previous item's editor after Tab or Backtab.
    QTreeView::closeEditor(editor, QAbstractItemDelegate::RevertModelCache);
    model_->setEditablePosition(-1);
    if (!editingLabel_)
        return;
    // The state is reset before the signal, so a slot may start a new edit without having it wiped
    // here.
    editingLabel_ = false;
    editedPosition_ = -1;
    // Escape arrives as RevertModelCache and is reported as cancelled; other ways of closing count
    // as accepted.
    emit labelEdited(position, text, hint == QAbstractItemDelegate::RevertModelCache);
}

void ContactTreeView::keyPressEvent(QKeyEvent* event) {
    if (editingLabel_) {
        QTreeView::keyPressEvent(event);
        return;
    }
    const QKeySequence pressed(event->keyCombination());
    // Shortcuts of the actions added to this widget win over the tree's own key handling.
    for (QAction* action : actions()) {
        if (action->isEnabled() && action->shortcuts().contains(pressed)) {
            // Stops a pending report, so that itemChosen does not arrive after the action has
            // already run.
            follow_.stop();
            action->trigger();
            event->accept();
            return;
        }
    }
    const QModelIndex current = currentIndex();
    const bool menuKey = event->key() == Qt::Key_Menu ||
                         (event->key() == Qt::Key_F10 && event->modifiers() == Qt::ShiftModifier);
    if (menuKey && current.isValid()) {
        follow_.stop();
        const QRect row = visualRect(current);
        // A keyboard menu has no mouse point, so it opens 20 pixels in from the row's left edge,
        // at mid-height.
        emit itemRightClicked(model_->positionOf(current),
                              viewport()->mapToGlobal(QPoint(row.left() + 20, row.center().y())));
        event->accept();
        return;
    }
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && current.isValid()) {
        follow_.stop();
        emit itemChosen(model_->positionOf(current));
        event->accept();
        return;
    }
    QTreeView::keyPressEvent(event);
    // Only a key that really moved the current item starts the wait.
    if (currentIndex() != current && currentIndex().isValid())
        follow_.start();
}

void ContactTreeView::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::RightButton) {
        const QModelIndex index = indexAt(event->position().toPoint());
        if (index.isValid()) {
            // Made current before the signal, so that menu commands working on the current item
            // act on the one clicked.
            if (!editingLabel_)
                setCurrentIndex(index);
            emit itemRightClicked(model_->positionOf(index), event->globalPosition().toPoint());
        }
        // The right button never reaches the base class, so a press on empty space keeps the
        // selection.
        return;
    }
    QTreeView::mousePressEvent(event);
}

void ContactTreeView::mouseReleaseEvent(QMouseEvent* event) {
    // Only a tree without items reports this; otherwise the release takes the normal path.
    if (event->button() == Qt::RightButton && itemCount() == 0) {
        emit rightReleasedOnEmptyTree(event->globalPosition().toPoint());
        return;
    }
    QTreeView::mouseReleaseEvent(event);
}
