// SPDX-License-Identifier: GPL-3.0-or-later
#include "reminders/ReminderScanner.h"
#include "platform/LunarCalendar.h"
#include "platform/ProgramDirectory.h"
#include "store/ContactDatabase.h"
#include "store/ContactSchema.h"
#include "store/RecordStore.h"
#include "support/TestFiles.h"
#include "tree/TreeEditing.h"

#include <gtest/gtest.h>

namespace {

using namespace reminders;

// Checks how due plans and birthdays are picked, worded and ordered for a given day. Plans come
// from the helper below, which fills a PlanFields and has buildEntry turn it into an entry; the
// day limits are passed as text because an empty limit and "0" are both tried. Wording, kind and
// sorting are tested on such entries directly. The scans run over a database file created for the
// test, where a record has to be made current before its fields are written, and they take today
// as an argument, so the clock plays no part.
plans::PlanEntry plan(const QDate& date, const char* advance, const char* delay,
                      bool anniversary = false, int status = 0, const QString& subject = {}) {
    plans::PlanFields f;
    f.date = date;
    f.subject = subject;
    f.advance = advance;
    f.delay = delay;
    f.anniversary = anniversary;
    f.status = status;
    return plans::buildEntry(f);
}

TEST(ReminderScanner, KindsAndBounds) {
    const QDate today(2026, 3, 5);
    struct Case {
        const char* name;
        plans::PlanEntry entry;
        QDate on;
        const char* kind; // empty: no reminder
    };
    // With today at 5 March, a plan for the 8th is three days off: an advance of 3 reaches it, 2
    // does not. An anniversary is matched by month and day, whatever its year. 2 January is five
    // days off on 28 December 2026, yet its 10 advance days must bring no reminder across the
    // year's end. 29 February counts as the 28th in 2026; in 2028 it keeps its own day, and the
    // 28th with an advance of 0 gets nothing.
    const Case cases[] = {
        {"today", plan(today, "", ""), today, "今日任务"},
        {"within the advance days", plan(today.addDays(3), "3", ""), today, "提前提醒"},
        {"beyond them", plan(today.addDays(3), "2", ""), today, ""},
        {"overdue within the delay days", plan(today.addDays(-2), "", "2"), today, "延误提醒"},
        {"empty delay", plan(today.addDays(-1), "", ""), today, ""},
        {"completed still reminds", plan(today, "", "", false, 1), today, "今日任务"},
        {"anniversary each year", plan(QDate(2001, 3, 5), "", "", true), today, "今日任务"},
        {"anniversary ahead this year", plan(QDate(1990, 3, 8), "3", "", true), today, "提前提醒"},
        {"29 February in a common year", plan(QDate(2000, 2, 29), "", "", true), QDate(2026, 2, 28),
         "今日任务"},
        {"29 February in a leap year", plan(QDate(2000, 2, 29), "", "", true), QDate(2028, 2, 29),
         "今日任务"},
        {"not the 28th in a leap year", plan(QDate(2000, 2, 29), "0", "", true), QDate(2028, 2, 28),
         ""},
        {"January not announced in December", plan(QDate(2000, 1, 2), "10", "", true),
         QDate(2026, 12, 28), ""},
    };
    for (const Case& c : cases) {
        const std::optional<QString> kind = reminderKind(c.entry, c.on);
        // value_or turns a missing kind into an empty QString, which compares equal to the empty
        // text of the rows that expect none.
        EXPECT_EQ(kind.value_or(QString()), c.kind) << c.name;
    }
}

TEST(ReminderScanner, SortEarliestFirstByTheExchangeProcedure) {
    std::vector<ReminderEntry> list;
    // x and z share 2 January, so the result also shows what happens to ties: y moves to the
    // front, and x must stay ahead of z.
    for (const auto& [date, subject] :
         {std::pair(QDate(2026, 1, 2), "x"), std::pair(QDate(2026, 1, 1), "y"),
          std::pair(QDate(2026, 1, 2), "z")})
        list.push_back({plan(date, "", "", false, 0, subject), {}, 0, 0, {}});
    sortReminders(list);
    QStringList order;
    for (const ReminderEntry& r : list)
        order << plans::bodyOf(r.plan).subject;
    EXPECT_EQ(order, QStringList({"y", "x", "z"}));
}

// From a real table: each person once, not 我 (his plans are the affair list), only the
// current plans, persons without plans skipped.
TEST(ReminderScanner, ScansThePersonsAndTheUser) {
    const QDate today(2026, 12, 13);
    // Declared before db, which is built on it, so that it is also destroyed after db.
    RecordStore store;
    ContactDatabase db(store, programDirectory());
    ASSERT_TRUE(treeedit::createDatabase(db, testfiles::homePath("提醒.edb"), {"朋友"}));
    ASSERT_TRUE(db.createWorkTables());
    // The place is asked for anew at each call, since every insertion changes which child is the
    // last. Item 1 is 朋友, the first of the names given to createDatabase.
    auto person = [&](const char* name) {
        const treeedit::Placement place = treeedit::lastChildOf(db, 1);
        return treeedit::insertItemRecord(db, name, place.position, place.parent,
                                          contact::FemaleIcon);
    };
    const int li = person("李四");
    const int wang = person("王五");
    // An item number of 0 means the insertion failed. This person gets no plans and must be
    // missing from the scan.
    ASSERT_NE(person("无计划"), 0);
    ASSERT_TRUE(db.goToPerson(li));
    // Three plans, of which one may be reported. The plan 30 days old has an empty delay, and the
    // one in 事件历史 is due today but lies in the history field, so finding it would show that the
    // wrong field was read.
    ASSERT_TRUE(store.writeFields(
        {{"姓名", "李四"},
         {"性别", 2},
         {"事件提醒", plans::formatPlanList({plan(today, "", "", false, 0, "今天"),
                                             plan(today.addDays(-30), "", "", false, 0, "过期")})},
         {"事件历史", plans::formatPlanList({plan(today, "", "", false, 0, "历史")})}}));
    ASSERT_TRUE(db.goToPerson(wang));
    // Two days ahead with an advance of 5, so this one is announced early.
    ASSERT_TRUE(store.writeFields(
        {{"事件提醒",
          plans::formatPlanList({plan(today.addDays(2), "5", "", false, 0, "后天")})}}));
    // A second item of 李四, as a copy leaves it.
    ASSERT_TRUE(db.goToPerson(li));
    const RecordView copy = store.currentRecord();
    // The text is taken out before addBlankRecord, because the new record then becomes the current
    // one.
    const QString plansOfLi = copy.text("事件提醒");
    ASSERT_TRUE(store.addBlankRecord());
    // Number, name and plans are those of 李四; index and parent differ. A scan that went by records
    // instead of persons would report 今天 twice.
    ASSERT_TRUE(store.writeFields({{contact::itemNumber, li},
                                   {contact::itemIndex, 5},
                                   {contact::parentIndex, 0},
                                   {contact::itemName, "李四"},
                                   {"事件提醒", plansOfLi}}));
    store.goToFirst(); // 我
    // One day overdue with a delay of 1, the last day on which it is still reported. It belongs to
    // 我 and so must appear among the affairs and not among the persons.
    ASSERT_TRUE(store.writeFields(
        {{"事件提醒",
          plans::formatPlanList({plan(today.addDays(-1), "", "1", false, 0, "昨天")})}}));

    const std::vector<ReminderEntry> persons = scanPersonPlans(store, today);
    // One plan each from 李四 and 王五. The size is asserted fatally because the lines below index
    // into the list.
    ASSERT_EQ(persons.size(), 2u);
    EXPECT_EQ(plans::bodyOf(persons[0].plan).subject, "今天");
    EXPECT_EQ(persons[0].name, "李四");
    EXPECT_EQ(persons[0].gender, 2);
    EXPECT_EQ(persons[0].kind, "今日任务");
    EXPECT_EQ(plans::bodyOf(persons[1].plan).subject, "后天");
    EXPECT_EQ(persons[1].kind, "提前提醒");
    const std::vector<ReminderEntry> affairs = scanAffairPlans(store, today);
    ASSERT_EQ(affairs.size(), 1u);
    EXPECT_EQ(affairs[0].kind, "延误提醒");

    // The window's scan leaves the record the pages show where it was.
    store.selectTable(ContactDatabase::alias());
    ASSERT_TRUE(store.goToRecord(3));
    const TodayReminders all = scanToday(store, today);
    EXPECT_EQ(all.persons.size(), 2u);
    EXPECT_EQ(all.affairs.size(), 1u);
    // No stars or birthdays were written for anyone in this test.
    EXPECT_TRUE(all.birthdays.empty());
    EXPECT_EQ(store.recordNumber(), 3);
}

TEST(ReminderScanner, SubjectColumnAndDetails) {
    // Written out by hand because buildEntry makes the newer layout. This one has no place for a
    // subject, so its details must leave out the subject line, whereas a newer entry shows that
    // line even when the subject is empty.
    const plans::PlanEntry old{{"2024年3月4日", "旧的内容", "旧策略", "0", "1", "0"}};
    plans::PlanFields f;
    f.date = QDate(2024, 3, 5);
    f.content = "买书";
    f.strategy = "电话约";
    f.anniversary = true;
    const plans::PlanEntry anniversary = plans::buildEntry(f);
    // The same fields are changed step by step, and an entry is built after each change. This one
    // is still an anniversary, which shows that a subject takes precedence over 纪念日 in the column.
    f.subject = "聚会";
    const plans::PlanEntry withSubject = plans::buildEntry(f);
    f.subject.clear();
    f.anniversary = false;
    const plans::PlanEntry plain = plans::buildEntry(f);
    struct Case {
        const char* name;
        plans::PlanEntry entry;
        const char* column;
        const char* interaction;
        const char* affair;
    };
    const Case cases[] = {
        {"older layout", old, "无标题", "[交往内容]：旧的内容\n[策略方法]：旧策略",
         "[计划内容]：旧的内容\n[策略方法]：旧策略"},
        {"subject", withSubject, "聚会", "[交往主题]：聚会\n[交往内容]：买书\n[策略方法]：电话约",
         "[计划主题]：聚会\n[计划内容]：买书\n[策略方法]：电话约"},
        {"anniversary without subject", anniversary, "纪念日",
         "[交往主题]：\n[交往内容]：买书\n[策略方法]：电话约",
         "[计划主题]：\n[计划内容]：买书\n[策略方法]：电话约"},
        {"neither", plain, "无标题", "[交往主题]：\n[交往内容]：买书\n[策略方法]：电话约",
         "[计划主题]：\n[计划内容]：买书\n[策略方法]：电话约"},
    };
    for (const Case& c : cases) {
        // The flag of detailsText changes the labels from 交往 to 计划 and leaves the contents alike.
        EXPECT_EQ(subjectColumnText(c.entry), c.column) << c.name;
        EXPECT_EQ(detailsText(c.entry, false), c.interaction) << c.name;
        EXPECT_EQ(detailsText(c.entry, true), c.affair) << c.name;
    }
}

class BirthdayScan : public testing::Test {
protected:
    RecordStore store;
    ContactDatabase db{store, programDirectory()};

    void SetUp() override {
        ASSERT_TRUE(treeedit::createDatabase(db, testfiles::homePath("生日.edb"), {"朋友"}));
        ASSERT_TRUE(db.createWorkTables());
    }
    // Adds a person under 朋友 and fills in what the birthday scan looks at. The fatal assertions
    // end this helper but not the calling test, which goes on to its own checks.
    void person(const char* name, int stars, const QDate& born, bool exact = true,
                bool lunarBirthday = false) {
        const treeedit::Placement place = treeedit::lastChildOf(db, 1);
        const int number =
            treeedit::insertItemRecord(db, name, place.position, place.parent, contact::MaleIcon);
        ASSERT_TRUE(db.goToPerson(number));
        ASSERT_TRUE(
            store.writeFields({{"姓名", name},
                               {contact::starLevel, stars},
                               {contact::birthday, QVariant::fromValue(OleDate::fromDate(born))},
                               {"生日准确", exact},
                               {"显示农历", lunarBirthday}}));
    }
    // Flattens each entry to name, stars and text in the scan's own order, so one list comparison
    // covers selection, order and wording.
    QStringList scan(const QDate& today) {
        QStringList lines;
        for (const BirthdayEntry& e : scanBirthdays(store, today))
            lines << e.name + " ×" + QString::number(e.stars) + " " + e.text;
        return lines;
    }
};

TEST_F(BirthdayScan, HorizonsGroupsAndExclusions) {
    const QDate today(2024, 3, 5);
    person("甲", 3, QDate(1980, 3, 8));        // 再过四天
    person("乙", 1, QDate(1980, 3, 8));        // one star looks two days ahead only
    person("丙", 2, QDate(2000, 3, 6));        // 明日
    person("丁", 0, QDate(1980, 3, 5));        // no stars
    person("戊", 3, QDate(1980, 3, 5), false); // not exact
    person("己", 3, today);                    // born today
    person("庚", 3, QDate(1990, 3, 5));        // 今日, three stars
    person("辛", 2, QDate(1970, 3, 5));        // 今日, two stars
    person("壬", 3, QDate(1985, 3, 5));        // 今日, three stars, after 庚
    person("癸", -2, QDate(1985, 3, 5));       // blue stars
    // The nearer day comes first, then more stars, then the order of entry: 丙 with two stars
    // precedes 甲 with three because 6 March is nearer than 8 March. Ages are the difference of
    // years, as 2024 - 1990 = 34 for 庚.
    EXPECT_EQ(scan(today), QStringList({"庚 ×3 今日34岁公历生日", "壬 ×3 今日39岁公历生日",
                                        "辛 ×2 今日54岁公历生日", "丙 ×2 明日24岁公历生日",
                                        "甲 ×3 再过四天44岁公历生日"}));
}

TEST_F(BirthdayScan, AcrossTheYearAndOnTheLunarCalendar) {
    person("年末", 2, QDate(1990, 1, 1));
    // The birthday falls in the next year, so the age is counted to 2025: 2025 - 1990 = 35.
    EXPECT_EQ(scan(QDate(2024, 12, 31)), QStringList({"年末 ×2 明日35岁公历生日"}));

    // Someone born on the lunar day that comes two days after today.
    const QDate today(2024, 3, 5);
    const lunar::Date target = lunar::fromSolar(today.addDays(2));
    // Walks forward to the first solar day with the target's lunar month and day outside a leap
    // month. The target, 7 March 2024, is the 27th of the first lunar month; lunar months have at
    // least 29 days, so the search ends.
    QDate born(1990, 1, 1);
    while (lunar::fromSolar(born).month != target.month ||
           lunar::fromSolar(born).day != target.day || lunar::fromSolar(born).leap)
        born = born.addDays(1);
    person("农历", 3, born, true, true);
    const QStringList lines = scan(today);
    ASSERT_EQ(lines.size(), 1);
    EXPECT_TRUE(lines[0].startsWith("农历 ×3 后日")) << lines[0].toStdString();
    // The age is taken between lunar years, as a solar day in January or February can still belong
    // to the previous lunar year.
    EXPECT_TRUE(lines[0].endsWith(QString::number(target.year - lunar::fromSolar(born).year) +
                                  "岁农历生日"));
}

} // namespace
