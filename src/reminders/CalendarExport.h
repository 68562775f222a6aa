// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/LunarCalendar.h"

#include <QByteArray>
#include <QDate>
#include <QString>
#include <vector>

class RecordStore;

// The plans and the starred persons' birthdays as one iCalendar (RFC 5545) that calendar
// programs import: plans on their set date with an alarm at their advance days, anniversaries
// yearly; solar birthdays yearly; lunar birthdays yearly on the Chinese calendar (RFC 7529)
// and, for calendars that do not know it, as single days of the coming years worked out with
// our own lunar table, matched as the birthday reminders match them.
namespace calendarexport {

inline constexpr int defaultYears = 20;

struct Options {
    QDate today;
    int years = defaultYears;
    QString databaseKey; // makes the UIDs of one database its own
};

QByteArray calendarOf(RecordStore& store, const Options& options);

// One event of the calendar: its UID and its VEVENT lines, for sending each event as a
// resource of its own.
struct Event {
    QString uid;
    QByteArray lines;
};
std::vector<Event> eventsOf(RecordStore& store, const Options& options);
// The calendar that holds these events (all of them, or one for a single resource).
QByteArray calendarOf(const std::vector<Event>& events);

// The days from `from` (included) to `years` years later (excluded) that are lunar birthdays
// of someone born on `born`, in order; none beyond the end of the lunar table.
std::vector<QDate> lunarBirthdays(const lunar::Date& born, const QDate& from, int years);

} // namespace calendarexport
