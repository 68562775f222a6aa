// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QDate>
#include <QString>

// What a birthday says: the zodiac animal of its lunar year and the constellation of its day.
namespace birthday {

// 鼠 … 猪 by the lunar year (it changes at the lunar new year); 未知 outside the calendar.
QString zodiacOf(const QDate& date);
// By month and day only; both ends of each range belong to it.
QString constellationOf(const QDate& date);

} // namespace birthday
