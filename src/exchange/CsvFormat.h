// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <QStringList>
#include <vector>

// Comma-separated text as mail programs and spreadsheets write it (the separator may also be
// ";" or a tab): a field may stand between double quotes, and then holds separators, line
// breaks and doubled quotes; lines end in CRLF, LF or CR. Files written without quoting read as
// they were meant: a stray quote at the start of a value does not swallow the lines after it.
namespace csv {

// The longest value a line may hold; longer ones are no address book's.
inline constexpr qsizetype maxValue = 64 * 1024;
// The most fields a line may hold: the widest mail program's export has a few hundred.
inline constexpr qsizetype maxFields = 4096;

struct Record {
    enum class Status { Read, NeedMore, TooLong, TooManyFields };
    Status status = Status::Read;
    QStringList fields;
    qsizetype end = 0;  // where the next record starts
    int lineBreaks = 0; // line breaks read, the one ending the record included
    bool loose = false; // its quotes did not pair up: read as bare text split at separators
};

// The record at `pos`. A quoted field is taken as quoted when each quote inside it is doubled
// and its closing quote is followed by a separator or a line break; when it runs across lines,
// the record must also have `expected` fields (when that is more than one) and, from three
// fields on, no line inside the value may be a whole record by itself. Otherwise the line is
// read bare, quotes and all. NeedMore when the text may go on beyond `text` (not `atEnd`);
// TooLong when a value is longer than maxValue; TooManyFields as soon as the line has more than
// maxFields fields, before the rest of it is read.
Record readRecord(QStringView text, qsizetype pos, bool atEnd, QChar separator,
                  qsizetype expected = 0);

// The lines of `text`, each split into its fields. A final line break adds no line; an empty
// line between two line breaks is a line with one empty field.
std::vector<QStringList> parse(QStringView text, QChar separator = u',');

// One field as written: between quotes (inner quotes doubled) when it holds a comma, a quote or
// a line break, else as it is.
QString field(const QString& value);
// The fields of one line joined by commas, each written by field().
QString line(const QStringList& values);

} // namespace csv
