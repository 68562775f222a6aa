// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "sync/DavHttp.h"
#include "sync/SyncRun.h"

#include <QDate>
#include <chrono>
#include <memory>
#include <optional>

class ContactDatabase;

// One sync of the open database as the window and the command line both run it: the state
// opened and checked, the account compared with the stored one, the collections opened, the
// sync, and what came of it. The front ends only gather the account and answer the questions.
namespace davsync {

// The keyring entry of one login: one per server address and user.
QString vaultKey(const QString& url, const QString& user);

// The account stored for the database; nothing (with the reason) when the state cannot be read.
struct StoredAccount {
    std::optional<Account> account;
    QString failure;
};
StoredAccount storedAccount(ContactDatabase& db);

// Why the database may not sync with `wanted`: its persons were synced with another server or
// another address book, whose cards would all be taken for deleted ones. Empty when it may.
QString refusedChange(const Account& stored, bool anyoneSynced, const Account& wanted);

// The connection of one run (or one discovery): the account's server, ended at `timeLimit`.
std::shared_ptr<DavHttp> connectionFor(const Account& account, const QString& password,
                                       std::chrono::seconds timeLimit);

// What the window says when the user declines to rebuild an older database's state.
QString olderDatabaseDeclined();

struct SessionOutcome {
    bool connected = false; // the server was reached and the collections opened
    RunSummary summary;
    QString failure; // empty on success
    Account account; // with the collections used, once connected
    bool localChanged() const {
        return summary.down > 0 || summary.deleted > 0 || !summary.conflicts.isEmpty();
    }
};

class SyncSession {
public:
    explicit SyncSession(ContactDatabase& db);
    SyncSession(const SyncSession&) = delete;
    SyncSession& operator=(const SyncSession&) = delete;

    // Opens the state; where the database is older than its last sync, it is rebuilt only when
    // `allowRebuild` says so, else nothing syncs and `refusal` is the failure.
    [[nodiscard]] bool open(const std::function<bool()>& allowRebuild, const QString& refusal);
    QString failure() const { return failure_; }
    // The account the open state holds.
    const Account& stored() const;
    // Why the open state may not sync with `wanted` (refusedChange); empty when it may.
    QString refused(const Account& wanted) const;

    // The sync with `wanted` through `http`. An address book or calendar left empty is the
    // stored one on the stored server, else the first one found. The account is stored with the
    // state only when it went through; the state is closed on return.
    SessionOutcome run(const Account& wanted, const std::shared_ptr<DavHttp>& http,
                       const SyncControl& control, const QDate& today);

private:
    ContactDatabase& db_;
    StateTable table_;
    std::optional<SyncState> state_;
    QString failure_;
};

} // namespace davsync
