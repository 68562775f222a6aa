// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "printing/PrintGrid.h"
#include "printing/SheetLayout.h"

#include <QDate>

class RecordView;

// The printed sheet of one person: the title, name, gender and portrait, then every ticked
// item two to a line, addresses and work content over a whole line, notes over three lines.
namespace personsheet {

inline const QString title = QStringLiteral("Quelmora资料");

// What an item prints, by its label as the selection grid shows it.
QString itemValueText(const RecordView& record, const printgrid::Item& item, const QDate& today);

// Columns 160, 600, 160, 400, 280 (label, value, label, value, photo); 6 lines of 55 to begin
// with; the photo over lines 0–5 of the last column.
sheet::Layout layout(const RecordView& record, const std::vector<printgrid::Item>& ticked,
                     const QDate& today);

} // namespace personsheet
