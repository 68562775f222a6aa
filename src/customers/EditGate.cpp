// SPDX-License-Identifier: GPL-3.0-or-later
#include "customers/EditGate.h"

#include <QEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextCursor>

// Locks inputs outside editing with one flag and one event filter shared by the registered
// widgets. Widgets are registered in the locked state, which matches the flag's initial false, and
// setEditing then switches them together. They are kept as plain pointers and not taken out again,
// so they must still exist whenever setEditing runs.
EditGate::EditGate(QObject* parent) : QObject(parent) {}

void EditGate::guard(QWidget* choice) {
    choices_ << choice;
    // Swallowing input events instead of disabling the widget keeps it drawn as enabled and easy
    // to read.
    choice->installEventFilter(this);
    choice->setFocusPolicy(Qt::NoFocus);
}

void EditGate::textBox(QWidget* box, DoubleClick doubleClick) {
    boxes_ << box;
    if (doubleClick == ClearOnDoubleClick)
        clearedBoxes_ << box;
    box->installEventFilter(this);
    if (auto* line = qobject_cast<QLineEdit*>(box))
        line->setReadOnly(true);
    else if (auto* text = qobject_cast<QPlainTextEdit*>(box)) {
        text->setReadOnly(true);
        // Mouse events of a plain-text box arrive at its viewport, so a filter on the box alone
        // would miss double-clicks.
        text->viewport()->installEventFilter(this);
    }
}

void EditGate::setEditing(bool editing) {
    editing_ = editing;
    for (QWidget* choice : choices_)
        choice->setFocusPolicy(editing ? Qt::StrongFocus : Qt::NoFocus);
    for (QWidget* box : boxes_) {
        if (auto* line = qobject_cast<QLineEdit*>(box))
            line->setReadOnly(!editing);
        else if (auto* text = qobject_cast<QPlainTextEdit*>(box))
            text->setReadOnly(!editing);
    }
}

bool EditGate::eventFilter(QObject* watched, QEvent* event) {
    const QEvent::Type type = event->type();
    if (type == QEvent::MouseButtonDblClick && editing_) {
        // The boxes were registered, not their viewports, so a viewport is traced back to its box
        // before the lookup.
        QObject* box = watched;
        if (auto* viewport = qobject_cast<QWidget*>(watched);
            viewport && qobject_cast<QPlainTextEdit*>(viewport->parent()))
            box = viewport->parent();
        // Emptied as an edit of its own, so Ctrl+Z brings the text back.
        if (auto* line = qobject_cast<QLineEdit*>(box); line && clearedBoxes_.contains(line)) {
            line->selectAll();
            line->del();
            return true;
        }
        if (auto* text = qobject_cast<QPlainTextEdit*>(box); text && clearedBoxes_.contains(text)) {
            QTextCursor all = text->textCursor();
            all.select(QTextCursor::Document);
            all.removeSelectedText();
            // textCursor() returned a copy, so the box has to be given the changed cursor.
            text->setTextCursor(all);
            return true;
        }
    }
    if (!editing_ && choices_.contains(qobject_cast<QWidget*>(watched))) {
        switch (type) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
        case QEvent::Wheel:
        case QEvent::KeyPress:
            return true;
        default:
            break;
        }
    }
    return QObject::eventFilter(watched, event);
}
