// SPDX-License-Identifier: GPL-3.0-or-later
#include "customers/MarkedList.h"

#include <QHeaderView>
#include <QSignalBlocker>
#include <QTreeWidget>

// Builds and fills flat tree lists whose column 0 holds the mark, so text i of a row sits in
// column i + 1. Row numbers are 1-based with 0 for none and are turned into the widget's 0-based
// index here.
QTreeWidget* markedList(const QString& name, const QStringList& headers, const QList<int>& widths,
                        QWidget* parent) {
    auto* list = new QTreeWidget(parent);
    list->setObjectName(name);
    list->setRootIsDecorated(false);
    list->setUniformRowHeights(true);
    list->setAllColumnsShowFocus(true);
    list->setHeaderLabels(QStringList{QString()} + headers);
    list->setColumnWidth(0, 24);
    for (int i = 0; i < widths.size(); ++i)
        list->setColumnWidth(i + 1, widths[i]);
    return list;
}

void fillMarkedList(QTreeWidget* list, const QList<QStringList>& rows, int current) {
    // Clearing and selecting would otherwise emit itemSelectionChanged and run the owner's
    // handlers on a half-filled list. Callers therefore refresh their dependent boxes themselves.
    const QSignalBlocker quiet(list);
    list->clear();
    for (const QStringList& texts : rows) {
        auto* item = new QTreeWidgetItem(list);
        for (int c = 0; c < texts.size(); ++c)
            item->setText(c + 1, texts[c]);
    }
    markRow(list, current);
    // A position outside the rows leaves the list without a mark or a current item.
    if (current >= 1 && current <= list->topLevelItemCount())
        list->setCurrentItem(list->topLevelItem(current - 1));
}

void markRow(QTreeWidget* list, int current) {
    for (int i = 0; i < list->topLevelItemCount(); ++i)
        list->topLevelItem(i)->setText(0, i + 1 == current ? QStringLiteral("√") : QString());
}

int selectedRow(QTreeWidget* list) {
    const QList<QTreeWidgetItem*> selected = list->selectedItems();
    return selected.isEmpty() ? 0 : list->indexOfTopLevelItem(selected.front()) + 1;
}
