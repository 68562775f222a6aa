// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "sync/Discovery.h"
#include "sync/SyncRun.h"

#include <QDate>
#include <memory>
#include <optional>

class ContactDatabase;

// What the 同步 window does off the window's thread: discovery and one whole sync of the open
// database, with the account kept in the database's sync state (shared with the command line).
namespace syncjob {

// The keyring entry of one login: one per server address and user.
QString vaultKey(const QString& url, const QString& user);

// The account stored for the database; nothing (with the reason) when the state cannot be read.
struct StoredAccount {
    std::optional<davsync::Account> account;
    QString failure;
};
StoredAccount storedAccount(ContactDatabase& db);

// Why the database may not sync with `wanted`: its persons were synced with another server or
// another address book, whose cards would all be taken for deleted ones. Empty when it may.
QString refusedChange(const davsync::Account& stored, bool anyoneSynced,
                      const davsync::Account& wanted);

struct Outcome {
    bool connected = false; // the server was reached and the collections opened
    davsync::RunSummary summary;
    QString failure;          // empty on success
    davsync::Account account; // with the collections used, once connected
    bool localChanged() const {
        return summary.down > 0 || summary.deleted > 0 || !summary.conflicts.isEmpty();
    }
};

// One sync with `wanted` (its address book and calendar may be empty: the first ones found).
// The account is stored with the state only when the sync went through.
Outcome run(ContactDatabase& db, const std::shared_ptr<davsync::DavHttp>& http,
            const davsync::Account& wanted, const davsync::SyncControl& control,
            const QDate& today);

} // namespace syncjob
