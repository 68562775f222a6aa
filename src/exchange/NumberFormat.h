// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <memory>
#include <vector>

// A spreadsheet number format (as both workbook formats store it) applied to a number cell, so
// that the text read is the text a person sees: a postcode shown as 010010 stays 010010.
namespace numberformat {

// The code of a built-in format by its number (0 General, 1 "0", 14 a date …); empty for a
// number that has no built-in code of its own.
QString builtinCode(int id);

// A number as a spreadsheet shows it in a General cell: whole numbers without a fraction,
// others with up to 15 significant digits.
QString generalText(double value);

class Format {
public:
    Format() = default; // General
    explicit Format(const QString& code);

    // Whether the format shows a date or a time.
    bool isDate() const { return date_; }

    // `value` as the cell shows it; a date in the program's date text. `date1904` tells the
    // workbook's day count starting at 1904-01-01.
    QString text(double value, bool date1904) const;

    struct Section;

private:
    QString numberText(double value) const;

    // Parsed once: a workbook applies one format to many cells.
    std::shared_ptr<const std::vector<Section>> sections_;
    bool date_ = false;
    bool general_ = true;
};

} // namespace numberformat
