// SPDX-License-Identifier: GPL-3.0-or-later
#include "reminders/CalendarExport.h"
#include "platform/LunarCalendar.h"
#include "platform/ProgramDirectory.h"
#include "reminders/PlanList.h"
#include "reminders/ReminderScanner.h"
#include "store/ContactDatabase.h"
#include "store/ContactSchema.h"
#include "store/OleDate.h"
#include "store/RecordStore.h"
#include "support/TestFiles.h"
#include "tree/TreeEditing.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <gtest/gtest.h>

namespace {

// Passed to calendarOf in place of the system date, so the twenty years run from 14 December 2026
// up to, but not including, 14 December 2046 whenever the test is run.
const QDate today(2026, 12, 14);

class CalendarExportTest : public testing::Test {
protected:
    RecordStore store;
    ContactDatabase db{store, programDirectory()};

    void SetUp() override {
        ASSERT_TRUE(treeedit::createDatabase(db, testfiles::homePath("日历.edb"), {"朋友"}));
    }
    // Inserts a person as the last child of item 1 and fills in the fields that the export depends
    // on. The new record has to be made current before writeFields, which takes no number. The
    // plans are stored as one formatted string in a single field.
    int person(const char* name, int stars, const QDate& born, bool exact = true,
               bool lunarBirthday = false, const QList<plans::PlanEntry>& plans = {}) {
        const treeedit::Placement place = treeedit::lastChildOf(db, 1);
        const int number =
            treeedit::insertItemRecord(db, name, place.position, place.parent, contact::MaleIcon);
        EXPECT_TRUE(db.goToPerson(number));
        EXPECT_TRUE(
            store.writeFields({{"姓名", name},
                               {contact::starLevel, stars},
                               {contact::birthday, QVariant::fromValue(OleDate::fromDate(born))},
                               {"生日准确", exact},
                               {"显示农历", lunarBirthday},
                               {"事件提醒", plans::formatPlanList(plans)}}));
        return number;
    }
    static plans::PlanEntry plan(const QDate& date, const char* subject, int advance,
                                 bool anniversary = false, int status = 0) {
        plans::PlanFields f;
        f.date = date;
        f.subject = subject;
        // The ASCII semicolon is a separator in iCalendar and has to be escaped there; reading the
        // text back unchanged shows that it was.
        f.content = QStringLiteral("内容，含逗号; 分号");
        f.strategy = QStringLiteral("电话");
        f.advance = QString::number(advance);
        f.delay = QStringLiteral("1");
        f.anniversary = anniversary;
        f.status = status;
        return plans::buildEntry(f);
    }
    QByteArray calendar(int years = 20) {
        return calendarexport::calendarOf(store, {today, years, "日历库"});
    }
    // The events as python3-icalendar reads them, yearly rules expanded by dateutil.
    static QJsonArray readByIcalendar(const QByteArray& ics, int until) {
        const QString path = testfiles::homePath("导出.ics");
        testfiles::writeAll(path, ics);
        QProcess p;
        // REMINDERS_TEST_DIR must be a string literal macro, since it is joined to the script name
        // at compile time.
        p.start("/usr/bin/python3",
                {REMINDERS_TEST_DIR "/ics_events.py", path, QString::number(until)});
        p.waitForFinished(60000);
        EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
        // Output that is not a JSON array gives an empty array, so a broken script shows up as
        // missing events in the comparisons that follow.
        return QJsonDocument::fromJson(p.readAllStandardOutput()).array();
    }
    static QStringList texts(const QJsonValue& v) {
        QStringList out;
        for (const QJsonValue& x : v.toArray())
            out << x.toString();
        return out;
    }
    // Matches the whole summary and keeps the order of the calendar. Several events can share one
    // summary, as the lunar birthdays of one person do.
    static std::vector<QJsonObject> named(const QJsonArray& events, const QString& summary) {
        std::vector<QJsonObject> out;
        for (const QJsonValue& e : events)
            if (e.toObject()["summary"].toString() == summary)
                out.push_back(e.toObject());
        return out;
    }
};

// Someone born on the lunar new year (27 January 1990) has his expanded lunar birthdays on
// the new-year days of the next twenty years, as almanacs list them.
TEST_F(CalendarExportTest, LunarBirthdaysOfTwentyYears) {
    person("春节", 1, QDate(1990, 1, 27), true, true);
    // Born on the fifth month's tenth day: years with a leap fifth month have it twice, as the
    // birthday reminders match them; born on a 30th: years whose month is short have none.
    QDate fifth(1990, 1, 1), thirtieth(1990, 1, 1);
    // Steps day by day from 1 January 1990 to the first day that fits. Leap months are passed over
    // so that the birth date itself lies in an ordinary month.
    while (lunar::fromSolar(fifth).month != 5 || lunar::fromSolar(fifth).day != 10 ||
           lunar::fromSolar(fifth).leap)
        fifth = fifth.addDays(1);
    while (lunar::fromSolar(thirtieth).day != 30 || lunar::fromSolar(thirtieth).leap)
        thirtieth = thirtieth.addDays(1);
    person("五月", 3, fifth, true, true);
    person("三十", 2, thirtieth, true, true);
    const QJsonArray events = readByIcalendar(calendar(), 2050);

    // The new year of 2026 lies before today, so the list starts with 2027; the one of 2046 still
    // falls before the end in December, which makes twenty.
    const QStringList newYears = {"2027-02-06", "2028-01-26", "2029-02-13", "2030-02-03",
                                  "2031-01-23", "2032-02-11", "2033-01-31", "2034-02-19",
                                  "2035-02-08", "2036-01-28", "2037-02-15", "2038-02-04",
                                  "2039-01-24", "2040-02-12", "2041-02-01", "2042-01-22",
                                  "2043-02-10", "2044-01-30", "2045-02-17", "2046-02-06"};
    QStringList starts;
    for (const QJsonObject& e : named(events, "春节 农历生日"))
        if (e["rrule"].toString().isEmpty())
            starts << e["start"].toString();
    EXPECT_EQ(starts, newYears);

    // Every expanded day, and no other day of the twenty years, is the lunar birthday by our
    // own calendar (a leap month counting as its month).
    for (const auto& [name, born] : {std::pair("五月", fifth), std::pair("三十", thirtieth)}) {
        SCOPED_TRACE(name);
        const lunar::Date b = lunar::fromSolar(born);
        QStringList expected;
        // Builds the expected days by walking through the whole period, today included and the
        // last day excluded, so it catches surplus days as well as missing ones.
        for (QDate d = today; d < today.addYears(20); d = d.addDays(1)) {
            const lunar::Date l = lunar::fromSolar(d);
            // The leap flag is left out of the comparison on purpose of the rule above: a birthday
            // in month 5 matches in the ordinary and in the leap fifth month.
            if (l.month == b.month && l.day == b.day)
                expected << d.toString(Qt::ISODate);
        }
        QStringList got;
        for (const QJsonObject& e : named(events, QString(name) + " 农历生日")) {
            // One event carries the recurrence in the Chinese calendar and starts at the birth
            // date. It is checked and then skipped, so got holds just the dated events.
            if (!e["rrule"].toString().isEmpty()) {
                EXPECT_EQ(e["rrule"].toString(), "RSCALE=CHINESE;FREQ=YEARLY");
                EXPECT_EQ(e["start"].toString(), born.toString(Qt::ISODate));
                continue;
            }
            got << e["start"].toString();
            EXPECT_EQ(e["description"].toString(), QString("农历%1月%2日").arg(b.month).arg(b.day));
        }
        // The lists are compared in order, so the dated events have to be exported by ascending
        // date.
        EXPECT_EQ(got, expected);
        if (QString(name) == "五月")
            EXPECT_GT(got.size(), 20); // 2028 has a leap fifth month
        else
            EXPECT_LT(got.size(), 20);
    }
}

// Plans with their alarms, statuses and yearly anniversaries, solar birthdays by stars; the
// 29 February of an anniversary falls as the reminders have it, a 29 February birthday only
// in leap years; UIDs stay when the calendar is written again.
TEST_F(CalendarExportTest, PlansAndSolarBirthdays) {
    // Three plans for three cases: a yearly one on a leap day, one with status 2, and one without
    // a subject.
    person("甲", 3, QDate(1980, 3, 8), true, false,
           {plan(QDate(2024, 2, 29), "结婚纪念", 3, true),
            plan(QDate(2026, 12, 20), "拜访", 0, false, 2), plan(QDate(2026, 12, 24), "", 2)});
    person("乙", 2, QDate(2000, 2, 29));
    // This person has no stars and the next one an inexact birthday; neither may appear in the
    // summaries below.
    person("无星", 0, QDate(1980, 5, 1));
    person("不准", 3, QDate(1980, 5, 2), false);
    // Gives item 1 a plan of its own. Its event is expected first and without a name in front of
    // the subject.
    ASSERT_TRUE(db.goToPerson(1));
    ASSERT_TRUE(store.writeFields(
        {{"事件提醒", plans::formatPlanList({plan(QDate(2027, 1, 5), "体检", 1)})}}));

    const QByteArray first = calendar();
    const QJsonArray events = readByIcalendar(first, 2032);
    QStringList summaries;
    for (const QJsonValue& e : events)
        summaries << e.toObject()["summary"].toString();
    // Plans come before birthdays. The plan without a subject takes its content as summary.
    EXPECT_EQ(summaries, QStringList({"体检", "甲：结婚纪念", "甲：拜访", "甲：内容，含逗号; 分号",
                                      "甲 公历生日", "乙 公历生日"}));
    // Returns a copy, because the vector from named ends with the call. If no event matches, at(0)
    // throws and the test fails there.
    const auto one = [&](const QString& summary) {
        return named(events, summary).at(0);
    };

    const QJsonObject anniversary = one("甲：结婚纪念");
    EXPECT_EQ(anniversary["description"].toString(),
              "主要内容：内容，含逗号; 分号\n策略方法：电话\n完成状况：待执行");
    EXPECT_EQ(anniversary["status"].toString(), "CONFIRMED");
    // Alarms are counted in days from the event, negative for before: an advance of 3 gives -3.
    EXPECT_EQ(anniversary["alarms"].toArray()[0].toInt(), -3);
    QStringList expected;
    // The expected days come from the reminders' own function, so calendar and reminders must
    // agree in the years without a 29 February too.
    for (int year = 2024; year <= 2032; ++year)
        expected << reminders::anniversaryIn(QDate(2024, 2, 29), year).toString(Qt::ISODate);
    EXPECT_EQ(texts(anniversary["occurrences"]), expected);

    EXPECT_EQ(one("甲：拜访")["status"].toString(), "CANCELLED");
    EXPECT_EQ(one("甲：拜访")["alarms"].toArray()[0].toInt(), 0);
    EXPECT_EQ(one("甲：拜访")["rrule"].toString(), "");
    EXPECT_EQ(one("体检")["start"].toString(), "2027-01-05");
    // The end date of an all-day event is exclusive in iCalendar, so a plan for 5 January ends on
    // the 6th.
    EXPECT_EQ(one("体检")["end"].toString(), "2027-01-06");

    EXPECT_EQ(one("甲 公历生日")["rrule"].toString(), "FREQ=YEARLY");
    // Birthdays have no advance field; the notice follows the stars, four days for three stars and
    // two days for two.
    EXPECT_EQ(one("甲 公历生日")["alarms"].toArray()[0].toInt(), -4);
    EXPECT_EQ(one("乙 公历生日")["alarms"].toArray()[0].toInt(), -2);
    EXPECT_EQ(texts(one("乙 公历生日")["occurrences"]),
              QStringList({"2000-02-29", "2004-02-29", "2008-02-29", "2012-02-29", "2016-02-29",
                           "2020-02-29", "2024-02-29", "2028-02-29", "2032-02-29"}));

    // Written again, with one more person: the same UIDs for the same events.
    QStringList uids;
    for (const QJsonValue& e : events)
        uids << e.toObject()["uid"].toString();
    // A set drops duplicates, so equal sizes mean that all UIDs differ.
    EXPECT_EQ(QSet<QString>(uids.begin(), uids.end()).size(), uids.size());
    // The whole output is compared byte by byte, so nothing that changes between two exports, such
    // as the time of writing, may enter it.
    EXPECT_EQ(calendar(), first);
    person("丙", 1, QDate(1970, 6, 1));
    QStringList again;
    for (const QJsonValue& e : readByIcalendar(calendar(), 2032))
        again << e.toObject()["uid"].toString();
    // Checks that the old UIDs are contained in the new list; the added person may bring new ones.
    for (const QString& uid : uids)
        EXPECT_TRUE(again.contains(uid)) << uid.toStdString();
}

} // namespace
