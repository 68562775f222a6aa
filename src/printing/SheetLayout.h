// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QString>
#include <vector>

// A sheet to print as a table: columns and rows in grid units, the cells that hold text or a
// picture, some spanning several rows or columns.
namespace sheet {

struct Cell {
    int row = 0;
    int column = 0;
    int rowSpan = 1;
    int columnSpan = 1;
    QString text;
    bool bold = false;
    QByteArray picture; // an image file's bytes, drawn scaled into the cell
    bool isPicture = false;
};

struct Layout {
    QString title;            // above the table; empty for none
    std::vector<int> widths;  // per column
    std::vector<int> heights; // per row
    std::vector<Cell> cells;
    int fontHeight = 30; // of the cell texts, in grid units
    bool lines = true;   // cell borders
    // Rows grow to hold their whole text and the table runs on over as many pages as it needs,
    // the first line repeated on each; otherwise the table is scaled to one page.
    bool flowing = false;
};

// The cell whose area starts at row/column, if any.
const Cell* cellAt(const Layout& layout, int row, int column);

} // namespace sheet
