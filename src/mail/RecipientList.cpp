// SPDX-License-Identifier: GPL-3.0-or-later
#include "mail/RecipientList.h"

#include "mail/AddressCheck.h"

#include <QBrush>
#include <QMouseEvent>

// Shows the recipients as flat rows and keeps, behind the visible text, the data the rest of the
// class works on. append stores the raw address and the tick number in item roles; recipients,
// invalidCount, ticks and removeTicked read them back from there. The "√" in column 0 is itself
// the record of the marked row: markRow writes it and markedRow searches for it. A mouse press
// sets the mark first and only then emits its signal, so a receiver can already ask for the marked
// row.
RecipientList::RecipientList(QWidget* parent) : QTreeWidget(parent) {
    setObjectName(QStringLiteral("收件人超级列表框"));
    setRootIsDecorated(false);
    setUniformRowHeights(true);
    setAllColumnsShowFocus(true);
    setHeaderLabels({QString(), QStringLiteral("收件人"), QStringLiteral("E-mail")});
    setColumnWidth(0, 15);
    setColumnWidth(1, 60);
    setColumnWidth(2, 200);
    // Its right-click opens the frame's menu, never a parent's.
    setContextMenuPolicy(Qt::PreventContextMenu);
}

namespace {

// Stored in column 1, whereas the raw address lies in column 2 under Qt::UserRole.
constexpr int tickRole = Qt::UserRole + 1;

} // namespace

void RecipientList::append(const std::vector<mail::Recipient>& recipients, int tick) {
    QList<QTreeWidgetItem*> rows;
    for (const mail::Recipient& r : recipients) {
        // The address itself is kept apart from what is shown: a stored one may hold line breaks.
        const bool plain = mail::isPlainAddress(r.address);
        // A faulty address is shown after the mark, with controls removed and white space
        // collapsed to stay on one line.
        auto* row = new QTreeWidgetItem(
            {QString(), r.name,
             plain ? r.address : invalidMark + mail::withoutControls(r.address).simplified()});
        // The unchanged address; column 2's text must not be read as one, since it may carry the
        // mark.
        row->setData(2, Qt::UserRole, r.address);
        row->setData(1, tickRole, tick);
        if (!plain) {
            row->setForeground(2, QBrush(Qt::red));
            row->setToolTip(2, QStringLiteral("电子邮箱书写格式有误，不会向它发送邮件。"));
        }
        rows << row;
    }
    // The tree takes ownership of the rows, all in one insertion.
    addTopLevelItems(rows);
}

void RecipientList::removeTicked(int tick) {
    // Runs from the end because each removal moves the later rows up. takeTopLevelItem hands the
    // item over, hence the delete.
    for (int i = topLevelItemCount() - 1; i >= 0; --i)
        if (topLevelItem(i)->data(1, tickRole).toInt() == tick)
            delete takeTopLevelItem(i);
}

QSet<int> RecipientList::ticks() const {
    QSet<int> found;
    // Rows with -1 belong to no box; many rows of one box give a single entry.
    for (int i = 0; i < topLevelItemCount(); ++i)
        if (const int tick = topLevelItem(i)->data(1, tickRole).toInt(); tick >= 0)
            found << tick;
    return found;
}

void RecipientList::forgetTicks() {
    // With -1 everywhere, a later removeTicked for a box no longer finds these rows.
    for (int i = 0; i < topLevelItemCount(); ++i)
        topLevelItem(i)->setData(1, tickRole, -1);
}

int RecipientList::invalidCount() const {
    int count = 0;
    for (int i = 0; i < topLevelItemCount(); ++i)
        if (!mail::isPlainAddress(topLevelItem(i)->data(2, Qt::UserRole).toString()))
            ++count;
    return count;
}

std::vector<mail::Recipient> RecipientList::recipients() const {
    std::vector<mail::Recipient> all;
    all.reserve(static_cast<std::size_t>(topLevelItemCount()));
    // Rows with a faulty address are returned too; invalidCount tells whether there are some.
    for (int i = 0; i < topLevelItemCount(); ++i)
        all.push_back(
            {topLevelItem(i)->text(1), topLevelItem(i)->data(2, Qt::UserRole).toString()});
    return all;
}

int RecipientList::markedRow() const {
    for (int i = 0; i < topLevelItemCount(); ++i)
        if (!topLevelItem(i)->text(0).isEmpty())
            return i;
    return -1;
}

void RecipientList::markRow(int row) {
    // Visits every row, so an earlier mark is cleared as the new one is set.
    for (int i = 0; i < topLevelItemCount(); ++i)
        topLevelItem(i)->setText(0, i == row ? QStringLiteral("√") : QString());
    if (row >= 0)
        setCurrentItem(topLevelItem(row));
    else
        clearSelection();
}

bool RecipientList::deleteMarkedRow() {
    const int row = markedRow();
    if (row < 0)
        return false;
    delete takeTopLevelItem(row);
    // Removing the current row can make the tree select a neighbour; this clears that selection.
    markRow(-1);
    return true;
}

void RecipientList::mousePressEvent(QMouseEvent* event) {
    // The base class goes first with its own selection handling, so that markRow has the last
    // word.
    QTreeWidget::mousePressEvent(event);
    QTreeWidgetItem* item = itemAt(event->position().toPoint());
    // A press beside the rows removes the mark.
    markRow(item ? indexOfTopLevelItem(item) : -1);
    if (event->button() == Qt::RightButton)
        emit menuRequested(event->globalPosition().toPoint(), item != nullptr);
    else if (event->button() == Qt::LeftButton)
        emit rowClicked(item != nullptr);
}
