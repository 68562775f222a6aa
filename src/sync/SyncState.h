// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "store/SyncStatePath.h"
#include "sync/MappedCard.h"

#include <QList>
#include <QString>
#include <optional>

class RecordStore;

// What the last sync of a database agreed on with its server, kept beside the database as a
// table pair "<name>-同步.edb/.edt" under the database's own password, so that a later sync can
// tell which side changed what.
namespace davsync {

struct Account {
    QString url; // as the user gave it
    QString user;
    QString caFile;      // trusted besides the system's, may be empty
    QString addressBook; // the collection URLs chosen at the first sync
    QString calendar;
    QString databaseKey; // makes the UIDs of new cards this database's own, whatever its path
};

// One person as both sides had it after the last sync.
struct PersonState {
    int itemNumber = 0; // 项目编号
    QString uid;
    QString href;
    QString etag;
    FieldTexts base; // every mapped field's last agreed value
};

// One calendar event as last sent.
struct EventState {
    QString uid;
    QString href;
    QString etag;
    QString hash; // of the event as sent, without its time stamp
};

struct SyncState {
    Account account;
    QString cardToken; // the address book's sync-token at the last sync
    QList<PersonState> persons;
    QList<EventState> events;
};

// The state table of one database, opened through the record store.
class StateTable {
public:
    StateTable(RecordStore& store, const QString& databasePath, QString password);
    ~StateTable();
    StateTable(const StateTable&) = delete;
    StateTable& operator=(const StateTable&) = delete;

    // <folder>/<name>-同步.edb beside the database file.
    static QString pathFor(const QString& databasePath);
    static QString alias() { return syncstate::alias(); }

    // Opens the table, creating it (empty, already under the password) when missing. False
    // when it cannot be opened (another password, damaged); nothing is written then.
    [[nodiscard]] bool open();
    // The stored state; nothing when it cannot be read.
    std::optional<SyncState> load();
    // Replaces the stored state as one action; false leaves the old one.
    [[nodiscard]] bool save(const SyncState& state);
    void close();
    QString path() const { return path_; }

private:
    RecordStore& store_;
    QString path_;
    QString password_;
    bool open_ = false;
};

} // namespace davsync
