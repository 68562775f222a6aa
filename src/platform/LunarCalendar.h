// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QDate>

// The Chinese lunisolar calendar for solar dates from 1901-02-19 to 2048-12-31, from a packed
// table of month lengths, leap months and new-year dates. No state: safe from any thread.
namespace lunar {

struct Date {
    int year = 0;  // lunar year (changes at the lunar new year)
    int month = 0; // 1–12
    int day = 0;   // 1–30
    bool leap = false;
    bool isValid() const { return year != 0; }
};

QDate firstSupported();
QDate lastSupported();

// 0年0月0日 (an invalid Date) outside the supported range.
Date fromSolar(const QDate& solar);

// The solar date of a lunar date (the leap month when `leap`); invalid when that day does not
// exist (no such leap month that year, day 30 of a short month) or lies outside the range.
QDate toSolar(const Date& date);

// The earthly branch of the lunar year, 1 (鼠) to 12 (猪); 0 outside the range.
int zodiacIndex(const QDate& solar);

} // namespace lunar
