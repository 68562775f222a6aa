// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "exchange/SheetReader.h"

#include <cstdint>

// What the workbook readers share: filling a sheet's cells within bounds, and their refusals.
namespace sheetreader {

// The most rows a worksheet has (.xlsx; .xls has 65,536).
inline constexpr int maxRows = 1 << 20;

// The cell slots (rows, and cells up to each row's last) a whole workbook may fill: some 500 MB,
// a full .xls sheet or a million rows of 19 columns.
inline constexpr qint64 maxCellSlots = 20'000'000;
// Past the first few million slots, each takes a share of the cells that fill them: a small
// hostile file of a few far cells (column XFD) in many rows would otherwise take that much
// memory for nothing. Real lists, even sparse ones, fill far more than one slot in 64.
inline constexpr qint64 freeCellSlots = 4'000'000;
inline constexpr qint64 slotsPerCell = 64;

// What the cells of a workbook have used so far.
struct CellBudget {
    qint64 used = 0;
    qint64 cells = 0;
};

inline ReadResult failure(const QString& reason) {
    return {std::nullopt, QStringLiteral("无法读取Excel文件：") + reason};
}

inline QString tooManyCellsReason() {
    return QStringLiteral("表格过大（单元格过多或分布过散）。");
}

// Cells written into one sheet, their slots counted against the workbook's budget.
class CellSink {
public:
    CellSink(Cells& cells, CellBudget& budget) : cells_(cells), budget_(budget) {}

    // False, with nothing written, once the budget would be spent; cells outside a sheet and
    // empty texts are no cells.
    bool put(int row, int column, const QString& text) {
        if (row < 0 || row >= maxRows || column < 0 || column >= maxColumns || text.isEmpty())
            return true;
        const auto r = static_cast<std::size_t>(row);
        const qint64 newRows = cells_.size() <= r ? static_cast<qint64>(r + 1 - cells_.size()) : 0;
        const qsizetype width = newRows > 0 ? 0 : cells_[r].size();
        const qint64 newCells = width <= column ? column + 1 - width : 0;
        const qint64 used = budget_.used + newRows + newCells;
        if (used > maxCellSlots || used > freeCellSlots + slotsPerCell * (budget_.cells + 1))
            return false;
        budget_.used = used;
        ++budget_.cells;
        if (newRows > 0)
            cells_.resize(r + 1);
        QStringList& line = cells_[r];
        if (newCells > 0)
            line.resize(column + 1);
        line[column] = text;
        return true;
    }

private:
    Cells& cells_;
    CellBudget& budget_;
};

} // namespace sheetreader
