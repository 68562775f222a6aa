// SPDX-License-Identifier: GPL-3.0-or-later
#include "sync/SyncState.h"

#include "platform/WriteTrouble.h"
#include "store/CipherKey.h"
#include "store/ContactDatabase.h"
#include "store/RecordStore.h"
#include "store/SyncStatePath.h"
#include "store/TableFiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QUuid>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace davsync {

namespace {

// Keeps what the last sync agreed on in a keyed table of its own, with the account, the persons
// and the events as JSON rows. The database's table info holds the key to it, an identity, a count
// and the account again. open() reads or begins the state in memory, load() hands out a copy and
// save() replaces the rows; making or re-keying the table waits for save(). In a sync
// recordInDatabase() goes before save(), because it raises the count that save() then writes. The
// store works on one selected table, so the order of selections matters throughout.
const QString kindField = QStringLiteral("种类");
const QString dataField = QStringLiteral("数据");
const QString accountKind = QStringLiteral("账户");
const QString personKind = QStringLiteral("人员");
const QString eventKind = QStringLiteral("日程");

// open() compares the fields of an existing table with this list. Changing it makes each state
// already stored count as lost, to be rebuilt by UID.
FieldList stateFields() {
    return {{kindField, FieldType::Text, 8}, {dataField, FieldType::Memo, 0}};
}

QJsonObject textsObject(const FieldTexts& texts) {
    QJsonObject o;
    for (auto it = texts.begin(); it != texts.end(); ++it)
        o.insert(it.key(), it.value());
    return o;
}

FieldTexts textsOf(const QJsonObject& o) {
    FieldTexts texts;
    for (auto it = o.begin(); it != o.end(); ++it)
        texts.insert(it.key(), it.value().toString());
    return texts;
}

// QJsonObject keeps its keys sorted, so equal contents give equal text. recordInDatabase() relies
// on that to see that a value has not changed.
QString compact(const QJsonObject& o) {
    return QString::fromUtf8(QJsonDocument(o).toJson(QJsonDocument::Compact));
}

} // namespace

StateTable::StateTable(RecordStore& store, const QString& databasePath, QString password)
    : store_(store), databasePath_(databasePath), path_(pathFor(databasePath)),
      password_(std::move(password)) {}

// The store is held by reference and used here, so it has to outlive this object.
StateTable::~StateTable() {
    close();
}

QString StateTable::pathFor(const QString& databasePath) {
    return syncstate::pathOf(databasePath);
}

QString olderDatabaseQuestion() {
    return QStringLiteral(
        "数据库比上次同步时旧（可能是从备份中恢复的旧副本）：上次同步以后的变更不在其中，照常同步"
        "会把上次同步后新增的人当作已删除。\r\n"
        "要按名片的 UID 重新对照两边（重建同步状态）吗？这样两边都不删除任何人，两边不同的内容"
        "保留本机的，服务器上的写进常规备注。选“否”则不同步。");
}

QString olderDatabaseRefusal() {
    return QStringLiteral(
        "数据库比上次同步时旧（可能是从备份中恢复的旧副本）：上次同步以后的变更不在其中，照常同步"
        "会把上次同步后新增的人当作已删除。这次没有同步，两边都没有改动。要按名片的 UID 重新对照"
        "两边（两边都不删除任何人），请加 --rebuild-state 再同步一次。");
}

QString rebuiltLine() {
    return QStringLiteral("同步状态已重建：按名片的 UID 重新对照了两边，两边都没有删除任何人。");
}

namespace {

// The pair and every side file a replacement may have left beside it; false when one of them
// is no regular file (nothing is removed then).
bool removeStatePair(const TablePaths& paths) {
    const TablePaths staged = paths.staging();
    const QStringList files{paths.edb,
                            paths.edt,
                            staged.edb,
                            staged.edt,
                            paths.swapMarker(),
                            paths.swapMarker() + QStringLiteral("~tmp"),
                            paths.edt + QStringLiteral("~old")};
    // Each name is taken with its journal: 7 names make 14 files to look at.
    QStringList all;
    for (const QString& f : files)
        all << f << f + QStringLiteral("-journal");
    // All names are checked before the first removal, so a refusal leaves the whole set in place.
    for (const QString& f : std::as_const(all))
        if (!tablefiles::isAbsentOrRegular(f))
            return false;
    for (const QString& f : std::as_const(all))
        QFile::remove(f);
    tablefiles::syncFile(QFileInfo(paths.edb).absolutePath());
    return true;
}

QString folderOf(const QString& path) {
    return QFileInfo(path).absolutePath();
}

} // namespace

// The way out of open() when it cannot go on: closes the state table, selects the contacts again
// and returns false for the caller to pass on. The reason given is followed by the cause found in
// the folder, if there is one: "A" and "B" become "A：B".
bool StateTable::fail(const QString& why) {
    store_.closeTable(alias());
    store_.selectTable(ContactDatabase::alias());
    open_ = false;
    status_ = Status::Failed;
    const QString trouble =
        RecordStore::lastWriteWasReadOnly() || store_.isReadOnly()
            ? QStringLiteral("“%1”不能写入（只读）").arg(QDir::toNativeSeparators(folderOf(path_)))
            : writeTroubleIn(folderOf(path_));
    failure_ = trouble.isEmpty() ? why : why + QStringLiteral("：") + trouble;
    return false;
}

bool StateTable::makeAnew() {
    store_.closeTable(alias());
    // The order matters: the old files go before the new table is created, and the identity is
    // written last, into the table just opened. Without that mark the next open() would not accept
    // the table as this database's.
    return removeStatePair(TablePaths::of(path_)) &&
           store_.createTableWithKey(path_, stateFields(), key_) &&
           store_.openTableWithKey(path_, alias(), key_) &&
           store_.writeTableInfo(syncstate::info::identity, identity_);
}

bool StateTable::databaseNamesKey() {
    namespace info = syncstate::info;
    if (!store_.selectTable(ContactDatabase::alias()))
        return false;
    // The usual case after recordInDatabase(), which has already written the key; nothing more is
    // written then.
    if (store_.tableInfo(info::stateKey) == QString::fromLatin1(key_))
        return true;
    // Saved without the contacts' action before it (the calendar alone): named here first.
    RecordStore::Action action(store_);
    // Only a database that names no key gets this one. If it names a different key the chain stops
    // here and nothing is committed, so save() gives up rather than write a state the database
    // could not open.
    return store_.tableInfo(info::stateKey).isEmpty() &&
           store_.writeTableInfo(info::identity, identity_) &&
           store_.writeTableInfo(info::stateKey, QString::fromLatin1(key_)) &&
           store_.writeTableInfo(info::uidKey, uidKey_) && action.commit();
}

bool StateTable::open() {
    namespace info = syncstate::info;
    // Drops whatever an earlier open() left, so that the same object can be opened again.
    close();
    failure_.clear();
    loaded_.reset();
    makeAtSave_ = rekeyAtSave_ = false;
    const QString database = ContactDatabase::alias();
    if (!store_.selectTable(database))
        return fail(QStringLiteral("没有打开的数据库"));
    if (store_.isReadOnly()) {
        // Called for its closing and its status; the message it builds is replaced by the fuller
        // one below.
        fail(QString());
        failure_ =
            QStringLiteral("无法同步：数据库所在的文件夹“%1”不能写入（只读），同步状态无法保存。")
                .arg(QDir::toNativeSeparators(folderOf(path_)));
        return false;
    }
    // Nothing is written into the database before the sync's own action: a key, identity or
    // UID key it has not yet is written there with the sync's changes.
    key_ = store_.tableInfo(info::stateKey).toLatin1();
    identity_ = store_.tableInfo(info::identity);
    uidKey_ = store_.tableInfo(info::uidKey);
    const bool keyed = !key_.isEmpty();
    // Lives only in memory until recordInDatabase() or databaseNamesKey() writes it into the
    // database.
    if (!keyed)
        key_ = cipherkey::newRawKey();
    const qint64 databaseCount = store_.tableInfo(info::count).toLongLong();
    const QJsonObject account =
        QJsonDocument::fromJson(store_.tableInfo(info::account).toUtf8()).object();
    // Remembered for later, where it tells a lost state from a database that has never synced.
    const bool existed = tablefiles::exists(TablePaths::of(path_));

    bool opened = false;
    if (existed && keyed) {
        opened = store_.openTableWithKey(path_, alias(), key_);
        // A table in use is not a damaged one. Going on would treat it as lost, and the next
        // save() would remove its files.
        if (!opened && store_.lastOpenFailure() == RecordStore::OpenFailure::InUse)
            return fail(QStringLiteral("同步状态文件正被另一个程序使用：") + path_);
        // The right key is not enough: a table marked with another identity is not taken.
        opened = opened && store_.tableInfo(info::identity) == identity_;
    }
    if (existed && !opened && syncstate::openOlderForm(store_, path_, password_)) {
        // A state of the older form, under the database's password or in the clear. Beside a
        // keyed database only one marked as its own (a carry-over cut short) is taken.
        const QString mark = store_.tableInfo(info::identity);
        // An unkeyed database takes over the identity it finds: with none of its own and the mark
        // "X" it becomes "X" and nothing is written. With no mark either, a new UUID is made and
        // written into the state table.
        if (keyed) {
            opened = !mark.isEmpty() && mark == identity_;
        } else {
            if (identity_.isEmpty())
                identity_ =
                    mark.isEmpty() ? QUuid::createUuid().toString(QUuid::WithoutBraces) : mark;
            // Marked before the database names its key, so that a kill between the two still
            // finds it.
            if (mark != identity_ && !store_.writeTableInfo(info::identity, identity_)) {
                // Used unmarked all the same: should a kill come before its re-key it is
                // rebuilt, and its UID key is in the database by then.
            }
            opened = true;
        }
        // Only an older state that was accepted is put under the key at the next save.
        rekeyAtSave_ = opened;
    }
    if (!opened && store_.lastOpenFailure() == RecordStore::OpenFailure::InUse)
        return fail(QStringLiteral("同步状态文件正被另一个程序使用：") + path_);
    if (identity_.isEmpty())
        identity_ = QUuid::createUuid().toString(QUuid::WithoutBraces);
    // Other fields or one unreadable row leave loaded_ empty, which leads to the same new
    // beginning as a missing file. open_ is set first because readRows() gives nothing without it.
    if (opened && store_.fields() == stateFields()) {
        open_ = true;
        loaded_ = readRows();
        if (loaded_)
            loaded_->databaseCount = store_.table(alias()).info(info::count).toLongLong();
    }
    status_ = Status::Ready;
    if (!loaded_) {
        // Lost, damaged, half made or another database's: made anew (when the sync saves) and
        // matched by UID.
        store_.closeTable(alias());
        open_ = false;
        loaded_ = SyncState{};
        makeAtSave_ = true;
        rekeyAtSave_ = false;
        // A state file or a UID key in the database shows that a sync took place before, so the
        // user is told of a rebuild. With neither, this is a first sync: the state is just as
        // empty, but the status stays Ready.
        if (existed || !uidKey_.isEmpty()) {
            status_ = Status::Rebuilt;
            loaded_->rebuilt = true;
        }
    } else if (loaded_->databaseCount > databaseCount) {
        // Each sync raises both counts together. A state at 8 beside a database at 5 means that
        // the database was put back to an earlier copy. A state at 7 beside a database at 8, as
        // after a stop between the two writes, stays Ready.
        status_ = Status::OlderDatabase;
    }
    store_.selectTable(database);

    // The UID key is the database's; an older state's own is moved there with the next sync.
    if (uidKey_.isEmpty())
        uidKey_ = loaded_->account.databaseKey.isEmpty()
                      ? QUuid::createUuid().toString(QUuid::WithoutBraces)
                      : loaded_->account.databaseKey;
    // From here on the database's UID key wins over one found in the state's rows.
    loaded_->account.databaseKey = uidKey_;
    // A state begun anew knows no server, so the account comes from the copy in the database;
    // refusedChange() can then still hold the database to its server. The fields are taken
    // together or not at all, so that two accounts never mix.
    if (loaded_->account.url.isEmpty()) {
        loaded_->account.url = account.value(u"url").toString();
        loaded_->account.user = account.value(u"user").toString();
        loaded_->account.caFile = account.value(u"caFile").toString();
        loaded_->account.addressBook = account.value(u"book").toString();
        loaded_->account.calendar = account.value(u"calendar").toString();
    }
    // Not the same as open_: a state still to be made has no open table, yet it can be loaded and
    // saved.
    usable_ = true;
    return true;
}

void StateTable::rebuild() {
    if (!loaded_)
        return;
    // The account and the count stay. Clearing the token matters as much as clearing the persons:
    // with an empty one changesSince() lists every resource, which matching by UID needs.
    loaded_->persons.clear();
    loaded_->events.clear();
    loaded_->cardToken.clear();
    loaded_->rebuilt = true;
    status_ = Status::Rebuilt;
}

void StateTable::close() {
    if (open_)
        store_.closeTable(alias());
    open_ = false;
    usable_ = false;
}

QHash<int, QString> StateTable::foreignUids(const TableReader& contacts) {
    QHash<int, QString> uids;
    // Missing or unreadable info gives an empty object and so an empty result, not an error.
    const QJsonObject o =
        QJsonDocument::fromJson(contacts.info(syncstate::info::uids).toUtf8()).object();
    for (auto it = o.begin(); it != o.end(); ++it)
        uids.insert(it.key().toInt(), it.value().toString());
    return uids;
}

bool StateTable::recordInDatabase(RecordStore& store, SyncState& next,
                                  const QHash<int, QString>& foreignUids) const {
    namespace info = syncstate::info;
    if (!usable_)
        return false;
    // Works on the table selected in `store`, which has to be the contacts, and begins no action
    // of its own: keeping these writes together with the sync's changes is up to the caller.
    const qint64 count = store.tableInfo(info::count).toLongLong() + 1;
    const Account& a = next.account;
    QJsonObject uids;
    for (auto it = foreignUids.begin(); it != foreignUids.end(); ++it)
        uids.insert(QString::number(it.key()), it.value());
    // Skips the write where the value is already there. The count goes past this check, as it is
    // new each time.
    const auto once = [&store](const QString& key, const QString& value) {
        return store.tableInfo(key) == value || store.writeTableInfo(key, value);
    };
    const bool ok =
        once(info::identity, identity_) && once(info::stateKey, QString::fromLatin1(key_)) &&
        once(info::uidKey, uidKey_) && store.writeTableInfo(info::count, QString::number(count)) &&
        once(info::account, compact({{QStringLiteral("url"), a.url},
                                     {QStringLiteral("user"), a.user},
                                     {QStringLiteral("caFile"), a.caFile},
                                     {QStringLiteral("book"), a.addressBook},
                                     {QStringLiteral("calendar"), a.calendar}})) &&
        once(info::uids, compact(uids));
    // Handed on only when everything was written, so that the state saved next carries the
    // database's new count: 7 before, 8 in both after.
    if (ok)
        next.databaseCount = count;
    return ok;
}

std::optional<SyncState> StateTable::load() {
    // What open() read (or began anew), with what the database keeps added.
    return usable_ ? loaded_ : std::nullopt;
}

std::optional<SyncState> StateTable::readRows() {
    const TableReader table = store_.table(alias());
    if (!open_ || !table.isOpen())
        return std::nullopt;
    SyncState state;
    for (int n = 1; n <= table.count(); ++n) {
        const RecordView row = table.at(n);
        if (row.isDeleted())
            continue;
        const QString kind = row.text(kindField);
        QJsonParseError error;
        const QJsonDocument doc = QJsonDocument::fromJson(row.text(dataField).toUtf8(), &error);
        // One bad row rejects the whole state. With a shortened list, persons already synced would
        // look as if they never had been; a rebuild matches them by UID instead.
        if (error.error != QJsonParseError::NoError || !doc.isObject())
            return std::nullopt;
        const QJsonObject o = doc.object();
        if (kind == accountKind) {
            // Filled by position, so the order here has to follow the members of Account.
            state.account = {o.value(u"url").toString(),      o.value(u"user").toString(),
                             o.value(u"caFile").toString(),   o.value(u"book").toString(),
                             o.value(u"calendar").toString(), o.value(u"key").toString()};
            state.cardToken = o.value(u"cardToken").toString();
        } else if (kind == personKind) {
            state.persons.append({o.value(u"n").toInt(), o.value(u"uid").toString(),
                                  o.value(u"href").toString(), o.value(u"etag").toString(),
                                  textsOf(o.value(u"base").toObject())});
        } else if (kind == eventKind) {
            state.events.append({o.value(u"uid").toString(), o.value(u"href").toString(),
                                 o.value(u"etag").toString(), o.value(u"hash").toString()});
        }
    }
    return state;
}

bool StateTable::save(const SyncState& state) {
    if (!usable_)
        return false;
    // After the database has named the key (the sync's action): a state begun anew is made
    // under it, one of the older form put under it.
    if ((makeAtSave_ || rekeyAtSave_) && !databaseNamesKey())
        return false;
    if (makeAtSave_) {
        if (!makeAnew()) {
            // close() also clears usable_, which is why it is set again below. makeAtSave_ stays
            // true, so the next save() starts over with the making.
            close();
            usable_ = true; // tried again at the next save
            store_.selectTable(ContactDatabase::alias());
            return false;
        }
        open_ = true;
        makeAtSave_ = false;
    }
    if (!open_ || !store_.selectTable(alias()))
        return false;
    if (rekeyAtSave_) {
        // Acts on the selected table, hence the selection above. Should the run stop after the
        // database has named the key but before this, open() still finds the older form by its
        // identity mark and sets the re-key again.
        if (!store_.setRawKey(key_)) {
            store_.selectTable(ContactDatabase::alias());
            return false;
        }
        rekeyAtSave_ = false;
    }
    // Clearing, the new rows and the count form one action, committed only when each step
    // succeeded. The count in the table thus belongs to the rows beside it.
    RecordStore::Action action(store_);
    const Account& a = state.account;
    bool ok =
        store_.clearTable() &&
        store_.addRecord({{kindField, accountKind},
                          {dataField, compact({{QStringLiteral("url"), a.url},
                                               {QStringLiteral("user"), a.user},
                                               {QStringLiteral("caFile"), a.caFile},
                                               {QStringLiteral("book"), a.addressBook},
                                               {QStringLiteral("calendar"), a.calendar},
                                               {QStringLiteral("key"), a.databaseKey},
                                               {QStringLiteral("cardToken"), state.cardToken}})}});
    for (const PersonState& p : state.persons)
        ok = ok && store_.addRecord(
                       {{kindField, personKind},
                        {dataField, compact({{QStringLiteral("n"), p.itemNumber},
                                             {QStringLiteral("uid"), p.uid},
                                             {QStringLiteral("href"), p.href},
                                             {QStringLiteral("etag"), p.etag},
                                             {QStringLiteral("base"), textsObject(p.base)}})}});
    for (const EventState& e : state.events)
        ok = ok && store_.addRecord({{kindField, eventKind},
                                     {dataField, compact({{QStringLiteral("uid"), e.uid},
                                                          {QStringLiteral("href"), e.href},
                                                          {QStringLiteral("etag"), e.etag},
                                                          {QStringLiteral("hash"), e.hash}})}});
    ok = ok &&
         store_.writeTableInfo(syncstate::info::count, QString::number(state.databaseCount)) &&
         action.commit();
    // A later load() then gives what is stored. The rebuilt mark has served its purpose once
    // matched rows are saved; runSync() copies it into the summary before syncing.
    if (ok) {
        loaded_ = state;
        loaded_->rebuilt = false;
    }
    // Reached whether or not the save succeeded, so that the caller finds the contacts selected
    // again.
    store_.selectTable(ContactDatabase::alias());
    return ok;
}

} // namespace davsync
