// SPDX-License-Identifier: GPL-3.0-or-later
#include "store/OleDate.h"

#include <QRegularExpression>

#include <cmath>

namespace {

const QDate epoch(1899, 12, 30);
constexpr int secondsPerDay = 86400;
// The days of 100-01-01 and of the day after 9999-12-31: the range of a date.
constexpr double firstDay = -657434.0;
constexpr double endDay = 2958466.0;

// Whole days and seconds of the day of a stored value, rounded to the second first so that
// 23:59:59.7 becomes the next day instead of showing 24时. A value that is no date (NaN,
// infinite, beyond the years 100 to 9999) reads as no date.
void split(double days, qint64& dayPart, int& seconds) {
    if (!std::isfinite(days) || days <= firstDay - 1.0 || days >= endDay) {
        dayPart = 0;
        seconds = 0;
        return;
    }
    double whole = std::trunc(days);
    double fraction = std::fabs(days - whole);
    qint64 secs = std::llround(fraction * secondsPerDay);
    dayPart = static_cast<qint64>(whole);
    // Rounded up to midnight: the next day, which before the epoch is the one nearer to it.
    if (secs >= secondsPerDay) {
        secs -= secondsPerDay;
        dayPart += 1;
    }
    seconds = static_cast<int>(secs);
}

} // namespace

OleDate OleDate::fromDate(const QDate& date) {
    if (!date.isValid())
        return OleDate();
    return OleDate(static_cast<double>(epoch.daysTo(date)));
}

OleDate OleDate::fromDateTime(const QDateTime& dateTime) {
    if (!dateTime.isValid())
        return OleDate();
    const double whole = static_cast<double>(epoch.daysTo(dateTime.date()));
    const double fraction = dateTime.time().msecsSinceStartOfDay() / (1000.0 * secondsPerDay);
    // Before the epoch the fraction still adds time of day, away from zero.
    return OleDate(whole < 0 ? whole - fraction : whole + fraction);
}

QDate OleDate::date() const {
    qint64 dayPart;
    int seconds;
    split(days_, dayPart, seconds);
    return epoch.addDays(dayPart);
}

int OleDate::secondOfDay() const {
    qint64 dayPart;
    int seconds;
    split(days_, dayPart, seconds);
    return seconds;
}

QDateTime OleDate::dateTime() const {
    return QDateTime(date(), QTime(0, 0).addSecs(secondOfDay()));
}

int OleDate::dayKey() const {
    return ::dayKey(date());
}

QString OleDate::text() const {
    QString result = dateText(date());
    const int seconds = secondOfDay();
    if (seconds == 0)
        return result;
    const int parts[3] = {seconds / 3600, seconds / 60 % 60, seconds % 60};
    const QString units[3] = {QStringLiteral("时"), QStringLiteral("分"), QStringLiteral("秒")};
    int last = 2;
    while (parts[last] == 0)
        --last;
    for (int i = 0; i <= last; ++i)
        result += QString::number(parts[i]) + units[i];
    return result;
}

int dayKey(const QDate& date) {
    return date.year() * 10000 + date.month() * 100 + date.day();
}

QDate dateFromText(const QString& text) {
    static const QRegularExpression form(
        QStringLiteral("^\\s*(\\d{1,4})年(\\d{1,2})月(\\d{1,2})日"));
    const QRegularExpressionMatch m = form.match(text);
    if (!m.hasMatch())
        return QDate();
    return QDate(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt());
}

std::optional<OleDate> dateTimeFromText(const QString& text) {
    static const QRegularExpression own(
        QStringLiteral("^(\\d{1,4})年(\\d{1,2})月(\\d{1,2})日(?:(\\d{1,2})时(?:(\\d{1,2})分(?:(\\d{"
                       "1,2})秒)?)?)?$"));
    static const QRegularExpression numeric(QStringLiteral(
        "^(\\d{4})([-/.])(\\d{1,2})\\2(\\d{1,2})(?:[ T]?(\\d{1,2}):(\\d{2})(?::(\\d{2}))?)?$"));
    QRegularExpressionMatch m = own.match(text);
    int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
    if (m.hasMatch()) {
        year = m.captured(1).toInt();
        month = m.captured(2).toInt();
        day = m.captured(3).toInt();
        hour = m.captured(4).toInt();
        minute = m.captured(5).toInt();
        second = m.captured(6).toInt();
    } else if (m = numeric.match(text); m.hasMatch()) {
        year = m.captured(1).toInt();
        month = m.captured(3).toInt();
        day = m.captured(4).toInt();
        hour = m.captured(5).toInt();
        minute = m.captured(6).toInt();
        second = m.captured(7).toInt();
    } else {
        return std::nullopt;
    }
    const QDate date(year, month, day);
    const QTime time(hour, minute, second);
    if (!date.isValid() || !time.isValid())
        return std::nullopt;
    return OleDate::fromDateTime(QDateTime(date, time));
}

QString dateText(const QDate& date) {
    return QString::number(date.year()) + QStringLiteral("年") + QString::number(date.month()) +
           QStringLiteral("月") + QString::number(date.day()) + QStringLiteral("日");
}
