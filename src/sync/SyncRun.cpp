// SPDX-License-Identifier: GPL-3.0-or-later
#include "sync/SyncRun.h"

#include "store/ContactDatabase.h"

namespace davsync {

// Prepares the stored state, runs the contacts and then the calendar against it, and turns the
// result into lines of text. prepareState() comes first, as runSync() needs both the state it
// gives and the table it leaves open. One RunSummary gathers both steps and is returned on failure
// too, so that what was done before a step failed can still be shown.
PreparedState prepareState(StateTable& table, const std::function<bool()>& allowRebuild,
                           const QString& refusal) {
    if (!table.open())
        return {std::nullopt, table.failure()};
    if (table.status() == StateTable::Status::OlderDatabase) {
        // A missing callback counts as a no. The table is open by now, so declining has to close
        // it.
        if (!allowRebuild || !allowRebuild()) {
            table.close();
            return {std::nullopt, refusal};
        }
        // Empties only the copy in memory; the rows in the table stay until a save replaces them.
        table.rebuild();
    }
    std::optional<SyncState> state = table.load();
    if (!state) {
        table.close();
        return {std::nullopt, QStringLiteral("同步状态文件无法读取：") + table.path()};
    }
    return {state, {}};
}

RunSummary runSync(ContactDatabase& db, RemoteCollection& book, RemoteCollection* calendar,
                   StateTable& table, SyncState& state, const SyncControl& control,
                   const QDate& today) {
    RunSummary summary;
    summary.stateRebuilt = state.rebuilt;
    const ContactOutcome contacts = syncContacts(db, book, table, state, control);
    summary.up = contacts.up;
    summary.down = contacts.down;
    // Both directions in one number: 2 deletions here and 3 on the server give 5.
    summary.deleted = contacts.deletedHere + contacts.deletedThere;
    summary.conflicts = contacts.conflicts;
    summary.deletionsHeld = contacts.deletionsHeld;
    summary.heldHere = contacts.heldHere;
    summary.heldThere = contacts.heldThere;
    summary.retry = contacts.retry;
    summary.notes = contacts.notes;
    // Checked after the copying, so that a failed contact step still reports its counts, conflicts
    // and notes. The calendar is then left alone.
    if (!contacts.ok) {
        summary.failure = contacts.failure;
        return summary;
    }
    if (calendar) {
        const calendarexport::Options options{today, calendarexport::defaultYears,
                                              state.account.databaseKey};
        const CalendarOutcome events =
            syncCalendar(db.store(), *calendar, table, state, options, control);
        summary.calendar = events.written + events.removed;
        if (!events.ok) {
            summary.failure = events.failure;
            return summary;
        }
    }
    if (control.progress)
        control.progress(1, 1, QStringLiteral("同步完成"));
    // Set only here, past both early returns. Without a calendar the run still succeeds, with 0
    // events.
    summary.ok = true;
    return summary;
}

QStringList summaryLines(const RunSummary& s) {
    // These five lines are there whatever their values; 2 conflicts give "conflicts 2" here and
    // two lines of detail below.
    QStringList lines{QStringLiteral("up %1").arg(s.up), QStringLiteral("down %1").arg(s.down),
                      QStringLiteral("deleted %1").arg(s.deleted),
                      QStringLiteral("conflicts %1").arg(s.conflicts.size()),
                      QStringLiteral("calendar %1").arg(s.calendar)};
    if (s.stateRebuilt)
        lines << rebuiltLine();
    for (const Conflict& c : s.conflicts)
        lines << QStringLiteral("冲突：%1（项目编号 %2）：%3：服务器的值 %4")
                     .arg(c.name)
                     .arg(c.itemNumber)
                     .arg(c.field, c.serverValue);
    if (s.deletionsHeld)
        lines << QStringLiteral(
                     "有大量删除（本机 %1 人，服务器 %2 人）未得到允许，两边都没有删除任何人。"
                     "确认后请允许删除再同步一次。")
                     .arg(s.heldHere)
                     .arg(s.heldThere);
    if (s.retry > 0)
        lines << QStringLiteral("%1 张名片在同步时被别处改动，下次同步时合并。").arg(s.retry);
    lines += s.notes;
    return lines;
}

} // namespace davsync
