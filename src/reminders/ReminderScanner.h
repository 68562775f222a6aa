// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/LunarCalendar.h"
#include "reminders/PlanList.h"

#include <QDate>
#include <QString>
#include <optional>
#include <vector>

class RecordStore;

// Today's plan reminders: the current plans of every person, and the user's own, that are due
// today, due within their advance days or overdue within their delay days.
namespace reminders {

struct ReminderEntry {
    plans::PlanEntry plan;
    QString name; // 姓名
    int gender = 0;
    int itemNumber = 0;
    QString kind; // 今日任务, 提前提醒 or 延误提醒
};

// This year's day of an anniversary or a plan repeated yearly: 29 February is the 28th in a
// common year.
QDate anniversaryIn(const QDate& date, int year);
// Whether `day` is a lunar birthday of someone born on `born` (lunar): the same lunar month and
// day, a leap month counting as its ordinary month.
bool isLunarBirthday(const lunar::Date& born, const QDate& day);

// The kind of reminder a plan gives today, none when it gives none. An anniversary (□ anywhere
// in its body) is due on this year's day of its date (29 February: the 28th in a common year).
// The status is not consulted.
std::optional<QString> reminderKind(const plans::PlanEntry& plan, const QDate& today);

// Earliest set date first, by the exchange procedure (equal dates end where it leaves them).
void sortReminders(std::vector<ReminderEntry>& reminders);

// Column 主题 of a reminder: the subject, 纪念日 for an anniversary without one, else 无标题.
QString subjectColumnText(const plans::PlanEntry& plan);
// The detail box's text: subject, content and strategy of an interaction plan, or of one of
// the user's own (affair) plans.
QString detailsText(const plans::PlanEntry& plan, bool affair);

// The persons' plans (each 项目编号 once, not 我) and the user's own, each sorted. These scans
// read 人际库 without moving the store's current table or record.
std::vector<ReminderEntry> scanPersonPlans(RecordStore& store, const QDate& today);
std::vector<ReminderEntry> scanAffairPlans(RecordStore& store, const QDate& today);

// A gold-starred person whose exact birthday (solar, or lunar when kept so) falls today or
// within the days his stars look ahead: three stars five days, two three, one two.
struct BirthdayEntry {
    QString name;
    int gender = 0;
    int stars = 0;
    int itemNumber = 0;
    QString text; // e.g. 再过四天44岁公历生日
};
// In groups by target day and stars ((today, 3), (today, 2), … (today + 4, 3)), each in
// ascending 项目编号.
std::vector<BirthdayEntry> scanBirthdays(RecordStore& store, const QDate& today);

// All three lists of the reminder window.
struct TodayReminders {
    std::vector<ReminderEntry> persons;
    std::vector<ReminderEntry> affairs;
    std::vector<BirthdayEntry> birthdays;
    bool any() const { return !persons.empty() || !affairs.empty() || !birthdays.empty(); }
};
// The three scans; the store's current table and record are where they were before.
TodayReminders scanToday(RecordStore& store, const QDate& today);

} // namespace reminders
