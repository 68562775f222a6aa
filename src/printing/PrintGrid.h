// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <optional>
#include <vector>

class RecordView;

// The print page's choice of data: the printable items of a person, two to a row, each with
// whether the person has data for it, in the fixed order after 姓名, 性别 and 照片.
namespace printgrid {

enum class Status { Default, HasData, NoData };

struct Item {
    QString label; // as shown and printed (occupation items follow the occupation type)
    QString field; // the record field it stands for
    Status status = Status::NoData;
};

struct Row {
    std::optional<Item> left;
    std::optional<Item> right;
};

// Rows 1 … PrintRowCount (index 0 is row 1: 姓名 and 性别; row 2 starts with 照片). In the
// non-empty mode only the items with data are placed; in the all mode every item is.
std::vector<Row> buildGrid(const RecordView& record, bool allMode);

// The ticks of a grid by position: row 1 left, row 1 right, row 2 left, … (empty halves too).
using Ticks = std::vector<bool>;
// Only the default items ticked.
Ticks defaultTicks(const std::vector<Row>& rows);
// A saved selection put on a grid position by position; the default items stay ticked.
Ticks applySelection(const std::vector<Row>& rows, const Ticks& saved);
// "勾选全部": every item with a label; "清空选择": the default items only.
Ticks allTicks(const std::vector<Row>& rows);

// Whether the position holds one of the three default items (姓名, 性别, 照片).
inline bool isDefaultPosition(std::size_t position) {
    return position < 3;
}

// The ticked items after the defaults, in grid order: what a sheet prints.
std::vector<Item> tickedItems(const std::vector<Row>& rows, const Ticks& ticks);

} // namespace printgrid
