// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QDate>
#include <QDateTime>

// Today's date and the current time. Nothing else asks the system, so tests and the
// command-line tool's --today can fix the day.
class Clock {
public:
    static QDateTime now();
    static QDate today();
    // Fixes the clock at `moment`; an invalid value returns to the system clock.
    static void setFixed(const QDateTime& moment);
};
