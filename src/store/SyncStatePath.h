// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

class RecordStore;

// Where a database keeps what its last sync with a server agreed on: a table pair beside it,
// "<name>-同步.edb/.edt", under a random key of its own that the database keeps inside itself
// (its `info` values, under the database's own key). A password change of the database leaves
// the pair alone; whoever can open the database can open its state, nobody else.
namespace syncstate {

QString pathOf(const QString& databasePath);
inline QString alias() {
    return QStringLiteral("同步状态");
}

// What the database keeps of its sync, beside its records.
namespace info {
inline const QString stateKey = QStringLiteral("sync.state_key"); // raw key of the state pair
inline const QString uidKey = QStringLiteral("sync.uid_key");     // makes its cards' UIDs
inline const QString identity = QStringLiteral("sync.database");  // which database this is
inline const QString count = QStringLiteral("sync.count");        // syncs written into it
inline const QString account = QStringLiteral("sync.account");    // server, user, collections
inline const QString uids = QStringLiteral("sync.uids"); // persons whose UID came from the server
} // namespace info

// Gives the open database (selected in `store`) a state key and an identity when it has none,
// and puts a state pair of the older form (under the database's password `password`, or in
// the clear) under that key, marked with the identity first: a kill at any moment leaves the
// older pair as it was, or marked, or re-keyed, and each of them opens. False only when a
// write failed; a state that does not open is left for the sync to rebuild. Leaves the
// database selected.
[[nodiscard]] bool keyState(RecordStore& store, const QString& databaseAlias,
                            const QString& databasePath, const QString& password);

// Opens an older-form state pair under `alias`: under `password`, else in the clear.
bool openOlderForm(RecordStore& store, const QString& path, const QString& password);

} // namespace syncstate
