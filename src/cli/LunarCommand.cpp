// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/CliSupport.h"
#include "editor/BirthdaySigns.h"
#include "platform/LunarCalendar.h"

namespace cli {

// The lunar date, zodiac and constellation of a solar date, to check against other sources.
int lunarDate(QStringList args) {
    const QDate date = QDate::fromString(args.value(0), Qt::ISODate);
    if (args.size() != 1 || !date.isValid()) {
        err(QStringLiteral("用法: quelmora-cli lunar YYYY-MM-DD"));
        return 2;
    }
    const lunar::Date l = lunar::fromSolar(date);
    out(QStringLiteral("lunar_year=%1").arg(l.year));
    out(QStringLiteral("lunar_month=%1").arg(l.month));
    out(QStringLiteral("lunar_day=%1").arg(l.day));
    out(QStringLiteral("leap=%1").arg(l.leap ? 1 : 0));
    out(QStringLiteral("zodiac=") + birthday::zodiacOf(date));
    out(QStringLiteral("constellation=") + birthday::constellationOf(date));
    return 0;
}

} // namespace cli
