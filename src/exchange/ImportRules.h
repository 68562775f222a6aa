#pragma once

#include "store/RecordStore.h"

#include <QDate>
#include <QStringList>
#include <optional>

class OleDate;

// How the columns of an imported address book or name list fill a person's record: the header
// synonyms of each source, the name composed of 名 and 姓, gender, age or birthday, and the
// home and company addresses composed of their parts.
namespace importrules {

enum class Source { Csv, Excel };

// The headers name the person (姓名 or 名), as an import needs.
bool hasNameHeader(const QStringList& headers);
// A 生日 or 出生日 header: then an age column is not used.
bool hasBirthdayHeader(const QStringList& headers);

struct Person {
    QString name;
    QList<std::pair<QString, QVariant>> fields; // in order written; a later one of a field wins
};

enum class Target;

// The headers of one file, read once; then each line or row becomes a person.
class ColumnMapper {
public:
    ColumnMapper(Source source, const QStringList& headers, const QDate& today);

    // The record of one line or row: the columns up to the shorter of headers and values.
    Person personFrom(const QStringList& values) const;

private:
    std::vector<std::optional<std::pair<Target, QString>>> columns_; // by header position
    QDate today_;
};

// A birthday as an address book writes it: year (100–9999), month and day, each followed by
// "-", ".", "/", ":" or its unit 年/月/日 (the day also by a space), then optionally hour,
// minute and second; nothing when the text is not such a date-time or is the null date.
std::optional<OleDate> readBirthday(const QString& text);

} // namespace importrules
