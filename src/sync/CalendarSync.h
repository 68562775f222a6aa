// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "reminders/CalendarExport.h"
#include "sync/ContactSync.h"

class RecordStore;

// The plans and birthdays sent one way to a calendar: one resource per event, replaced in place
// by its UID when the event changed, removed when its plan or birthday is gone.
namespace davsync {

struct CalendarOutcome {
    bool ok = false;
    QString failure;
    int written = 0;
    int removed = 0;
};

// Sends what changed since `state.events` and saves the events the server confirmed, also
// when the server fails halfway.
CalendarOutcome syncCalendar(RecordStore& store, RemoteCollection& calendar, StateTable& table,
                             SyncState& state, const calendarexport::Options& options,
                             const SyncControl& control);

// What tells a changed event: its lines without the time stamp of the day it was made.
QString eventHash(const QByteArray& lines);

} // namespace davsync
