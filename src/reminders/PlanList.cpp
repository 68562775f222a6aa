// SPDX-License-Identifier: GPL-3.0-or-later
#include "reminders/PlanList.h"

#include "store/ListText.h"
#include "store/NumberText.h"
#include "store/OleDate.h"

#include <QRegularExpression>
#include <utility>

namespace plans {

namespace {

// Reads plan lists from a record's stored text, writes them back, and edits them in memory.
// parsePlanList and formatPlanList handle the outer marks, bodyOf and buildEntry the marks inside
// a body. PlanLists holds both lists of a record; whatever adds or replaces an entry there goes
// through sortPlansByDate, which carries the 1-based selection to the entry's new place. The marks
// are part of the stored format, so changing one would make existing lists unreadable.
constexpr QChar entryMark = u'◎';
constexpr QChar fieldMark = u'■';
constexpr QChar bodyMark = u'★';
constexpr QChar anniversaryMark = u'□';

// □ may stay in typed text: bodyOf takes it for the anniversary mark only when it is the whole
// third part of a body.
QString withoutMarks(QString text) {
    return text.replace(entryMark, u'⊚').replace(fieldMark, u'▇').replace(bodyMark, u'✭');
}

} // namespace

QList<PlanEntry> parsePlanList(QStringView text) {
    QList<PlanEntry> entries;
    for (const QString& piece : listtext::split(text, entryMark)) {
        const QStringList parts = listtext::split(piece, fieldMark, 6);
        PlanEntry entry;
        // value gives an empty string for a missing part, so a short entry still fills all six
        // fields.
        for (int i = 0; i < 6; ++i)
            entry.fields[static_cast<std::size_t>(i)] = parts.value(i);
        if (parts.size() < 6)
            entry.fields[5] = QStringLiteral("0");
        entries << entry;
    }
    return entries;
}

// Writes the fields as they are; masking the marks in typed text is left to buildEntry.
QString formatPlanList(const QList<PlanEntry>& entries) {
    QString text;
    for (const PlanEntry& entry : entries) {
        for (const QString& field : entry.fields)
            text += field + fieldMark;
        text += entryMark;
    }
    return text;
}

Body bodyOf(const PlanEntry& entry) {
    Body body;
    if (!entry.body().contains(bodyMark)) {
        body.content = entry.body();
        body.old = true;
        return body;
    }
    // For content x, subject y and the anniversary mark, stored as x★y★□★, the parts are x, y and
    // □.
    const QStringList parts = listtext::split(entry.body(), bodyMark);
    body.content = parts.value(0);
    body.subject = parts.value(1);
    body.anniversary = parts.size() == 3 && parts[2] == QString(anniversaryMark);
    return body;
}

// The index is the stored status code, also in PlanPanel's box, so the order must not change.
QStringList statusChoices() {
    return {QStringLiteral("待执行"), QStringLiteral("已完成"), QStringLiteral("已取消"),
            QStringLiteral("已失败")};
}

QString statusText(const QString& status) {
    bool ok = false;
    const int code = status.toInt(&ok);
    if (!ok || code < -1 || code > 3)
        return QString();
    return statusChoices().value(std::max(code, 0));
}

QDate dateOf(const QString& text) {
    return dateFromText(text);
}

QString dateText(const QDate& date) {
    return ::dateText(date);
}

// 1 May 2013 gives 20130501. The 0 of an unreadable date is smaller, which puts such entries last
// when sorted.
int dateKey(const QString& text) {
    const QDate date = dateOf(text);
    return date.isValid() ? date.year() * 10000 + date.month() * 100 + date.day() : 0;
}

PlanEntry buildEntry(const PlanFields& f) {
    PlanEntry entry;
    entry.fields[0] = ::dateText(f.date);
    entry.fields[1] = withoutMarks(f.content) + bodyMark + withoutMarks(f.subject) + bodyMark +
                      (f.anniversary ? QString(anniversaryMark) : QString()) + bodyMark;
    entry.fields[2] = withoutMarks(f.strategy);
    entry.fields[3] = withoutMarks(f.advance);
    entry.fields[4] = withoutMarks(f.delay);
    entry.fields[5] = QString::number(f.status);
    return entry;
}

PlanFields fieldsOf(const PlanEntry& entry) {
    const Body body = bodyOf(entry);
    PlanFields f;
    f.date = dateOf(entry.dateText());
    f.subject = body.subject;
    f.content = body.content;
    f.strategy = entry.strategy();
    f.advance = entry.advance();
    f.delay = entry.delay();
    f.anniversary = body.anniversary;
    bool ok = false;
    const int status = entry.status().toInt(&ok);
    // Codes outside 0 to 3 become -1, which leaves the status box without a choice.
    f.status = ok && status >= 0 && status <= 3 ? status : -1;
    return f;
}

bool convertOldStatus(PlanEntry& entry) {
    static const std::pair<const char16_t*, const char*> words[] = {
        {u"已完成", "1"}, {u"已成功", "1"}, {u"已取消", "2"}, {u"已放弃", "2"}, {u"已失败", "3"}};
    // The word must match whole. Field 4 then holds "0", so a second call finds nothing to
    // convert.
    for (const auto& [word, code] : words) {
        if (entry.fields[3] == QStringView(word)) {
            entry.fields[5] = QString::fromLatin1(code);
            entry.fields[3] = QStringLiteral("0");
            return true;
        }
    }
    return false;
}

int sortPlansByDate(QList<PlanEntry>& a, int tracked) {
    const qsizetype n = a.size();
    for (qsizetype i = 0; i < n; ++i) {
        for (qsizetype j = 0; j < n; ++j) {
            // The inner loop starts at 0 each time, yet the strict comparison leaves the latest
            // first: keys 1, 3, 2 become 3, 1, 2 in the second pass and 3, 2, 1 in the third. An
            // entry tracked at position 1 is followed to 2 and then to 3.
            if (dateKey(a[j].dateText()) < dateKey(a[i].dateText())) {
                std::swap(a[i], a[j]);
                if (tracked == i + 1)
                    tracked = static_cast<int>(j + 1);
                else if (tracked == j + 1)
                    tracked = static_cast<int>(i + 1);
            }
        }
    }
    return tracked;
}

bool hasReminderToday(const QList<PlanEntry>& entries, const QDate& today) {
    const int todayKey = today.year() * 10000 + today.month() * 100 + today.day();
    for (const PlanEntry& entry : entries) {
        const QDate date = dateOf(entry.dateText());
        if (!date.isValid())
            continue;
        const int key = dateKey(entry.dateText());
        // With advance 3 a plan for 1 May is due from 28 April; with delay 2 it stays due through
        // 3 May. The day itself goes by the advance.
        if (key >= todayKey) {
            if (approxAtMost(static_cast<double>(today.daysTo(date)),
                             textToNumber(entry.advance())))
                return true;
        } else if (approxAtMost(static_cast<double>(date.daysTo(today)),
                                textToNumber(entry.delay()))) {
            return true;
        }
    }
    return false;
}

PlanLists PlanLists::load(const QString& currentText, const QString& historyText) {
    PlanLists lists;
    lists.current = parsePlanList(currentText);
    lists.history = parsePlanList(historyText);
    lists.currentSelection = lists.current.isEmpty() ? 0 : 1;
    lists.historySelection = lists.history.isEmpty() ? 0 : 1;
    return lists;
}

namespace {

// The pair holds references, so callers that unpack it with auto still change the lists
// themselves.
std::pair<QList<PlanEntry>&, int&> shownList(PlanLists& lists, bool history) {
    if (history)
        return {lists.history, lists.historySelection};
    return {lists.current, lists.currentSelection};
}

} // namespace

void PlanLists::add(bool history, const PlanEntry& entry) {
    auto [list, selection] = shownList(*this, history);
    list << entry;
    selection = sortPlansByDate(list, static_cast<int>(list.size()));
}

void PlanLists::modify(bool history, const PlanEntry& entry) {
    auto [list, selection] = shownList(*this, history);
    if (selection < 1 || selection > list.size())
        return;
    list[selection - 1] = entry;
    selection = sortPlansByDate(list, selection);
}

void PlanLists::remove(bool history) {
    auto [list, selection] = shownList(*this, history);
    if (selection >= 1 && selection <= list.size())
        list.removeAt(selection - 1);
    selection = list.isEmpty() ? 0 : 1;
}

// The entry is copied before remove runs, so it may refer to an element of the shown list.
void PlanLists::convert(bool history, const PlanEntry& entry) {
    auto [other, otherSelection] = shownList(*this, !history);
    other << entry;
    otherSelection = sortPlansByDate(other, static_cast<int>(other.size()));
    remove(history);
}

} // namespace plans
