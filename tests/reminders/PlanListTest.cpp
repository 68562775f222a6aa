// SPDX-License-Identifier: GPL-3.0-or-later
#include "reminders/PlanList.h"

#include <gtest/gtest.h>

namespace {

using namespace plans;

// Builds an entry from a date text and a subject, with status 0 and the remaining fields at their
// defaults.
PlanEntry entry(const QString& date, const QString& subject = QString()) {
    PlanFields f;
    f.date = dateOf(date);
    f.subject = subject;
    f.status = 0;
    return buildEntry(f);
}

QStringList subjects(const QList<PlanEntry>& entries) {
    QStringList list;
    for (const PlanEntry& e : entries)
        list << bodyOf(e).subject;
    return list;
}

TEST(PlanList, ParseAndFormat) {
    // An entry ends with ◎ and its fields with ■: date, body, strategy, advance, delay, status.
    // The body holds content, subject and the anniversary mark, separated by ★; □ in the last
    // place means yearly.
    const QString stored = "2013年5月1日■买书★同学聚会★□★■电话约■3■1■0■◎";
    const QList<PlanEntry> entries = parsePlanList(stored);
    ASSERT_EQ(entries.size(), 1);
    const PlanEntry& e = entries[0];
    EXPECT_EQ(e.dateText(), "2013年5月1日");
    const Body body = bodyOf(e);
    EXPECT_EQ(body.content, "买书");
    EXPECT_EQ(body.subject, "同学聚会");
    EXPECT_TRUE(body.anniversary);
    EXPECT_EQ(e.strategy(), "电话约");
    EXPECT_EQ(formatPlanList(entries), stored);

    PlanFields f;
    f.date = QDate(2013, 5, 1);
    f.content = "买书";
    f.subject = "同学聚会";
    f.strategy = "电话约";
    f.advance = "3";
    f.delay = "1";
    f.anniversary = true;
    f.status = 0;
    // Building from fields must give the same string as the stored one, so the writer and the
    // parser agree on the order of fields.
    EXPECT_EQ(formatPlanList({buildEntry(f)}), stored);
    EXPECT_EQ(fieldsOf(e).subject, f.subject);

    EXPECT_TRUE(parsePlanList(u"").isEmpty());
    struct Case {
        const char* name;
        const char* stored;
        const char* status;
        const char* content;
        const char* subject;
        bool old;
    };
    // The first case ends after the delay, and the missing status reads as 0. The second has a
    // body without ★, which is taken whole as content and flagged old. In the third the sixth
    // field, 1, is still the status, whatever follows it.
    const Case cases[] = {
        {"five fields", "2013年5月1日■★主题★★■■1■2■◎", "0", "", "主题", false},
        {"old body", "2013年5月1日■内容■■1■2■3■◎", "3", "内容", "", true},
        {"extra fields ignored", "2013年5月1日■★主★★■■1■2■1■多余■◎", "1", "", "主", false},
    };
    for (const Case& c : cases) {
        const QList<PlanEntry> read = parsePlanList(QString::fromUtf8(c.stored));
        // Fatal, because read[0] is used in the lines below.
        ASSERT_EQ(read.size(), 1) << c.name;
        EXPECT_EQ(read[0].status(), c.status) << c.name;
        EXPECT_EQ(bodyOf(read[0]).content, c.content) << c.name;
        EXPECT_EQ(bodyOf(read[0]).subject, c.subject) << c.name;
        EXPECT_EQ(bodyOf(read[0]).old, c.old) << c.name;
        EXPECT_FALSE(bodyOf(read[0]).anniversary) << c.name;
    }

    // Reserved characters typed by the user cannot split the stored list.
    f.subject = "A◎B■C★D";
    const QList<PlanEntry> reread = parsePlanList(formatPlanList({buildEntry(f)}));
    ASSERT_EQ(reread.size(), 1);
    // Each reserved sign comes back as a similar-looking one: ◎ as ⊚, ■ as ▇ and ★ as ✭. The text
    // therefore differs from what was typed, but the entry stays in one piece.
    EXPECT_EQ(bodyOf(reread[0]).subject, "A⊚B▇C✭D");
}

TEST(PlanList, StatusWordsAndTexts) {
    // The status word stands in the fourth field, where the advance is otherwise kept. value(0)
    // gives a default entry if parsing fails, so the checks fail without an index out of range.
    PlanEntry old = parsePlanList(u"2013年5月1日■内容■■已放弃■2■◎").value(0);
    EXPECT_TRUE(convertOldStatus(old));
    EXPECT_EQ(old.status(), "2");
    EXPECT_EQ(old.advance(), "0");
    // A second conversion finds nothing to change and says so, so calling it again does no harm to
    // the entry.
    EXPECT_FALSE(convertOldStatus(old));
    // A status of -1 reads like 0, while unknown codes and non-numbers give an empty text.
    const std::pair<const char*, const char*> texts[] = {
        {"-1", "待执行"}, {"0", "待执行"}, {"1", "已完成"}, {"3", "已失败"}, {"4", ""}, {"x", ""}};
    for (const auto& [code, text] : texts)
        EXPECT_EQ(statusText(code), text) << code;
}

// The exchange procedure: latest first; the tracked entry is followed through every exchange.
TEST(PlanList, SortingFollowsTheTrackedEntry) {
    QList<PlanEntry> list = {entry("2013年5月1日", "a"), entry("2014年1月1日", "b"),
                             entry("2013年5月1日", "c"), entry("2012年3月3日", "d")};
    // Positions count from 1, both in the argument and in the result, hence list[tracked - 1]. The
    // entries a and c share a date but change places, so the order of equal dates is not kept and
    // a caller must use the returned position.
    const int tracked = sortPlansByDate(list, 3); // "c"
    EXPECT_EQ(subjects(list), QStringList({"b", "c", "a", "d"}));
    EXPECT_EQ(bodyOf(list[tracked - 1]).subject, "c");

    PlanLists lists = PlanLists::load(formatPlanList({entry("2013年5月1日", "旧")}), QString());
    // Selections also count from 1, and 0 stands for nothing selected, as in the empty history
    // list.
    EXPECT_EQ(lists.currentSelection, 1);
    EXPECT_EQ(lists.historySelection, 0);
    // The flag false picks the current list. The new entry is sorted in and becomes the selection:
    // the oldest date goes to position 2, the newest below to position 1.
    lists.add(false, entry("2010年1月1日", "最早"));
    EXPECT_EQ(subjects(lists.current), QStringList({"旧", "最早"}));
    EXPECT_EQ(lists.currentSelection, 2);
    lists.add(false, entry("2020年1月1日", "最新"));
    EXPECT_EQ(lists.currentSelection, 1);
    // Replaces the selected entry, 最新, and sorts again. With the date 2000 it moves to the end,
    // and the selection goes with it to 3.
    lists.modify(false, entry("2000年1月1日", "改"));
    EXPECT_EQ(subjects(lists.current), QStringList({"旧", "最早", "改"}));
    EXPECT_EQ(lists.currentSelection, 3);

    // Takes the selected entry out of the current list and puts the given one into the history,
    // where it is selected. The current selection goes back to 1.
    lists.convert(false, entry("2000年1月1日", "改"));
    EXPECT_EQ(subjects(lists.history), QStringList({"改"}));
    EXPECT_EQ(lists.historySelection, 1);
    EXPECT_EQ(lists.currentSelection, 1);
    lists.remove(false);
    lists.remove(false);
    EXPECT_TRUE(lists.current.isEmpty());
    EXPECT_EQ(lists.currentSelection, 0);
    // A full copy, compared as a whole afterwards, so a change to either list or selection would
    // be noticed.
    const PlanLists before = lists;
    lists.modify(false, entry("2000年1月1日", "无处可改")); // nothing selected
    EXPECT_EQ(lists, before);
}

TEST(PlanList, ReminderToday) {
    const QDate today(2026, 12, 13);
    auto plan = [](const QDate& date, const char* advance, const char* delay) {
        PlanFields f;
        f.date = date;
        f.advance = advance;
        f.delay = delay;
        return buildEntry(f);
    };
    struct Case {
        QDate date;
        const char* advance;
        const char* delay;
        bool due;
    };
    // An advance of 1 covers a plan for tomorrow and a delay of 3 one from three days ago; an
    // empty text gives no extra days. On the day itself a plan is due, unless the advance is -1.
    // The advance 1.9999999999 has to reach a plan two days ahead.
    const Case cases[] = {
        {today.addDays(1), "1", "", true},
        {today.addDays(1), "", "", false},
        {today.addDays(1), "0", "", false},
        {today.addDays(-3), "", "3", true},
        {today.addDays(-3), "", "2", false},
        {today, "", "", true},
        {today, "-1", "", false},
        {today.addDays(2), "1.9999999999", "", true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(hasReminderToday({plan(c.date, c.advance, c.delay)}, today), c.due)
            << c.date.toString().toStdString() << " " << c.advance << "/" << c.delay;
    EXPECT_FALSE(hasReminderToday({}, today));
}

} // namespace
