// SPDX-License-Identifier: GPL-3.0-or-later
#include "printing/SheetLayout.h"

namespace sheet {

// A linear scan returns the first cell starting exactly here; positions merely spanned give null.
const Cell* cellAt(const Layout& layout, int row, int column) {
    for (const Cell& c : layout.cells)
        if (c.row == row && c.column == column)
            return &c;
    return nullptr;
}

} // namespace sheet
