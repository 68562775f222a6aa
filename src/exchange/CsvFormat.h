#pragma once

#include <QString>
#include <QStringList>
#include <vector>

// Comma-separated text as mail programs and spreadsheets write it: a field may stand between
// double quotes, and then holds commas, line breaks and doubled quotes; lines end in CRLF or LF.
namespace csv {

// The lines of `text`, each split into its fields. A final line break adds no line; an empty
// line between two line breaks is a line with one empty field.
std::vector<QStringList> parse(QStringView text);

// One field as written: between quotes (inner quotes doubled) when it holds a comma, a quote or
// a line break, else as it is.
QString field(const QString& value);
// The fields of one line joined by commas, each written by field().
QString line(const QStringList& values);

} // namespace csv
