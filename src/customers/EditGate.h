// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QList>
#include <QObject>

class QWidget;

// The customer page's inputs outside editing: choices take no clicks, wheel or keys and text
// boxes are read-only; while editing a double-click empties a text box (undoable by Ctrl+Z).
class EditGate : public QObject {
    Q_OBJECT
public:
    explicit EditGate(QObject* parent = nullptr);

    // A check box, combo box, radio button or date box that only works while editing.
    void guard(QWidget* choice);
    enum DoubleClick { ClearOnDoubleClick, KeepOnDoubleClick };
    // A line or plain-text box.
    void textBox(QWidget* box, DoubleClick doubleClick = ClearOnDoubleClick);
    void setEditing(bool editing);
    bool editing() const { return editing_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QList<QWidget*> choices_;
    QList<QWidget*> boxes_;
    QList<QWidget*> clearedBoxes_;
    bool editing_ = false;
};
