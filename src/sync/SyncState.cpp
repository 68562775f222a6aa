// SPDX-License-Identifier: GPL-3.0-or-later
#include "sync/SyncState.h"

#include "store/ContactDatabase.h"
#include "store/RecordStore.h"
#include "store/SyncStatePath.h"
#include "store/TableFiles.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace davsync {

namespace {

// Keeps the sync state as rows of two fields, a kind and a compact JSON text, in a table reached
// through the database's own record store. One account row, then one row per person and one per
// event make up a state; save writes them in that order, and load tells them apart by their kind.
// The store works on the table that is selected, so load and save select the state table first and
// hand the selection back to the contact table when done. open has to succeed before either of
// them does anything.
const QString kindField = QStringLiteral("种类");
const QString dataField = QStringLiteral("数据");
const QString accountKind = QStringLiteral("账户");
const QString personKind = QStringLiteral("人员");
const QString eventKind = QStringLiteral("日程");

// Used both to create the table and, in open, to check an existing one. A change here therefore
// makes open refuse the state tables that were written with the former fields.
FieldList stateFields() {
    return {{kindField, FieldType::Text, 8}, {dataField, FieldType::Memo, 0}};
}

QJsonObject textsObject(const FieldTexts& texts) {
    QJsonObject o;
    for (auto it = texts.begin(); it != texts.end(); ++it)
        o.insert(it.key(), it.value());
    return o;
}

// The way back from textsObject. A JSON value that is not a string becomes an empty text.
FieldTexts textsOf(const QJsonObject& o) {
    FieldTexts texts;
    for (auto it = o.begin(); it != o.end(); ++it)
        texts.insert(it.key(), it.value().toString());
    return texts;
}

QString compact(const QJsonObject& o) {
    return QString::fromUtf8(QJsonDocument(o).toJson(QJsonDocument::Compact));
}

} // namespace

StateTable::StateTable(RecordStore& store, const QString& databasePath, QString password)
    : store_(store), path_(pathFor(databasePath)), password_(std::move(password)) {}

StateTable::~StateTable() {
    close();
}

QString StateTable::pathFor(const QString& databasePath) {
    return syncstate::pathOf(databasePath);
}

// Closes an earlier opening first, so it can be called again on the same object. Created or found,
// the table then goes through the same check of its fields.
bool StateTable::open() {
    close();
    if (!tablefiles::exists(TablePaths::of(path_))) {
        // The key is set while the table is empty: the state is never stored in the clear.
        if (!store_.createTable(path_, stateFields()) || !store_.openTable(path_, alias()) ||
            !store_.setPassword(password_)) {
            store_.closeTable(alias());
            return false;
        }
    } else if (!store_.openTable(path_, alias(), password_)) {
        return false;
    }
    // A table that opens but has other fields is not taken as a state table: it is closed again,
    // and load and save refuse to work while `open_` is false.
    open_ = store_.fields() == stateFields();
    if (!open_)
        store_.closeTable(alias());
    store_.selectTable(ContactDatabase::alias());
    return open_;
}

// `open_` guards the call, so closing twice or after a failed open does nothing. The destructor
// comes through here too, so the record store must outlive this object.
void StateTable::close() {
    if (open_)
        store_.closeTable(alias());
    open_ = false;
}

// A newly created table has no rows and gives a default state, not nullopt; a first sync starts
// from that. Rows of an unknown kind are passed over, and missing JSON members become empty
// strings or 0.
std::optional<SyncState> StateTable::load() {
    if (!open_ || !store_.selectTable(alias()))
        return std::nullopt;
    SyncState state;
    for (store_.goToFirst(); !store_.atEnd(); store_.skipRecord()) {
        if (store_.isDeleted())
            continue;
        const QString kind = store_.readText(kindField);
        QJsonParseError error;
        const QJsonDocument doc =
            QJsonDocument::fromJson(store_.readText(dataField).toUtf8(), &error);
        // One unreadable row fails the whole load. Skipping it would return a state with a person
        // or event missing, and the caller could not tell.
        if (error.error != QJsonParseError::NoError || !doc.isObject()) {
            store_.selectTable(ContactDatabase::alias());
            return std::nullopt;
        }
        const QJsonObject o = doc.object();
        if (kind == accountKind) {
            // Filled by position, so the order must follow the members of Account. The JSON names
            // differ in two places: "book" is addressBook and "key" is databaseKey.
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
    store_.selectTable(ContactDatabase::alias());
    return state;
}

bool StateTable::save(const SyncState& state) {
    if (!open_ || !store_.selectTable(alias()))
        return false;
    // Clearing and refilling lie within this one action. `ok` keeps the first failure: the &&
    // chains then skip the remaining rows and the commit, so the action ends uncommitted.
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
    ok = ok && action.commit();
    store_.selectTable(ContactDatabase::alias());
    return ok;
}

} // namespace davsync
