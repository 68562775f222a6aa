// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "sync/CalendarSync.h"
#include "sync/ContactSync.h"

#include <QDate>

class ContactDatabase;

// One whole sync of a database, as the command line and the window run it: the contacts, then
// the calendar, with progress, a way to stop, and what it did.
namespace davsync {

struct RunSummary {
    bool ok = false;
    QString failure;
    int up = 0;
    int down = 0;
    int deleted = 0;
    QList<Conflict> conflicts;
    bool deletionsHeld = false;
    int heldHere = 0;
    int heldThere = 0;
    int retry = 0;
    int calendar = 0; // events sent or removed
    QStringList notes;
    bool stateRebuilt = false; // the state was made anew: said in the lines
};

// The state of the open database, ready for a sync: opened (carried over, rebuilt where it
// cannot be used) and, where the database is older than its last sync, rebuilt only when
// `allowRebuild` says so; else nothing, with `refusal` as the failure.
struct PreparedState {
    std::optional<SyncState> state;
    QString failure;
};
PreparedState prepareState(StateTable& table, const std::function<bool()>& allowRebuild,
                           const QString& refusal);

// `calendar` may be null (no calendar chosen). The state table must be open and `state` the
// state it holds; on return `state` is what is stored.
RunSummary runSync(ContactDatabase& db, RemoteCollection& book, RemoteCollection* calendar,
                   StateTable& table, SyncState& state, const SyncControl& control,
                   const QDate& today);

// The lines the command line prints and the window shows: "up N", "down N", "deleted N",
// "conflicts N", then one line per conflict and what else the user should know.
QStringList summaryLines(const RunSummary& summary);

} // namespace davsync
