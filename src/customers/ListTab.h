// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "customers/EditGate.h"

#include <QButtonGroup>
#include <QLineEdit>
#include <QList>
#include <QPushButton>
#include <QRadioButton>
#include <QString>
#include <QWidget>
#include <array>
#include <cstddef>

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

    // A radio button of `group`, known there by `id`.
    static QRadioButton* radioButton(const QString& text, const QString& name, QButtonGroup* group,
                                     int id, QWidget* parent) {
        auto* button = new QRadioButton(text, parent);
        button->setObjectName(name);
        group->addButton(button, id);
        return button;
    }
    // A line box of the edit controls, under the gate.
    QLineEdit* lineBox(const QString& name, QWidget* parent) {
        auto* box = new QLineEdit(parent);
        box->setObjectName(name);
        gate_.textBox(box);
        return box;
    }
    // One such box per name, in that order.
    template <std::size_t N>
    std::array<QLineEdit*, N> lineBoxes(const char16_t* const (&names)[N], QWidget* parent) {
        std::array<QLineEdit*, N> boxes{};
        for (std::size_t i = 0; i < N; ++i)
            boxes[i] = lineBox(QString::fromUtf16(names[i]), parent);
        return boxes;
    }

    EditGate& gate_;
    Lists lists_;
    QList<QPushButton*> buttons_;
};
