#pragma once

#include <QString>
#include <QStringList>
#include <functional>
#include <optional>
#include <vector>

// The first worksheet of an Excel workbook (.xls or .xlsx) as the texts a person sees in its
// cells: numbers as written, dates in the program's date form. Columns A to Z only.
namespace sheetreader {

inline constexpr int maxColumns = 26;

// Rows from row 1 on, each with up to 26 cell texts (shorter rows end at their last cell).
using Cells = std::vector<QStringList>;

struct Workbook {
    std::vector<Cells> sheets; // worksheets in workbook order
};
struct ReadResult {
    std::optional<Workbook> workbook;
    QString error; // why the file could not be read
};
ReadResult readWorkbook(const QString& path,
                        const std::function<void(qint64 done, qint64 total)>& progress = {});

// Nothing when the file cannot be read as a workbook.
std::optional<Cells> readFirstSheet(const QString& path);

// A number as a spreadsheet shows it in a general cell: whole numbers without a fraction,
// others with up to 15 significant digits.
QString numberText(double value);

} // namespace sheetreader
