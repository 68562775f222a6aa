// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "customers/EditGate.h"

#include <QList>
#include <QPushButton>
#include <QString>
#include <QWidget>

// What the two list tabs (商品信息, 订单信息) share: the gate their controls answer to, the
// working lists, and the edit buttons that work only while editing.
template <typename Lists> class ListTab : public QWidget {
public:
    void commit() { lists_.commit(); }
    void revert() {
        lists_.revert();
        showList();
    }
    // While editing the buttons work, and cancel comes back to the entries highlighted now.
    virtual void setEditing(bool editing) {
        if (editing)
            lists_.keepPositions();
        for (QPushButton* b : buttons_)
            b->setEnabled(editing);
    }
    const Lists& lists() const { return lists_; }

protected:
    ListTab(EditGate& gate, QWidget* parent) : QWidget(parent), gate_(gate) {}

    // The shown list in its list box, its current entry in the edit controls.
    virtual void showList() = 0;
    // One of the edit buttons, off until editing starts.
    QPushButton* editButton(const QString& caption, const QString& name, QWidget* parent) {
        auto* button = new QPushButton(caption, parent);
        button->setObjectName(name);
        button->setEnabled(false);
        buttons_ << button;
        return button;
    }

    EditGate& gate_;
    Lists lists_;
    QList<QPushButton*> buttons_;
};
