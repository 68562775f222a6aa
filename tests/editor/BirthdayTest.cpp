// SPDX-License-Identifier: GPL-3.0-or-later
#include "editor/BirthdaySigns.h"
#include "platform/LunarCalendar.h"

#include <QFile>
#include <QTextStream>
#include <gtest/gtest.h>

namespace {

// Every day of the range against vectors produced once by an independent implementation.
TEST(LunarCalendar, AgreesWithTheReferenceOnEveryDay) {
    // Each line holds an ISO solar date, then lunar year, month and day, then 1 for a leap month,
    // separated by single spaces.
    QFile file(QStringLiteral(LUNAR_VECTORS));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly | QIODevice::Text));
    QTextStream in(&file);
    int days = 0, mismatches = 0;
    QString firstMismatch;
    while (!in.atEnd()) {
        const QString line = in.readLine();
        if (line.startsWith(u'#') || line.isEmpty())
            continue;
        const QStringList f = line.split(u' ');
        const lunar::Date d = lunar::fromSolar(QDate::fromString(f[0], Qt::ISODate));
        ++days;
        if (d.year != f[1].toInt() || d.month != f[2].toInt() || d.day != f[3].toInt() ||
            d.leap != (f[4] == "1")) {
            // Mismatches are counted and only the first line is kept, so a broken table gives one
            // readable failure instead of thousands.
            if (mismatches++ == 0)
                firstMismatch = line;
        }
    }
    // Without this count a file cut short would pass with no mismatches. daysTo leaves out the
    // starting day, hence the + 1.
    EXPECT_EQ(days, QDate(1901, 2, 19).daysTo(QDate(2048, 12, 31)) + 1);
    EXPECT_EQ(mismatches, 0) << "first: " << firstMismatch.toStdString();
}

TEST(LunarCalendar, EdgesOfTheRangeAndTheZodiacYear) {
    // One day before the range, one day after it and a null date all give an invalid result rather
    // than the nearest supported day.
    EXPECT_FALSE(lunar::fromSolar(QDate(1901, 2, 18)).isValid());
    EXPECT_FALSE(lunar::fromSolar(QDate(2049, 1, 1)).isValid());
    EXPECT_FALSE(lunar::fromSolar(QDate()).isValid());
    const lunar::Date first = lunar::fromSolar(QDate(1901, 2, 19));
    EXPECT_EQ(QStringList({QString::number(first.year), QString::number(first.month),
                           QString::number(first.day)}),
              QStringList({"1901", "1", "1"}));
    // A leap month keeps the number of the month it repeats, so only the leap flag tells it from
    // the ordinary second month.
    const lunar::Date leap = lunar::fromSolar(QDate(2023, 3, 22)); // 闰二月初一
    EXPECT_TRUE(leap.leap);
    EXPECT_EQ(leap.month, 2);
    EXPECT_EQ(leap.day, 1);
    EXPECT_EQ(birthday::zodiacOf(QDate(2023, 1, 21)),
              "虎"); // the year changes at the lunar new year
    EXPECT_EQ(birthday::zodiacOf(QDate(2023, 1, 22)), "兔");
    EXPECT_EQ(birthday::zodiacOf(QDate(2024, 6, 1)), "龙");
    // Outside the supported range there is no lunar year to name a sign from, so the answer is 未知.
    EXPECT_EQ(birthday::zodiacOf(QDate(1901, 2, 18)), "未知");
    EXPECT_EQ(birthday::zodiacOf(QDate(2049, 1, 1)), "未知");
}

// Back from lunar to solar: every day of the range returns to itself; days that do not exist
// (a leap month of a year without it, the 30th of a short month, out of range) give none.
TEST(LunarCalendar, BackToSolarOnEveryDay) {
    // ASSERT stops at the first bad day. The round trip depends on the leap flag, because both
    // halves of a doubled month share year, month and day numbers.
    for (QDate d = lunar::firstSupported(); d <= lunar::lastSupported(); d = d.addDays(1))
        ASSERT_EQ(lunar::toSolar(lunar::fromSolar(d)), d) << d.toString(Qt::ISODate).toStdString();
    EXPECT_EQ(lunar::toSolar({2033, 11, 1, true}), QDate(2033, 12, 22)); // the leap eleventh month
    // 2033 repeats its eleventh month, not its fifth, so a leap fifth month is refused instead of
    // being read as the ordinary one.
    EXPECT_FALSE(lunar::toSolar({2033, 5, 1, true}).isValid());
    EXPECT_EQ(lunar::toSolar({2027, 1, 1, false}), QDate(2027, 2, 6));
    // A lunar month has 29 or 30 days. Asking for the 30th of each month shows that a short one
    // gives no date, rather than rolling over into the next month.
    int shortMonths = 0;
    for (int month = 1; month <= 12; ++month)
        shortMonths += lunar::toSolar({2027, month, 30, false}).isValid() ? 0 : 1;
    EXPECT_GT(shortMonths, 0);
    EXPECT_FALSE(lunar::toSolar({1900, 1, 1, false}).isValid());
    // Lunar new year of 2049 falls after the last supported day, 2048-12-31.
    EXPECT_FALSE(lunar::toSolar({2049, 1, 1, false}).isValid());
    EXPECT_FALSE(lunar::toSolar({2027, 13, 1, false}).isValid());
}

TEST(BirthdaySigns, ConstellationBoundaries) {
    // Most rows pair the last day of one sign with the first day of the next, such as 1/19 and
    // 1/20. The closing rows cover 魔羯座, which runs across the year end from 12/22 to 1/19.
    struct Case {
        int month;
        int day;
        const char* sign;
    } cases[] = {
        {1, 19, "魔羯座"},  {1, 20, "水瓶座"},  {2, 18, "水瓶座"},  {2, 19, "双鱼座"},
        {3, 20, "双鱼座"},  {3, 21, "牡羊座"},  {4, 20, "牡羊座"},  {4, 21, "金牛座"},
        {5, 21, "双子座"},  {6, 21, "双子座"},  {6, 22, "巨蟹座"},  {7, 23, "狮子座"},
        {8, 23, "处女座"},  {9, 22, "处女座"},  {9, 23, "天秤座"},  {10, 23, "天蝎座"},
        {11, 21, "天蝎座"}, {11, 22, "射手座"}, {12, 21, "射手座"}, {12, 22, "魔羯座"},
        {12, 31, "魔羯座"}, {1, 1, "魔羯座"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(birthday::constellationOf(QDate(2001, c.month, c.day)), QString::fromUtf8(c.sign))
            << c.month << "/" << c.day;
    EXPECT_EQ(birthday::constellationOf(QDate()), "未知");
}

} // namespace
