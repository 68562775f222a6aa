#pragma once

#include "exchange/SheetReader.h"

#include <cstdint>

// What the workbook readers share: filling a sheet's cells within bounds, and their refusals.
namespace sheetreader {

// The most rows a worksheet has (.xlsx; .xls has 65,536).
inline constexpr int maxRows = 1 << 20;

// The cell slots (rows and cells up to each row's last) a whole workbook may fill: a list of a
// million rows of 32 columns. Beyond, a hostile file of scattered far cells would take gigabytes.
inline constexpr qint64 maxCellSlots = qint64(1) << 25;

inline ReadResult failure(const QString& reason) {
    return {std::nullopt, QStringLiteral("无法读取Excel文件：") + reason};
}

inline QString tooManyCellsReason() {
    return QStringLiteral("表格过大（单元格超过 3300 万个）。");
}

// Cells written into one sheet, counting the slots they take against a workbook's budget.
class CellSink {
public:
    CellSink(Cells& cells, qint64& budget) : cells_(cells), budget_(budget) {}

    // False once the budget is spent; cells outside a sheet and empty texts are no cells.
    bool put(int row, int column, const QString& text) {
        if (row < 0 || row >= maxRows || column < 0 || column >= maxColumns || text.isEmpty())
            return true;
        const auto r = static_cast<std::size_t>(row);
        if (cells_.size() <= r) {
            budget_ -= static_cast<qint64>(r + 1 - cells_.size());
            if (budget_ < 0)
                return false;
            cells_.resize(r + 1);
        }
        QStringList& line = cells_[r];
        if (line.size() <= column) {
            budget_ -= column + 1 - line.size();
            if (budget_ < 0)
                return false;
            line.resize(column + 1);
        }
        line[column] = text;
        return true;
    }

private:
    Cells& cells_;
    qint64& budget_;
};

} // namespace sheetreader
