// SPDX-License-Identifier: GPL-3.0-or-later
#include "reminders/ReminderScanner.h"

#include "platform/LunarCalendar.h"
#include "store/ContactDatabase.h"
#include "store/ContactSchema.h"
#include "store/NumberText.h"
#include "store/RecordStore.h"

#include <algorithm>

namespace reminders {

namespace {

// Builds today's reminders from the contact table: plan lists are judged against today's date, and
// birthdays against the next few days. Both plan scans choose their records, pass them to
// appendReminders, where reminderKind decides on each parsed plan, and sort what comes back by
// date. The birthday scan works in its own stages: collect candidates, order them by item number,
// take one record per number, match it day by day, then read the matches out in a fixed order of
// groups. The date is handed in by the caller and nothing is kept between calls.
const QString currentPlans = QStringLiteral("事件提醒");

int keyOf(const QDate& date) {
    // The digits keep date order: 29 February 2024 gives 20240229, below 20240301. Keys are for
    // comparing, not subtracting: 31 January and 1 February differ by 70.
    return date.year() * 10000 + date.month() * 100 + date.day();
}

void appendReminders(const RecordView& record, const QDate& today,
                     std::vector<ReminderEntry>& out) {
    for (const plans::PlanEntry& plan : plans::parsePlanList(record.text(currentPlans))) {
        const std::optional<QString> kind = reminderKind(plan, today);
        if (!kind)
            continue;
        out.push_back({plan, record.text(contact::name), record.integer(contact::gender),
                       record.integer(contact::itemNumber), *kind});
    }
}

} // namespace

QDate anniversaryIn(const QDate& date, int year) {
    // 29 February 1996 asked for 2023 becomes 28 February. Left at 29 the QDate would be invalid,
    // and reminderKind would get key 0 and a distance of 0 days, which could pass for overdue.
    const int day =
        QDate::isLeapYear(year) || date.month() != 2 || date.day() != 29 ? date.day() : 28;
    return QDate(year, date.month(), day);
}

bool isLunarBirthday(const lunar::Date& born, const QDate& day) {
    const lunar::Date t = lunar::fromSolar(day);
    // The year is left out of the comparison. If either conversion gave no valid date, the answer
    // is no birthday.
    return born.isValid() && t.isValid() && t.month == born.month && t.day == born.day;
}

std::optional<QString> reminderKind(const plans::PlanEntry& plan, const QDate& today) {
    QDate due = plans::dateOf(plan.dateText());
    if (!due.isValid())
        return std::nullopt;
    // A plan of 10 May 2015 judged on 8 May 2024 is moved to 10 May 2024, two days ahead. The move
    // must come before the keys are taken.
    if (plan.body().contains(u'□'))
        due = anniversaryIn(due, today.year());
    const int dueKey = keyOf(due);
    const int todayKey = keyOf(today);
    if (dueKey == todayKey)
        return QStringLiteral("今日任务");
    // The distance comes from daysTo, since the keys only tell which date is earlier. The plan's
    // advance text is the limit here, its delay text in the mirrored case below.
    if (dueKey > todayKey &&
        approxAtMost(static_cast<double>(today.daysTo(due)), textToNumber(plan.advance())))
        return QStringLiteral("提前提醒");
    if (dueKey < todayKey &&
        approxAtMost(static_cast<double>(due.daysTo(today)), textToNumber(plan.delay())))
        return QStringLiteral("延误提醒");
    return std::nullopt;
}

QString subjectColumnText(const plans::PlanEntry& plan) {
    const plans::Body body = plans::bodyOf(plan);
    // Tested first, so an old body gives 无标题 whatever its other parts hold.
    if (body.old)
        return QStringLiteral("无标题");
    if (!body.subject.isEmpty())
        return body.subject;
    return body.anniversary ? QStringLiteral("纪念日") : QStringLiteral("无标题");
}

QString detailsText(const plans::PlanEntry& plan, bool affair) {
    const plans::Body body = plans::bodyOf(plan);
    const QString strategy = QStringLiteral("\n[策略方法]：") + plan.strategy();
    const QString content =
        affair ? QStringLiteral("[计划内容]：") : QStringLiteral("[交往内容]：");
    // An old body is shown whole, without a subject line.
    if (body.old)
        return content + plan.body() + strategy;
    const QString subject =
        affair ? QStringLiteral("[计划主题]：") : QStringLiteral("[交往主题]：");
    return subject + body.subject + QStringLiteral("\n") + content + body.content + strategy;
}

void sortReminders(std::vector<ReminderEntry>& a) {
    // Both loops run over the full list. After pass i the first i + 1 entries are in ascending
    // order: 3, 1, 2 becomes 1, 3, 2 and then 1, 2, 3. Equal dates may change places: 1a, 1b, 2
    // ends as 1b, 1a, 2, so a stable sort would give another order.
    const std::size_t n = a.size();
    for (std::size_t i = 0; i < n; ++i)
        for (std::size_t j = 0; j < n; ++j)
            if (plans::dateKey(a[i].plan.dateText()) < plans::dateKey(a[j].plan.dateText()))
                std::swap(a[i], a[j]);
}

std::vector<ReminderEntry> scanPersonPlans(RecordStore& store, const QDate& today) {
    std::vector<ReminderEntry> reminders;
    const TableReader table = store.table(ContactDatabase::alias());
    if (!table.isOpen())
        return reminders;
    const auto withPlans = [](const RecordView& r) {
        return !r.text(currentPlans).isEmpty();
    };
    for (int record : contact::personsOncePerNumber(table, withPlans))
        appendReminders(table.at(record), today, reminders);
    sortReminders(reminders);
    return reminders;
}

std::vector<ReminderEntry> scanAffairPlans(RecordStore& store, const QDate& today) {
    std::vector<ReminderEntry> reminders;
    const TableReader table = store.table(ContactDatabase::alias());
    const int self = table.find([](const RecordView& r) {
        return r.text(contact::itemName) == contact::selfName &&
               contact::isPersonIcon(r.integer(contact::iconIndex));
    });
    // Records count from 1, so 0 means that no record was found.
    if (!self)
        return reminders;
    appendReminders(table.at(self), today, reminders);
    sortReminders(reminders);
    return reminders;
}

std::vector<BirthdayEntry> scanBirthdays(RecordStore& store, const QDate& today) {
    // Indexed by the offset from today, so today + 3 reads 再过四天. The longest horizon below, five
    // days, must not exceed the number of texts.
    static const char16_t* const prefixes[] = {u"今日", u"明日", u"后日", u"再过四天", u"再过五天"};
    std::vector<BirthdayEntry> found;
    const TableReader table = store.table(ContactDatabase::alias());
    if (!table.isOpen())
        return found;
    struct Candidate {
        int itemNumber;
        int record;
    };
    std::vector<Candidate> candidates;
    for (int n = 1; n <= table.count(); ++n) {
        const RecordView r = table.at(n);
        const QDate born = r.date(contact::birthday).date();
        if (r.integer(contact::starLevel) > 0 && r.logical(QStringLiteral("生日准确")) &&
            contact::isPersonIcon(r.integer(contact::iconIndex)) && born.isValid() &&
            !r.date(contact::birthday).isNull() && born != QDate(100, 1, 1) && born != today)
            candidates.push_back({r.integer(contact::itemNumber), n});
    }
    // Stability keeps records with equal numbers in table order, so the loop below takes the first
    // candidate of a number.
    std::stable_sort(
        candidates.begin(), candidates.end(),
        [](const Candidate& a, const Candidate& b) { return a.itemNumber < b.itemNumber; });
    // Entries by (target day, stars); read out in the order of the groups.
    std::vector<std::pair<std::pair<int, int>, BirthdayEntry>> matched;
    int previous = 0;
    for (const Candidate& c : candidates) {
        if (c.itemNumber == previous)
            continue;
        // Set before the star and date tests: once a number's first candidate has been looked at,
        // its duplicates are passed over even if it gave no entry.
        previous = c.itemNumber;
        const RecordView r = table.at(c.record);
        const int stars = r.integer(contact::starLevel);
        if (stars < 1 || stars > 3)
            continue;
        // The number of days tested, today included: three stars cover offsets 0 to 4.
        const int horizon = stars == 3 ? 5 : stars == 2 ? 3 : 2;
        const QDate born = r.date(contact::birthday).date();
        const bool lunarBirthday = r.logical(QStringLiteral("显示农历"));
        const lunar::Date bornLunar = lunar::fromSolar(born);
        for (int day = 0; day < horizon; ++day) {
            const QDate target = today.addDays(day);
            int age = 0;
            if (lunarBirthday) {
                if (!isLunarBirthday(bornLunar, target))
                    continue;
                // Both years are lunar. 20 January 2024 still lies in lunar 2023, so someone born
                // in lunar 1990 turns 33 that day.
                age = lunar::fromSolar(target).year - bornLunar.year;
            } else {
                if (target.month() != born.month() || target.day() != born.day())
                    continue;
                // Counted from the target's year: born 1 January 1980 and seen on 30 December
                // 2023, the person turns 44.
                age = target.year() - born.year();
            }
            BirthdayEntry entry{
                r.text(contact::name), r.integer(contact::gender), stars, c.itemNumber,
                QString::fromUtf16(prefixes[day]) + QString::number(age) +
                    (lunarBirthday ? QStringLiteral("岁农历生日") : QStringLiteral("岁公历生日"))};
            matched.push_back({{day, stars}, entry});
            break;
        }
    }
    // These ten pairs are the ones the horizons can produce: five days for three stars, three for
    // two, two for one. A longer horizon needs its pairs added here, or its matches are dropped in
    // the read-out.
    static const std::pair<int, int> groups[] = {{0, 3}, {0, 2}, {0, 1}, {1, 3}, {1, 2},
                                                 {1, 1}, {2, 3}, {2, 2}, {3, 3}, {4, 3}};
    for (const auto& group : groups)
        for (const auto& [key, entry] : matched)
            if (key == group)
                found.push_back(entry);
    return found;
}

TodayReminders scanToday(RecordStore& store, const QDate& today) {
    return {scanPersonPlans(store, today), scanAffairPlans(store, today),
            scanBirthdays(store, today)};
}

} // namespace reminders
