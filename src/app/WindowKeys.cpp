// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/WindowKeys.h"

#include <QAction>
#include <QWidget>

// Gives the window ownership of a new action and also adds it to the window, because a shortcut
// works only once its action belongs to a widget.
QAction* WindowKeys::add(const QString& name, const QKeySequence& keys,
                         std::function<void()> command) {
    auto* action = new QAction(name, window_);
    action->setObjectName(name);
    action->setShortcut(keys);
    action->setShortcutContext(Qt::WindowShortcut);
    QObject::connect(action, &QAction::triggered, window_, std::move(command));
    window_->addAction(action);
    return action;
}
