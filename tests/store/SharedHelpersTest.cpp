// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/TextCodec.h"
#include "store/ListText.h"
#include "store/NumberText.h"
#include "store/OleDate.h"

#include <cmath>

#include <QStringDecoder>
#include <cmath>
#include <gtest/gtest.h>

namespace {

// Values no date can have read as no date, without undefined conversions; a time rounded up
// to midnight gives the next day on either side of the epoch.
TEST(OleDate, OutOfRangeValuesAreNoDate) {
    // The text for no date is that of day 0, 1899年12月30日. 1.1e8 and -5.7e8 still fit a 32-bit int,
    // so a guard against integer overflow alone would let them through. -1.9999999 is day -1 (29
    // December) plus 0.9999999 of a day, 86399.99 seconds, which rounds to midnight and so gives
    // the 30th; -0.9999999 carries from the 30th to the 31st in the same way. The last row holds
    // the two ends that must still convert.
    const struct {
        double days;
        const char* text;
    } cases[] = {
        {1e300, "1899年12月30日"},        {-7.2e302, "1899年12月30日"},
        {std::nan(""), "1899年12月30日"}, {INFINITY, "1899年12月30日"},
        {1.1e8, "1899年12月30日"},        {-5.7e8, "1899年12月30日"},
        {-1.9999999, "1899年12月30日"},   {-0.9999999, "1899年12月31日"},
        {2958465.0, "9999年12月31日"},    {-657434.0, "100年1月1日"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(OleDate(c.days).text(), QString::fromUtf8(c.text)) << c.days;
        // Rows without a date need a positive key as well. The key is year * 10000 + month * 100 +
        // day, so even year 100 gives 1000101.
        EXPECT_GT(OleDate(c.days).dayKey(), 0) << c.days;
    }
}

// Days count from 1899-12-30, so that date is day 0 and cannot be told from no date.
TEST(OleDate, ConvertsDatesAndTimesBothWays) {
    EXPECT_TRUE(OleDate::fromDate(QDate(1899, 12, 30)).isNull());
    EXPECT_EQ(OleDate::fromDate(QDate(2013, 5, 1)).days(), 41395.0);
    EXPECT_EQ(OleDate::fromDate(QDate(100, 1, 1)).days(), -657434.0);
    EXPECT_EQ(OleDate(41395.75).dateTime(), QDateTime(QDate(2013, 5, 1), QTime(18, 0)));
    // Before the epoch the fraction is still the time of day.
    EXPECT_EQ(OleDate(-1.25).dateTime(), QDateTime(QDate(1899, 12, 29), QTime(6, 0)));
    // A day before the epoch with an odd time: 7:08:09 is 25689 / 86400 of a day, which a double
    // cannot hold exactly, so the way back depends on rounding to the second as well as on the
    // sign of the fraction.
    const QDateTime moment(QDate(1850, 3, 4), QTime(7, 8, 9));
    EXPECT_EQ(OleDate::fromDateTime(moment).dateTime(), moment);
    // The last second of a day must not be carried into the next one.
    const QDateTime later(QDate(2031, 12, 31), QTime(23, 59, 59));
    EXPECT_EQ(OleDate::fromDateTime(later).dateTime(), later);
    EXPECT_EQ(OleDate(41395.9999999).date(), QDate(2013, 5, 2)); // rounds to the second
}

// The text leaves out zero time parts only at the end: 12:00:00 stops after the hour, while
// 8:00:05 keeps its 0分 so that the seconds stay readable.
TEST(OleDate, TextAndDayKey) {
    const double day = 41395; // 2013-05-01
    struct Case {
        int seconds;
        const char16_t* text;
    } cases[] = {
        {0, u"2013年5月1日"},
        {12 * 3600, u"2013年5月1日12时"},
        {8 * 3600 + 5 * 60, u"2013年5月1日8时5分"},
        {8 * 3600 + 5, u"2013年5月1日8时0分5秒"},
        {59, u"2013年5月1日0时0分59秒"},
    };
    // Dividing by 86400.0 keeps the fraction; an integer division would turn each of these times
    // into midnight.
    for (const Case& c : cases)
        EXPECT_EQ(OleDate(day + c.seconds / 86400.0).text(), QString::fromUtf16(c.text))
            << c.seconds;
    EXPECT_EQ(OleDate().text(), QStringLiteral("1899年12月30日"));
    // 0.9 of a day is 21:36, and the key ignores it.
    EXPECT_EQ(OleDate(day + 0.9).dayKey(), 20130501);
    EXPECT_EQ(dayKey(QDate(1999, 12, 31)), 19991231);
}

// Thirteen significant digits are kept, which hides the binary error of 0.1 + 0.2. 9999999999999
// has exactly thirteen digits and stays plain, 1e13 needs a fourteenth and turns to an exponent;
// on the small side the change comes between 0.0001 and 0.00001. Negative zero loses its sign.
TEST(NumberText, NumberToText) {
    struct Case {
        double value;
        const char* text;
    } cases[] = {
        {0, "0"},
        {-0.0, "0"},
        {1.5, "1.5"},
        {100, "100"},
        {-2.50, "-2.5"},
        {0.1 + 0.2, "0.3"},
        {1.0 / 3, "0.3333333333333"},
        {123456789012.345, "123456789012.3"},
        {9999999999999, "9999999999999"},
        {1e13, "1E+13"},
        {0.0001, "0.0001"},
        {0.00001, "1E-05"},
        {-0.000015, "-1.5E-05"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(numberToText(c.value), QString::fromLatin1(c.text)) << c.value;
}

// Reading stops at the first character that cannot continue the number: 1.2.3 gives 1.2, and 1e
// gives 1 because an exponent without digits does not count. Text with no number at its start
// gives 0, and so does a full-width digit.
TEST(NumberText, TextToNumberReadsTheLeadingNumber) {
    struct Case {
        const char16_t* text;
        double value;
    } cases[] = {
        {u"12abc", 12}, {u"abc", 0}, {u" -3.5kg", -3.5}, {u".5", 0.5},    {u"1e3", 1000},
        {u"1e", 1},     {u"+7", 7},  {u"", 0},           {u"1.2.3", 1.2}, {u"５", 0},
        {u"-", 0},      {u"3.", 3},  {u"2E-2x", 0.02},
    };
    for (const Case& c : cases)
        EXPECT_DOUBLE_EQ(textToNumber(QString::fromUtf16(c.text)), c.value)
            << QString::fromUtf16(c.text).toStdString();
}

TEST(NumberText, RoundingAndTolerance) {
    struct Case {
        double value;
        int places;
        double rounded;
    } cases[] = {
        {2.5, 0, 3},        {-2.5, 0, -3},   {2.675, 2, 2.68},  {1.005, 2, 1.01},
        {-1.005, 2, -1.01}, {1.234, 1, 1.2}, {0.4999999, 0, 0},
    };
    for (const Case& c : cases)
        EXPECT_DOUBLE_EQ(roundHalfAway(c.value, c.places), c.rounded) << c.value;
    // These pairs bracket the tolerance near 1e-7 from both sides. approxAtLeast lets a value fall
    // short of its bound by that much, approxAtMost lets it go beyond.
    EXPECT_TRUE(approxEqual(1.0, 1.0 + 0.9e-7));
    EXPECT_FALSE(approxEqual(1.0, 1.0 + 1.1e-7));
    EXPECT_TRUE(approxAtLeast(1.0 - 0.9e-7, 1.0));
    EXPECT_FALSE(approxAtLeast(1.0 - 1.1e-7, 1.0));
    EXPECT_TRUE(approxAtMost(1.0 + 0.9e-7, 1.0));
}

// A mark closes a part instead of separating two, so a■b■ has two parts and a lone mark one empty
// part. Text left after the last mark still counts. A limit of -1 takes every part, 0 takes none.
TEST(ListText, EveryMarkEndsAPart) {
    using listtext::split;
    const QChar m = listtext::fieldMark;
    struct Case {
        const char16_t* text;
        qsizetype limit;
        QStringList parts;
    } cases[] = {
        {u"", -1, {}},      {u"a■b■", -1, {"a", "b"}}, {u"a■b", -1, {"a", "b"}},
        {u"■", -1, {""}},   {u"a■■", -1, {"a", ""}},   {u"a■b■c■", 2, {"a", "b"}},
        {u"a■b■c■", 0, {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(split(QString::fromUtf16(c.text), m, c.limit), c.parts)
            << QString::fromUtf16(c.text).toStdString();
}

// Short entries are filled up with empty fields: the second one, z■, becomes z and two empty
// fields, so callers can index up to the count they asked for.
TEST(ListText, EntriesKeepTheirFieldCount) {
    const QString text = QStringLiteral("x■y■◎z■◎");
    const QList<QStringList> entries = listtext::splitEntries(text, 3);
    ASSERT_EQ(entries.size(), 2);
    EXPECT_EQ(entries[0], QStringList({"x", "y", ""}));
    EXPECT_EQ(entries[1], QStringList({"z", "", ""}));
    // The empty third field still writes its mark (见面■■3); without it the later fields would move
    // up by one when read back.
    const QList<QStringList> full = {{"2013年5月1日", "见面", "", "3", "0", "1"}};
    const QString joined = listtext::joinEntries(full);
    EXPECT_EQ(joined, QStringLiteral("2013年5月1日■见面■■3■0■1■◎"));
    EXPECT_EQ(listtext::splitEntries(joined, 6), full);
    // Empty text means no entries, not one entry of six empty fields.
    EXPECT_EQ(listtext::splitEntries(QString(), 6).size(), 0);
    EXPECT_EQ(listtext::split(QStringLiteral("/a/b.jpg◆/c d.png"), listtext::pathMark),
              QStringList({"/a/b.jpg", "/c d.png"}));
}

TEST(TextCodec, GbkLengthAndDecoding) {
    EXPECT_EQ(textcodec::gbkLength(u"abc"), 3);
    EXPECT_EQ(textcodec::gbkLength(u"张三"), 4);
    EXPECT_EQ(textcodec::gbkLength(u"张a"), 3);
    EXPECT_EQ(textcodec::gbkLength(QString::fromUtf16(u"\U00020000")), 4); // beyond GBK: GB18030
    const QString name = QStringLiteral("张三，李四");
    const QByteArray gbk = textcodec::encodeGbk(name);
    // Five characters at two bytes each, the full-width comma included.
    EXPECT_EQ(gbk.size(), 10);
    EXPECT_EQ(textcodec::decodeGbkOrUtf8(gbk), name);
    // The decoder gets no hint about the encoding and must tell from the bytes; a leading byte
    // order mark must not end up in the text.
    EXPECT_EQ(textcodec::decodeGbkOrUtf8(name.toUtf8()), name);
    EXPECT_EQ(textcodec::decodeGbkOrUtf8(QByteArray("\xEF\xBB\xBF") + name.toUtf8()), name);
}

} // namespace
