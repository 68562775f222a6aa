#include "reminders/ReminderScanner.h"

#include "store/ContactDatabase.h"
#include "store/ContactSchema.h"
#include "store/NumberText.h"
#include "store/RecordStore.h"

#include <algorithm>

namespace reminders {

namespace {

const QString currentPlans = QStringLiteral("事件提醒");

int keyOf(const QDate& date) {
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

std::optional<QString> reminderKind(const plans::PlanEntry& plan, const QDate& today) {
    QDate due = plans::dateOf(plan.dateText());
    if (!due.isValid())
        return std::nullopt;
    if (plan.body().contains(u'□')) {
        const int day =
            QDate::isLeapYear(today.year()) || due.month() != 2 || due.day() != 29 ? due.day() : 28;
        due = QDate(today.year(), due.month(), day);
    }
    const int dueKey = keyOf(due);
    const int todayKey = keyOf(today);
    if (dueKey == todayKey)
        return QStringLiteral("今日任务");
    if (dueKey > todayKey &&
        approxAtMost(static_cast<double>(today.daysTo(due)), textToNumber(plan.advance())))
        return QStringLiteral("提前提醒");
    if (dueKey < todayKey &&
        approxAtMost(static_cast<double>(due.daysTo(today)), textToNumber(plan.delay())))
        return QStringLiteral("延误提醒");
    return std::nullopt;
}

void sortReminders(std::vector<ReminderEntry>& a) {
    const std::size_t n = a.size();
    for (std::size_t i = 0; i < n; ++i)
        for (std::size_t j = 0; j < n; ++j)
            if (plans::dateKey(a[i].plan.dateText()) < plans::dateKey(a[j].plan.dateText()))
                std::swap(a[i], a[j]);
}

std::vector<ReminderEntry> scanPersonPlans(RecordStore& store, const QDate& today) {
    std::vector<ReminderEntry> reminders;
    if (!store.selectTable(ContactDatabase::alias()))
        return reminders;
    // Each person once (his first record in table order), in ascending 项目编号.
    std::vector<std::pair<int, int>> persons; // number, record
    for (store.goToFirst(); !store.atEnd(); store.skipRecord()) {
        const RecordView r = store.currentRecord();
        if (contact::isPersonIcon(r.integer(contact::iconIndex)) &&
            r.text(contact::itemName) != contact::selfName && !r.text(currentPlans).isEmpty())
            persons.emplace_back(r.integer(contact::itemNumber), store.recordNumber());
    }
    std::stable_sort(persons.begin(), persons.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    int previous = 0;
    for (const auto& [number, record] : persons) {
        if (number == previous)
            continue;
        previous = number;
        store.goToRecord(record);
        appendReminders(store.currentRecord(), today, reminders);
    }
    sortReminders(reminders);
    return reminders;
}

std::vector<ReminderEntry> scanAffairPlans(RecordStore& store, const QDate& today) {
    std::vector<ReminderEntry> reminders;
    if (!store.selectTable(ContactDatabase::alias()))
        return reminders;
    store.goToFirst();
    if (!store.findRecord([](const RecordView& r) {
            return r.text(contact::itemName) == contact::selfName &&
                   contact::isPersonIcon(r.integer(contact::iconIndex));
        }))
        return reminders;
    appendReminders(store.currentRecord(), today, reminders);
    sortReminders(reminders);
    return reminders;
}

} // namespace reminders
