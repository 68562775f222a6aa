// SPDX-License-Identifier: GPL-3.0-or-later
#include "SyncFixture.h"

#include "store/OleDate.h"
#include "store/TableFiles.h"
#include "sync/CalendarSync.h"

using namespace davsync;

// Checks that the calendar is sent piece by piece and that only differences go out. Each send()
// opens the state table anew, loads what earlier runs recorded and hands both to syncCalendar
// together with an in-memory collection that stands for the server. Consecutive calls thus show
// what was remembered between them. The tests compare the counts in the outcome with the resources
// the collection holds and the requests it received, also after a run that broke off and after the
// state was deleted.
class CalendarSync : public SyncFixture {
protected:
    FakeCollection calendar{QStringLiteral("https://dav.example/me/calendar/"), QString()};
    // A fixed day keeps the set of events the same whenever the tests run.
    const QDate today{2027, 3, 1};

    CalendarOutcome send() {
        StateTable table(store, path, password);
        EXPECT_TRUE(table.open());
        std::optional<SyncState> state = table.load();
        // Without a state there is nothing to dereference below, so the caller gets a default
        // outcome.
        if (!state)
            return {};
        // Set on every call, so the key is the same even after a test has deleted the state table.
        state->account.databaseKey = QStringLiteral("key");
        return syncCalendar(store, calendar, table, *state, {today, 20, QStringLiteral("key")},
                            SyncControl{});
    }
    // Adds a person whose birthday yields events. The star level matters: setting it back to 0
    // later takes the person's events out of the calendar.
    int birthdayPerson(const QString& name, const QDate& born, bool lunar) {
        const int n = addPerson(name, QStringLiteral("13800000000"));
        set(n, contact::birthday, QVariant::fromValue(OleDate::fromDate(born)));
        set(n, QStringLiteral("生日准确"), true);
        set(n, QStringLiteral("显示农历"), lunar);
        set(n, contact::starLevel, 1);
        return n;
    }
    static int eventsIn(const QByteArray& body) {
        return static_cast<int>(body.count("BEGIN:VEVENT"));
    }
};

TEST_F(CalendarSync, EachEventIsOneResourceSentOnlyWhenItChanged) {
    const int solar = birthdayPerson(QStringLiteral("阳历"), QDate(1990, 5, 1), false);
    const int lunar = birthdayPerson(QStringLiteral("农历"), QDate(1985, 2, 20), true);
    // Counted apart from the sync, with the same day, span and key that send() uses.
    const int total = static_cast<int>(calendarexport::eventsOf(store, {today, 20, "key"}).size());
    ASSERT_GT(total, 20); // the lunar rule and its expanded days
    CalendarOutcome o = send();
    EXPECT_TRUE(o.ok) << o.failure.toStdString();
    EXPECT_EQ(o.written, total);
    EXPECT_EQ(calendar.resources.size(), total);
    for (const FakeCollection::Resource& r : std::as_const(calendar.resources)) {
        EXPECT_TRUE(r.body.startsWith("BEGIN:VCALENDAR\r\n"));
        EXPECT_EQ(eventsIn(r.body), 1);
    }
    o = send();
    // Neither count can be negative, so a sum of 0 means that nothing was written and nothing
    // removed.
    EXPECT_EQ(o.written + o.removed, 0);
    set(solar, contact::name, QStringLiteral("阳历改名"));
    o = send();
    EXPECT_EQ(o.written, 1); // in place: same resource count
    EXPECT_EQ(calendar.resources.size(), total);
    set(lunar, contact::starLevel, 0);
    o = send();
    // The solar birthday is a single event and all the others belong to the lunar person, so
    // losing that star removes total - 1 and leaves the renamed one.
    EXPECT_EQ(o.removed, total - 1);
    ASSERT_EQ(calendar.resources.size(), 1);
    EXPECT_TRUE(calendar.resources.first().body.contains("阳历改名"));
}

TEST_F(CalendarSync, AFailureKeepsWhatTheServerConfirmed) {
    birthdayPerson(QStringLiteral("农历"), QDate(1985, 2, 20), true);
    // The limit is compared with the running request count, still 0 here. Five requests leave five
    // resources, so each request carries one event.
    calendar.failAfter = 5;
    const CalendarOutcome broken = send();
    EXPECT_FALSE(broken.ok);
    EXPECT_EQ(calendar.resources.size(), 5);
    // -1 switches the failure off.
    calendar.failAfter = -1;
    const int before = calendar.requests;
    const CalendarOutcome rest = send();
    EXPECT_TRUE(rest.ok);
    EXPECT_EQ(rest.written,
              static_cast<int>(calendarexport::eventsOf(store, {today, 20, "key"}).size()) - 5);
    EXPECT_EQ(calendar.requests - before, rest.written); // the five confirmed are not sent again
}

// The run's time limit passing while events are sent: the contacts before it stay synced, and
// what the server confirmed is kept for the next sync.
TEST_F(CalendarSync, ATimeLimitPassingKeepsWhatTheServerConfirmed) {
    birthdayPerson(QStringLiteral("农历"), QDate(1985, 2, 20), true);
    calendar.failAfter = 5;
    calendar.failWith = {RemoteError::Kind::TimedOut, 0, QStringLiteral("同步超时（10分钟）")};
    const CalendarOutcome stopped = send();
    EXPECT_FALSE(stopped.ok);
    // The error's own text comes first, followed by what was and was not finished.
    EXPECT_EQ(stopped.failure,
              QStringLiteral("同步超时（10分钟）：联系人已同步，日历没有更新完，下次同步时补上。"));
    EXPECT_EQ(calendar.resources.size(), 5);
    calendar.failAfter = -1;
    const int before = calendar.requests;
    const CalendarOutcome rest = send();
    EXPECT_TRUE(rest.ok);
    EXPECT_EQ(calendar.requests - before, rest.written);
}

// The state lost: every event is sent again to the resource its UID names, replacing what is
// there; none is doubled.
TEST_F(CalendarSync, ALostStateDoublesNoEvent) {
    birthdayPerson(QStringLiteral("阳历"), QDate(1990, 5, 1), false);
    ASSERT_TRUE(send().ok);
    const qsizetype total = calendar.resources.size();
    // The next send() has to create the state table again from nothing.
    tablefiles::remove(TablePaths::of(StateTable::pathFor(path)));
    const CalendarOutcome again = send();
    EXPECT_TRUE(again.ok) << again.failure.toStdString();
    EXPECT_EQ(again.written, total);
    EXPECT_EQ(calendar.resources.size(), total);
    // Nothing to write now, so the run before it rebuilt the state completely.
    EXPECT_EQ(send().written, 0);
}
