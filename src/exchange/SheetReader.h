// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <QStringList>
#include <functional>
#include <optional>
#include <vector>

// The worksheets of an Excel workbook (.xls or .xlsx) as the texts a person sees in their
// cells: numbers through their number format (a postcode shown as 010010 stays so), dates in
// the program's date form.
namespace sheetreader {

// The columns of a worksheet (A to XFD).
inline constexpr int maxColumns = 16384;

// Rows from row 1 on, each up to its last non-empty cell.
using Cells = std::vector<QStringList>;

// Worksheets in workbook order; chart sheets and macro sheets are left out.
struct Workbook {
    std::vector<Cells> sheets;
};

// `error` (Chinese, for the user: 无法读取Excel文件：…) is set when there is no workbook.
struct ReadResult {
    std::optional<Workbook> workbook;
    QString error;
};

// Told now and then how far reading has come, in units of its own `total`.
using Progress = std::function<void(qint64 done, qint64 total)>;

ReadResult readWorkbook(const QString& path, const Progress& progress = {});

// The first worksheet; nothing when the file cannot be read as a workbook.
std::optional<Cells> readFirstSheet(const QString& path);

// A number as a spreadsheet shows it in a General cell: whole numbers without a fraction,
// others with up to 15 significant digits.
QString numberText(double value);

} // namespace sheetreader
