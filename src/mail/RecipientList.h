// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "mail/Recipients.h"

#include <QSet>
#include <QTreeWidget>
#include <vector>

// 收件人超级列表框: one row per recipient in the order added (the same address may stand twice
// and is then mailed twice); "√" marks the row the user last clicked.
class RecipientList : public QTreeWidget {
    Q_OBJECT
public:
    explicit RecipientList(QWidget* parent = nullptr);

    // `tick`: the position of the box in the selection tree whose tick added the rows, -1 for
    // rows typed or added from the menu.
    void append(const std::vector<mail::Recipient>& recipients, int tick = -1);
    // The rows added by the tick of the box at `tick` are deleted.
    void removeTicked(int tick);
    // The boxes that still have rows in the list.
    QSet<int> ticks() const;
    // The rows stay, no longer tied to a box (the tree's marks are gone).
    void forgetTicks();
    std::vector<mail::Recipient> recipients() const;
    // Rows whose address is not a plain one; they show it after `invalidMark`, in red.
    int invalidCount() const;
    static inline const QString invalidMark = QStringLiteral("（格式有误）");
    // The first row marked "√"; -1 when none is.
    int markedRow() const;
    // Marks `row` alone (-1: no row), selecting it.
    void markRow(int row);
    // Deletes the first marked row; false when none is marked.
    bool deleteMarkedRow();

signals:
    // A click of the left button: whether it hit a row.
    void rowClicked(bool hit);
    // A click of the right button at `pointer` (global), after the marks were set.
    void menuRequested(const QPoint& pointer, bool hit);

protected:
    void mousePressEvent(QMouseEvent* event) override;
};
