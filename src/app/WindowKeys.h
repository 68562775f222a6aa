// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QKeySequence>
#include <QList>
#include <QString>
#include <functional>

class QAction;
class QWidget;

// The main window's keyboard shortcuts: one action each, active anywhere in the window.
class WindowKeys {
public:
    explicit WindowKeys(QWidget* window) : window_(window) {}

    // Adds a shortcut named `name` (its object name) that runs `command`.
    QAction* add(const QString& name, const QKeySequence& keys, std::function<void()> command);

private:
    QWidget* window_;
};
