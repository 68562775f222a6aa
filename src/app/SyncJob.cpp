// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/SyncJob.h"

#include "store/ContactDatabase.h"

namespace syncjob {

// The strings are joined as they stand, so another spelling of the same address is another entry.
// Reading and writing a password must both build the key here.
QString vaultKey(const QString& url, const QString& user) {
    return user + u' ' + url;
}

StoredAccount storedAccount(ContactDatabase& db) {
    // Whatever the state holds, the account is what the window shows: an older database is
    // asked about when the user syncs.
    davsync::StateTable table(db.store(), db.path(), db.password());
    // The callback agrees to a rebuild without asking, and no text for a refusal is needed because
    // it never refuses.
    const davsync::PreparedState prepared = davsync::prepareState(
        table, [] { return true; }, QString());
    table.close();
    // No state means no account: the reason goes back in its place, and callers must test
    // `account` before using it.
    if (!prepared.state)
        return {std::nullopt, prepared.failure};
    return {prepared.state->account, {}};
}

QString refusedChange(const davsync::Account& stored, bool anyoneSynced,
                      const davsync::Account& wanted) {
    // Before the first sync there are no cards to lose, so any account may be taken.
    if (!anyoneSynced)
        return {};
    // Addresses are compared as exact text: even an added slash at the end counts as another
    // server.
    if (!stored.url.isEmpty() && wanted.url != stored.url)
        return QStringLiteral("这个数据库已经与另一个服务器同步过（%1），不能改为与 %2 同步。")
            .arg(stored.url, wanted.url);
    // An empty address book on either side passes, since there is no pair to compare: stored
    // `/dav/a/` with an empty wish is allowed, with `/dav/b/` it is refused.
    if (!stored.addressBook.isEmpty() && !wanted.addressBook.isEmpty() &&
        wanted.addressBook != stored.addressBook)
        return QStringLiteral("这个数据库已经与通讯簿 %1 同步过，不能改为与 %2 同步。")
            .arg(stored.addressBook, wanted.addressBook);
    return {};
}

// The steps run from state to account check to connection to sync, and each failure returns early
// with its text in `failure`. `connected` tells the caller how far it got.
Outcome run(ContactDatabase& db, const std::shared_ptr<davsync::DavHttp>& http,
            const davsync::Account& wanted, const davsync::SyncControl& control,
            const QDate& today) {
    Outcome outcome;
    davsync::StateTable table(db.store(), db.path(), db.password());
    davsync::PreparedState prepared =
        davsync::prepareState(table, control.allowRebuild,
                              QStringLiteral("没有同步：数据库比上次同步时旧，两边都没有改动。"));
    std::optional<davsync::SyncState>& state = prepared.state;
    if (!state) {
        outcome.failure = prepared.failure;
        return outcome;
    }
    // A rebuilt state counts as synced even when it lists no persons, so a rebuild does not open
    // the way to another server.
    outcome.failure =
        refusedChange(state->account, !state->persons.isEmpty() || state->rebuilt, wanted);
    if (!outcome.failure.isEmpty()) {
        table.close();
        return outcome;
    }
    // The progress callback may be unset, so it is tested before the call.
    if (control.progress)
        control.progress(0, 1, QStringLiteral("正在连接服务器"));
    davsync::Remote<davsync::DavAccountCollections> collections =
        davsync::openCollections(http, QUrl(wanted.addressBook), QUrl(wanted.calendar));
    if (!collections.ok()) {
        table.close();
        // Cancelling and running out of time get their own wording, so that neither is reported as
        // a server that cannot be reached.
        const davsync::RemoteError::Kind kind = collections.error.kind;
        outcome.failure = kind == davsync::RemoteError::Kind::Cancelled
                              ? QStringLiteral("同步已取消，本机数据没有改变。")
                          : kind == davsync::RemoteError::Kind::TimedOut
                              ? collections.error.message + QStringLiteral("，本机数据没有改变。")
                              : QStringLiteral("无法连接同步服务器：") + collections.error.message;
        return outcome;
    }
    // Set before the sync itself, so a run that fails later still reports that the login worked.
    outcome.connected = true;
    davsync::RemoteCollection& book = *collections.value->addressBook;
    // Null when no calendar was opened; the address is then stored empty and runSync gets the null
    // pointer.
    davsync::RemoteCollection* calendar = collections.value->calendar.get();
    // The key that makes this database's UIDs its own stays whatever the user typed.
    const QString key = state->account.databaseKey;
    // Replaces the whole account, key included, which is why the key was copied out first and is
    // put back on the next line.
    state->account = wanted;
    state->account.databaseKey = key;
    // The addresses actually opened replace the wished ones, so an empty choice becomes a definite
    // address book in the state and in `outcome.account`.
    state->account.addressBook = book.url();
    state->account.calendar = calendar ? calendar->url() : QString();
    outcome.account = state->account;
    outcome.summary = davsync::runSync(db, book, calendar, table, *state, control, today);
    table.close();
    if (!outcome.summary.ok)
        outcome.failure = outcome.summary.failure;
    return outcome;
}

} // namespace syncjob
