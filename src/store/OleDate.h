// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QDate>
#include <QDateTime>
#include <QMetaType>
#include <QString>
#include <optional>

// A date-time held as days since 1899-12-30 00:00. That instant itself means "no date".
// Before the epoch the whole part counts days back and the fraction is still the time of day
// (-1.25 is 1899-12-29 06:00), as the file formats we exchange with expect.
class OleDate {
public:
    constexpr OleDate() = default;
    constexpr explicit OleDate(double days) : days_(days) {}

    static OleDate fromDate(const QDate& date);
    static OleDate fromDateTime(const QDateTime& dateTime);

    constexpr double days() const { return days_; }
    constexpr bool isNull() const { return days_ == 0.0; }

    QDate date() const;
    QDateTime dateTime() const;
    // Seconds since midnight, rounded to the nearest second.
    int secondOfDay() const;

    // year * 10000 + month * 100 + day, the key by which dates are compared by day.
    int dayKey() const;
    // 2013年5月1日, then 8时5分3秒 with trailing zero parts left out when there is a time.
    QString text() const;

    friend constexpr bool operator==(OleDate a, OleDate b) { return a.days_ == b.days_; }

private:
    double days_ = 0.0;
};

Q_DECLARE_METATYPE(OleDate)

int dayKey(const QDate& date);
QString dateText(const QDate& date);
// The date at the start of a date text ("2013年5月1日…"); invalid for a text of another form.
QDate dateFromText(const QString& text);
// A whole text read as a date-time: the program's own form (2013年5月1日, optionally 8时5分3秒)
// and the usual numeric forms 2013-5-1, 2013/5/1 and 2013.5.1 (optionally with 8:05[:03]).
std::optional<OleDate> dateTimeFromText(const QString& text);
