// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "exchange/VcardReader.h"
#include "platform/LunarCalendar.h"

#include <QDate>
#include <QVariant>
#include <optional>

// What a vCard means for a person's record: names, channels by their types and labels,
// addresses, solar and lunar birthdays, portrait, occupation and notes. Whatever has no field
// of its own goes into the notes and is named, so that nothing is lost without a word.
namespace vcardfields {

// The year kept for a birthday known without its year (as address books write 1604 for it);
// such a birthday is not marked exact.
inline constexpr int noYear = 1604;

struct Person {
    QString name;
    QList<std::pair<QString, QVariant>> fields; // record fields, each once
    QStringList unmapped;                       // what had no field of its own, as told
};

Person personOf(const vcard::Card& card);

// A solar birthday: YYYY-MM-DD, YYYYMMDD, --MMDD, --MM-DD, each possibly with a time after T.
struct SolarDay {
    QDate date; // year noYear when none was written
    bool yearKnown = true;
};
std::optional<SolarDay> readSolarDay(const QString& text);

// A lunar birthday as written with a Chinese calendar scale: YYYY-MM-DD, YYYYMMDD or --MMDD,
// the month followed by "L" for a leap month (1984-10L-05). Year 0 when none was written.
std::optional<lunar::Date> readLunarDay(const QString& text);
// The same form as written by the export: YYYY-MM-DD, or YYYY-MML-DD for a leap month.
QString lunarDayText(const lunar::Date& date);

} // namespace vcardfields
