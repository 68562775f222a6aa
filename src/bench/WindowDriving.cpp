// SPDX-License-Identifier: GPL-3.0-or-later
#include "bench/WindowDriving.h"

#include "app/MainWindow.h"
#include "bench/BenchDialogs.h"
#include "store/ContactSchema.h"
#include "tree/ContactTreeModel.h"
#include "tree/ContactTreeView.h"
#include "ui/ShownPerson.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>

namespace windowdrive {

namespace {

void sendMouse(QWidget* target, QEvent::Type type, Qt::MouseButton button, const QPoint& at) {
    const Qt::MouseButtons held = type == QEvent::MouseButtonRelease ? Qt::NoButton : button;
    QMouseEvent event(type, QPointF(at), QPointF(target->mapToGlobal(at)), button, held,
                      Qt::NoModifier);
    QApplication::sendEvent(target, &event);
}

QPoint centreOf(MainWindow& window, int position) {
    return window.tree()->visualRect(window.treeModel()->indexAt(position)).center();
}

} // namespace

// Runs the window's open command, the dialogs answering with `path` and `password`; true when
// it came back with the tree built.
bool openDatabaseIn(MainWindow& window, BenchDialogs& dialogs, const QString& path,
                    const QString& password) {
    dialogs.fileAnswer = path;
    dialogs.password = password;
    window.openDatabase();
    return window.treeModel()->count() > 0;
}

int itemCount(MainWindow& window) {
    return window.treeModel()->count();
}

bool isPerson(MainWindow& window, int position) {
    return contact::isPersonIcon(window.treeModel()->iconAt(position));
}

int lastPersonPosition(MainWindow& window) {
    int position = itemCount(window) - 1;
    while (position >= 0 && !isPerson(window, position))
        --position;
    return position;
}

// The first group below the top item, and how many items its subtree holds besides itself.
int firstGroupPosition(MainWindow& window) {
    for (int position = 1; position < itemCount(window); ++position)
        if (contact::isGroupIcon(window.treeModel()->iconAt(position)))
            return position;
    return -1;
}

int descendantCount(MainWindow& window, int position) {
    return window.treeModel()->lastInSubtree(position) - position;
}

// Opens the item's parents as the user would (the expansion is written to the table) and
// scrolls the item into view.
void revealPosition(MainWindow& window, int position) {
    ContactTreeModel* model = window.treeModel();
    for (int up = model->parentPosition(position); up >= 0; up = model->parentPosition(up))
        window.tree()->setExpanded(model->indexAt(up), true);
    window.tree()->scrollTo(model->indexAt(position));
    QApplication::processEvents();
}

// A left click on a revealed item, press and release.
void clickPosition(MainWindow& window, int position) {
    QWidget* viewport = window.tree()->viewport();
    const QPoint at = centreOf(window, position);
    sendMouse(viewport, QEvent::MouseButtonPress, Qt::LeftButton, at);
    sendMouse(viewport, QEvent::MouseButtonRelease, Qt::LeftButton, at);
}

// A right click on a revealed item: it becomes current and the item menu pops up.
void popUpMenuAt(MainWindow& window, int position) {
    sendMouse(window.tree()->viewport(), QEvent::MouseButtonPress, Qt::RightButton,
              centreOf(window, position));
}

// Chooses an entry of the popped-up item menu; "添加子级项目/男性" goes through the submenu.
bool chooseMenuAction(MainWindow& window, const QString& path) {
    QMenu* top = window.itemMenu();
    QMenu* menu = top;
    const QStringList steps = path.split(u'/');
    for (qsizetype i = 0; i < steps.size() && menu; ++i) {
        QAction* found = nullptr;
        for (QAction* action : menu->actions())
            if (action->text() == steps[i] && action->isVisible())
                found = action;
        if (!found)
            break;
        if (i + 1 < steps.size()) {
            menu = found->menu();
            continue;
        }
        found->trigger();
        top->hide();
        return true;
    }
    top->hide();
    return false;
}

// Types a name into the open in-place editor and ends the edit with Return.
bool commitLabelEdit(MainWindow& window, const QString& text) {
    QLineEdit* editor = nullptr; // closed editors linger until deleted later
    for (QLineEdit* candidate : window.tree()->viewport()->findChildren<QLineEdit*>())
        if (candidate->isVisible())
            editor = candidate;
    if (!editor)
        return false;
    editor->setText(text);
    QKeyEvent press(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    QApplication::sendEvent(editor, &press);
    QApplication::processEvents(); // the delegate closes the editor through a queued call
    return !window.tree()->isEditingLabel();
}

int shownPosition(MainWindow& window) {
    return window.shown().position();
}

} // namespace windowdrive
