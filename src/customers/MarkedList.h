// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QStringList>

class QTreeWidget;
class QWidget;

// A list view whose first, headerless column marks the current row with "√".
QTreeWidget* markedList(const QString& name, const QStringList& headers, const QList<int>& widths,
                        QWidget* parent);
// Rows of texts (column 1 on), "√" on row `current` (1-based, 0 for none).
void fillMarkedList(QTreeWidget* list, const QList<QStringList>& rows, int current);
void markRow(QTreeWidget* list, int current);
// The selected row, 1-based; 0 when none is selected.
int selectedRow(QTreeWidget* list);
