// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "store/RecordStore.h"

#include <QDate>
#include <QStringList>
#include <optional>

class OleDate;

// How the columns of an imported address book or name list fill a person's record: one table of
// header synonyms for every source (Chinese and English headers of the common mail programs and
// every header our own export writes), the name composed of family and given name, gender, age
// or birthday, typed columns ("Phone 1 - Type" / "Phone 1 - Value"), and the home and company
// addresses composed of their parts.
namespace importrules {

enum class Source { Csv, Excel };

// A header as it is compared: spaces of any width removed, case folded.
QString headerKey(const QString& header);

// The headers name the person (a full name or a given name), as an import needs.
bool hasNameHeader(const QStringList& headers);

struct Person {
    QString name;
    QList<std::pair<QString, QVariant>> fields; // in order written; a later one of a field wins
};

struct Column;

// The headers of one file, read once; then each line or row becomes a person.
class ColumnMapper {
public:
    ColumnMapper(const QStringList& headers, const QDate& today);
    ~ColumnMapper();
    ColumnMapper(const ColumnMapper&) = delete;
    ColumnMapper& operator=(const ColumnMapper&) = delete;

    // The record of one line or row: the columns up to the shorter of headers and values.
    Person personFrom(const QStringList& values) const;

private:
    std::vector<Column> columns_; // by header position
    QDate today_;
};

// A birthday as address books write it: year (100–9999), month and day, each followed by "-",
// ".", "/", ":" or its unit 年/月/日 (the day also by a space), then optionally hour, minute and
// second; also YYYYMMDD, and day and month before the year where they cannot be mistaken for
// each other. Nothing when the text is not such a date or is the null date ("未知" included).
std::optional<OleDate> readBirthday(const QString& text);

// A full name as kept: spaces next to Chinese, Japanese or Korean characters go, other runs of
// spaces become one ("张 伟" → "张伟", " Zhang  Wei " → "Zhang Wei").
QString tidyName(const QString& name);

} // namespace importrules
