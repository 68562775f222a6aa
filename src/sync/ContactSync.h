// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "sync/RemoteCollection.h"
#include "sync/SyncState.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <functional>

class ContactDatabase;

// Two-way sync of the persons of the open database with one address book. Changes since the
// last sync are merged field by field; a field changed on both sides keeps the local value and
// the server's goes into the note, marked. The local side is written as one action only after
// the server has answered, and the state after that: a sync cut short anywhere is finished by
// the next one without losing or doubling anyone.
namespace davsync {

// A field changed differently on both sides.
struct Conflict {
    int itemNumber = 0;
    QString name;        // the person's 姓名
    QString field;       // the record field
    QString serverValue; // as the user reads it
};

struct SyncControl {
    // Asked when more than a tenth of the synced persons would be deleted on one side: the
    // deletions planned on this computer and on the server, and how many persons are synced.
    // No answer (or false) deletes nothing on either side.
    std::function<bool(int local, int remote, int persons)> allowDeletions;
    // Asked when the database is older than its last sync (olderDatabaseQuestion): true
    // rebuilds the state by UID, no answer (or false) syncs nothing.
    std::function<bool()> allowRebuild;
    std::function<void(int done, int total, const QString& phase)> progress;
    std::function<bool()> cancelled;
};

struct ContactOutcome {
    bool ok = false;
    QString failure; // why the sync stopped; the database is as before then
    int up = 0;      // cards written to the server
    int down = 0;    // persons added or changed here from the server
    int deletedHere = 0;
    int deletedThere = 0;
    QList<Conflict> conflicts;
    bool deletionsHeld = false; // deletions were planned but not allowed
    int heldHere = 0;
    int heldThere = 0;
    int retry = 0;     // changed on the server meanwhile: merged at the next sync
    QStringList notes; // what the user should know besides (unreadable cards, kept persons)
};

// The line a true conflict leaves in the person's note.
QString conflictLine(const QString& field, const QString& serverValue);
// The group new persons from the server go into.
inline const QString newPersonsGroup = QStringLiteral("同步新增");

// One sync of the contacts. `state` is the last agreed state; on success it is the new one,
// already saved through `table`.
ContactOutcome syncContacts(ContactDatabase& db, RemoteCollection& book, StateTable& table,
                            SyncState& state, const SyncControl& control);

} // namespace davsync
