// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/LunarCalendar.h"

#include <cstdint>
#include <iterator>

namespace lunar {

namespace {

constexpr int firstYear = 1901;
// Per lunar year: bits 0–12 month lengths in order (1 = 30 days), bits 13–16 the leap month,
// bits 17–22 the 0-based day of the solar year on which the lunar year begins.
constexpr std::uint32_t table[] = {
#include "platform/LunarTable.inc"
};
constexpr int yearCount = static_cast<int>(std::size(table));

// The six bits count days from 1 January: 49 gives 19 February. `year` indexes the table
// unchecked, so callers must keep it in range.
QDate newYearOf(int year) {
    return QDate(year, 1, 1).addDays((table[year - firstYear] >> 17) & 0x3f);
}

} // namespace

QDate firstSupported() {
    return QDate(1901, 2, 19);
}
QDate lastSupported() {
    return QDate(2048, 12, 31);
}

Date fromSolar(const QDate& solar) {
    if (!solar.isValid() || solar < firstSupported() || solar > lastSupported())
        return Date();
    int year = solar.year();
    // Days before the new year belong to the previous lunar year: 2024-02-09, one day before it,
    // falls in 2023.
    if (solar < newYearOf(year))
        --year;
    if (year < firstYear || year >= firstYear + yearCount)
        return Date();
    const std::uint32_t value = table[year - firstYear];
    const int leapMonth = static_cast<int>((value >> 13) & 0xf);
    const int monthCount = leapMonth ? 13 : 12;
    qint64 days = newYearOf(year).daysTo(solar);
    for (int i = 0; i < monthCount; ++i) {
        const int length = (value >> i) & 1 ? 30 : 29;
        if (days < length) {
            Date result;
            result.year = year;
            result.day = static_cast<int>(days) + 1;
            // Ordinary month m has slot m - 1, so the leap month has slot `leapMonth` and later
            // months move up by one. With leap month 4, slot 3 is month 4, slot 4 is leap 4 and
            // slot 5 is month 5.
            if (leapMonth && i == leapMonth) {
                result.month = leapMonth;
                result.leap = true;
            } else {
                result.month = leapMonth && i > leapMonth ? i : i + 1;
            }
            return result;
        }
        days -= length;
    }
    return Date();
}

QDate toSolar(const Date& date) {
    if (date.year < firstYear || date.year >= firstYear + yearCount || date.month < 1 ||
        date.month > 12 || date.day < 1 || date.day > 30)
        return {};
    const std::uint32_t value = table[date.year - firstYear];
    const int leapMonth = static_cast<int>((value >> 13) & 0xf);
    // In a year without a leap month `leapMonth` is 0, which no checked month equals, so each leap
    // request is refused.
    if (date.leap && date.month != leapMonth)
        return {};
    // Month slots in order: the leap month stands right after its ordinary month.
    const int slot =
        date.month - 1 + ((leapMonth && (date.month > leapMonth || date.leap)) ? 1 : 0);
    qint64 days = 0;
    for (int i = 0; i < slot; ++i)
        days += (value >> i) & 1 ? 30 : 29;
    const int length = (value >> slot) & 1 ? 30 : 29;
    if (date.day > length)
        return {};
    const QDate solar = newYearOf(date.year).addDays(days + date.day - 1);
    // The end of lunar year 2048 falls in solar 2049 and so comes back invalid.
    return solar <= lastSupported() ? solar : QDate();
}

// Counts by lunar year, not solar: 2024 gives 2020 % 12 + 1 = 5, while a date before that new year
// still gives 4.
int zodiacIndex(const QDate& solar) {
    const Date date = fromSolar(solar);
    return date.isValid() ? (date.year - 4) % 12 + 1 : 0;
}

} // namespace lunar
