// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/CliSupport.h"
#include "cli/OpenAsProgram.h"
#include "platform/Clock.h"
#include "reminders/PlanList.h"
#include "reminders/ReminderScanner.h"
#include "store/ContactSchema.h"

namespace {

// Lists due reminders and a person's plans, and adds a plan to a person. Each command opens a
// DatabaseSession first and returns its code on failure. The listings print one tab-separated line
// per entry, with the kind of entry in the first column. Adding reads two text fields of the
// current record into lists, changes one list and writes both fields back inside a store action.
constexpr int failure = 1;
constexpr int usageError = 2;

const QString currentField = QStringLiteral("事件提醒");
const QString historyField = QStringLiteral("事件历史");

// A status as the status box offers it: its code (−1 for none, 0–3) or its word.
std::optional<int> statusOf(const QString& text) {
    // The position of a word in statusChoices() is its code, so the order of that list matters:
    // the first word gives 0, the second 1. A text that is not in the list is tried as a number.
    const qsizetype word = plans::statusChoices().indexOf(text);
    if (word >= 0)
        return static_cast<int>(word);
    bool ok = false;
    const int code = text.toInt(&ok);
    if (ok && code >= -1 && code <= 3)
        return code;
    return std::nullopt;
}

} // namespace

namespace cli {

int reminderLists(QStringList args) {
    DatabaseSession session;
    if (const int code = session.openOnToday(
            args, 1, QStringLiteral("reminders FILE [--today YYYY-MM-DD] [--password-file F|-]")))
        return code;
    // Clock::today() must be asked after openOnToday, which may have fixed the clock on the day
    // given with --today.
    const reminders::TodayReminders found = reminders::scanToday(session.store, Clock::today());
    const auto planLines = [](const QString& kind, const auto& entries) {
        for (const reminders::ReminderEntry& e : entries)
            out(tabLine(
                {kind, e.name, reminders::subjectColumnText(e.plan), e.kind, e.plan.dateText()}));
    };
    planLines(QStringLiteral("person"), found.persons);
    planLines(QStringLiteral("affair"), found.affairs);
    for (const reminders::BirthdayEntry& e : found.birthdays)
        out(tabLine({QStringLiteral("birthday"), e.name,
                     QStringLiteral("×") + QString::number(e.stars), e.text}));
    return 0;
}

int planLists(QStringList args) {
    DatabaseSession session;
    if (const int code =
            session.openPerson(args, 2, QStringLiteral("plans FILE INDEX [--password-file F|-]")))
        return code;
    const RecordView record = session.store.currentRecord();
    // The word is the first column of every line, so plans from the two fields can be told apart
    // in one output; current plans come before history.
    for (const auto& [name, field] : {std::pair{QStringLiteral("current"), currentField},
                                      {QStringLiteral("history"), historyField}})
        for (const plans::PlanEntry& entry : plans::parsePlanList(record.text(field))) {
            QStringList texts{name};
            for (const QString& text : entry.fields)
                texts << text;
            out(tabLine(texts));
        }
    return 0;
}

// Adds a plan as the panel's 新增 does, the list sorted after it, and saves the record.
int addPlan(QStringList args) {
    const bool anniversary = takeFlag(args, QStringLiteral("--anniversary"));
    const bool history = takeFlag(args, QStringLiteral("--history"));
    DatabaseSession session;
    if (const int code = session.openPerson(
            args, 9,
            QStringLiteral("add-plan FILE INDEX DATE SUBJECT CONTENT STRATEGY ADVANCE DELAY "
                           "STATUS [--anniversary] [--history] [--password-file F|-]")))
        return code;
    // Kept for the save, which finds its records by this number and not by the tree position typed
    // by the user.
    const int number = session.person;
    plans::PlanFields fields;
    // The ISO form is tried first, and plans::dateOf gets the same text only when that fails.
    fields.date = QDate::fromString(args[2], Qt::ISODate);
    if (!fields.date.isValid())
        fields.date = plans::dateOf(args[2]);
    const std::optional<int> status = statusOf(args[8]);
    if (!fields.date.isValid() || !status) {
        // If status and date are both wrong, the status alone is reported. Nothing has been
        // written at this point.
        err(!status ? QStringLiteral("状态应为 -1–3 或 待执行、已完成、已取消、已失败：") + args[8]
                    : QStringLiteral("日期应写作 YYYY-MM-DD：") + args[2]);
        return usageError;
    }
    fields.subject = args[3];
    fields.content = args[4];
    fields.strategy = args[5];
    fields.advance = args[6];
    fields.delay = args[7];
    fields.anniversary = anniversary;
    fields.status = *status;
    const RecordView record = session.store.currentRecord();
    // Both lists are loaded although the plan goes into one of them, because the save below writes
    // both fields.
    plans::PlanLists lists =
        plans::PlanLists::load(record.text(currentField), record.text(historyField));
    lists.add(history, plans::buildEntry(fields));
    RecordStore::Action action(session.store);
    // If the replace fails, || skips the commit. Success needs both, so an exit code of 0 means
    // that the commit went through.
    if (!session.store.replaceWhere(
            contact::itemNumberIs(number),
            {Assignment(currentField, QVariant(plans::formatPlanList(lists.current))),
             Assignment(historyField, QVariant(plans::formatPlanList(lists.history)))}) ||
        !action.commit()) {
        err(QStringLiteral("新增计划失败：数据库文件没有改变。"));
        return failure;
    }
    return 0;
}

} // namespace cli
