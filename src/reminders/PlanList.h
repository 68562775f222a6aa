// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>
#include <QStringView>
#include <array>

// Plans kept in a record's text fields (事件提醒 current, 事件历史 history): entries of six
// texts — set date, body (content★subject★mark★), strategy, advance days, delay days, status —
// each followed by ■, each entry by ◎.
namespace plans {

struct PlanEntry {
    std::array<QString, 6> fields;

    const QString& dateText() const { return fields[0]; }
    const QString& body() const { return fields[1]; }
    const QString& strategy() const { return fields[2]; }
    const QString& advance() const { return fields[3]; }
    const QString& delay() const { return fields[4]; }
    const QString& status() const { return fields[5]; }
    friend bool operator==(const PlanEntry&, const PlanEntry&) = default;
};

// Five fields read with status "0"; an empty text is the empty list.
QList<PlanEntry> parsePlanList(QStringView text);
QString formatPlanList(const QList<PlanEntry>& entries);

// The body read: an entry of an earlier version has no ★ — all of it is the content, no
// subject, never an anniversary.
struct Body {
    QString content;
    QString subject;
    bool anniversary = false;
    bool old = false;
};
Body bodyOf(const PlanEntry& entry);

// 待执行 (−1 or 0), 已完成, 已取消, 已失败; empty for any other code.
QString statusText(const QString& status);
QStringList statusChoices();

// "2013年5月1日" and back; an invalid date for a text of another form.
QDate dateOf(const QString& text);
QString dateText(const QDate& date);
// year × 10000 + month × 100 + day; 0 for a text that is no date.
int dateKey(const QString& text);

// What the panel's fields hold, and the entry built from them. ◎, ■ and ★ in typed text are
// replaced by look-alikes (⊚, ▇, ✭): they would split the stored list.
struct PlanFields {
    QDate date;
    QString subject;
    QString content;
    QString strategy;
    QString advance;
    QString delay;
    bool anniversary = false;
    int status = -1; // the status box's item, −1 for none
};
PlanEntry buildEntry(const PlanFields& fields);
PlanFields fieldsOf(const PlanEntry& entry);

// An entry of the older layout kept its status as a word in field 4: moved to field 6 as its
// code, field 4 becoming "0". False when the entry was not of that layout.
bool convertOldStatus(PlanEntry& entry);

// Latest date first, by the exchange procedure the stored lists have always been sorted with
// (equal dates end where it leaves them). Returns the new 1-based position of `tracked`
// (0 stays 0).
int sortPlansByDate(QList<PlanEntry>& entries, int tracked);

// An entry whose advance days reach today from its date ahead, or whose delay days reach back
// to it from today. Status and anniversary mark are not consulted.
bool hasReminderToday(const QList<PlanEntry>& entries, const QDate& today);

// The two lists of the displayed record with their 1-based selections (0: none; a list with
// entries always has one selected), and what the panel's buttons do to the shown one.
struct PlanLists {
    QList<PlanEntry> current;
    int currentSelection = 0;
    QList<PlanEntry> history;
    int historySelection = 0;

    static PlanLists load(const QString& currentText, const QString& historyText);
    void add(bool history, const PlanEntry& entry);
    // Nothing selected: nothing to overwrite, nothing happens.
    void modify(bool history, const PlanEntry& entry);
    void remove(bool history);
    // The fields' entry goes to the other list (selected there); the selected one leaves this.
    void convert(bool history, const PlanEntry& entry);
    friend bool operator==(const PlanLists&, const PlanLists&) = default;
};

} // namespace plans
