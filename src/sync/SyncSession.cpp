// SPDX-License-Identifier: GPL-3.0-or-later
#include "sync/SyncSession.h"

#include "store/ContactDatabase.h"
#include "sync/Discovery.h"

namespace davsync {

// Carries one sync of the open database from its stored account to runSync(). A SyncSession is
// used in order: open() takes the state out of the table, refused() compares the accounts, and
// run() connects, syncs and closes the table on each way out, so a further run needs another
// open(). The wanted account enters the state only once the collections are open.
QString vaultKey(const QString& url, const QString& user) {
    return user + u' ' + url;
}

StoredAccount storedAccount(ContactDatabase& db) {
    // Whatever the state holds, the account is what the window shows: an older database is
    // asked about when the user syncs.
    StateTable table(db.store(), db.path(), db.password());
    // The answer is always yes, so that an older database gives its account instead of a failure:
    // rebuild() empties the persons, the events and the card token but keeps the account. The
    // refusal text is therefore not used.
    const PreparedState prepared = prepareState(
        table, [] { return true; }, QString());
    table.close();
    if (!prepared.state)
        return {std::nullopt, prepared.failure};
    return {prepared.state->account, {}};
}

QString refusedChange(const Account& stored, bool anyoneSynced, const Account& wanted) {
    if (!anyoneSynced)
        return {};
    if (!stored.url.isEmpty() && wanted.url != stored.url)
        return QStringLiteral("这个数据库已经与另一个服务器同步过（%1），不能改为与 %2 同步。")
            .arg(stored.url, wanted.url);
    // An empty address book is let through because run() puts the stored one in its place. The
    // calendar is not compared, so choosing another one is no reason to refuse.
    if (!stored.addressBook.isEmpty() && !wanted.addressBook.isEmpty() &&
        wanted.addressBook != stored.addressBook)
        return QStringLiteral("这个数据库已经与通讯簿 %1 同步过，不能改为与 %2 同步。")
            .arg(stored.addressBook, wanted.addressBook);
    return {};
}

std::shared_ptr<DavHttp> connectionFor(const Account& account, const QString& password,
                                       std::chrono::seconds timeLimit) {
    auto http = std::make_shared<DavHttp>(
        DavAccount{QUrl(account.url), account.user, password, account.caFile});
    http->setTimeLimit(timeLimit);
    return http;
}

QString olderDatabaseDeclined() {
    return QStringLiteral("没有同步：数据库比上次同步时旧，两边都没有改动。");
}

SyncSession::SyncSession(ContactDatabase& db)
    : db_(db), table_(db.store(), db.path(), db.password()) {}

bool SyncSession::open(const std::function<bool()>& allowRebuild, const QString& refusal) {
    PreparedState prepared = prepareState(table_, allowRebuild, refusal);
    state_ = std::move(prepared.state);
    failure_ = prepared.failure;
    return state_.has_value();
}

const Account& SyncSession::stored() const {
    // Gives the returned reference something that outlives the call while no state is open.
    static const Account none;
    return state_ ? state_->account : none;
}

QString SyncSession::refused(const Account& wanted) const {
    if (!state_) // not opened, or opening failed: nothing may sync
        return failure_.isEmpty() ? QStringLiteral("同步状态没有打开。") : failure_;
    // A rebuilt state has no persons but does follow an earlier sync, so it counts as synced.
    // Otherwise a rebuild would let the database move to another server.
    return refusedChange(state_->account, !state_->persons.isEmpty() || state_->rebuilt, wanted);
}

SessionOutcome SyncSession::run(const Account& wanted, const std::shared_ptr<DavHttp>& http,
                                const SyncControl& control, const QDate& today) {
    SessionOutcome outcome;
    outcome.failure = refused(wanted);
    if (!state_ || !outcome.failure.isEmpty()) {
        table_.close();
        return outcome;
    }
    // No collection chosen on the stored server (the command line names none, the window's
    // choice was cleared): the stored ones, not the first found, which may be other ones.
    Account chosen = wanted;
    if (chosen.url == state_->account.url) {
        if (chosen.addressBook.isEmpty())
            chosen.addressBook = state_->account.addressBook;
        if (chosen.calendar.isEmpty())
            chosen.calendar = state_->account.calendar;
    }
    if (control.progress)
        control.progress(0, 1, QStringLiteral("正在连接服务器"));
    Remote<DavAccountCollections> collections =
        openCollections(http, QUrl(chosen.addressBook), QUrl(chosen.calendar));
    // The state has not been changed yet, so a failed connection leaves the stored account as it
    // was.
    if (!collections.ok()) {
        table_.close();
        const RemoteError::Kind kind = collections.error.kind;
        outcome.failure = kind == RemoteError::Kind::Cancelled
                              ? QStringLiteral("同步已取消，本机数据没有改变。")
                          : kind == RemoteError::Kind::TimedOut
                              ? collections.error.message + QStringLiteral("，本机数据没有改变。")
                              : QStringLiteral("无法连接同步服务器：") + collections.error.message;
        return outcome;
    }
    outcome.connected = true;
    // A successful result has an address book, while the calendar may be null. Both are borrowed
    // from `collections`, which lives until the return.
    RemoteCollection& book = *collections.value->addressBook;
    RemoteCollection* calendar = collections.value->calendar.get();
    SyncState& state = *state_;
    // The key that makes this database's UIDs its own stays whatever the user typed.
    const QString key = state.account.databaseKey;
    // Overwrites the whole account, the database key included, which is why the key was copied out
    // first.
    state.account = chosen;
    state.account.databaseKey = key;
    // The URLs actually opened replace empty or typed ones, so that the next run can open them
    // without discovery.
    state.account.addressBook = book.url();
    state.account.calendar = calendar ? calendar->url() : QString();
    outcome.account = state.account;
    outcome.summary = runSync(db_, book, calendar, table_, state, control, today);
    table_.close();
    if (!outcome.summary.ok)
        outcome.failure = outcome.summary.failure;
    return outcome;
}

} // namespace davsync
