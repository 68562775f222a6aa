// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "store/SyncStatePath.h"
#include "sync/MappedCard.h"

#include <QHash>
#include <QList>
#include <QString>
#include <optional>

class RecordStore;
class TableReader;

// What the last sync of a database agreed on with its server, kept beside the database as a
// table pair "<name>-同步.edb/.edt" under a key the database keeps inside itself, so that a
// later sync can tell which side changed what. The pair is marked with the database it belongs
// to and the count of syncs the database had when it was saved.
namespace davsync {

struct Account {
    QString url; // as the user gave it
    QString user;
    QString caFile;      // trusted besides the system's, may be empty
    QString addressBook; // the collection URLs chosen at the first sync
    QString calendar;
    // Makes the UIDs of this database's cards its own, whatever its path. Kept in the
    // database itself (an older state's key is moved there), so a lost state loses no UID.
    QString databaseKey;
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
    qint64 databaseCount = 0; // the database's count of syncs this state belongs to
    // Not stored: the state was lost, damaged, foreign or older than the database and starts
    // empty; the server's cards are matched by UID, and nothing is deleted on either side.
    bool rebuilt = false;
};

// The state table of one database, opened through the record store while the database is
// open under its alias.
class StateTable {
public:
    StateTable(RecordStore& store, const QString& databasePath, QString password);
    ~StateTable();
    StateTable(const StateTable&) = delete;
    StateTable& operator=(const StateTable&) = delete;

    // <folder>/<name>-同步.edb beside the database file.
    static QString pathFor(const QString& databasePath);
    static QString alias() { return syncstate::alias(); }

    enum class Status {
        Ready,
        Rebuilt,       // lost, damaged, half made or another database's: started anew
        OlderDatabase, // the database has fewer syncs than the state: restored from a copy
        Failed,
    };
    // Opens the table, under the key the database keeps (given to it here when it has none;
    // an older state is carried over), creating it under that key when missing; one that
    // cannot be used is made anew (Rebuilt). True for Ready, Rebuilt and OlderDatabase.
    [[nodiscard]] bool open();
    Status status() const { return status_; }
    QString failure() const { return failure_; } // why open() failed, for the user
    // After OlderDatabase, when the user allows it: the state starts empty (Rebuilt); nothing
    // is written until the sync saves.
    void rebuild();
    // The stored state; nothing when it cannot be read.
    std::optional<SyncState> load();
    // Replaces the stored state as one action; false leaves the old one.
    [[nodiscard]] bool save(const SyncState& state);
    void close();
    QString path() const { return path_; }

    // Inside the open action on the database: the count of syncs, the account and the UIDs of
    // the persons whose UID came from elsewhere, kept in the database. `next` gets the count.
    [[nodiscard]] bool recordInDatabase(RecordStore& store, SyncState& next,
                                        const QHash<int, QString>& foreignUids) const;
    // The UIDs recorded so (项目编号 → UID), read from the contacts table `contacts`.
    static QHash<int, QString> foreignUids(const TableReader& contacts);

private:
    bool fail(const QString& why);
    bool makeAnew();
    bool databaseNamesKey();
    std::optional<SyncState> readRows();

    RecordStore& store_;
    QString databasePath_;
    QString path_;
    QString password_;
    bool open_ = false;   // the pair is open under its alias
    bool usable_ = false; // open() succeeded: load and save work
    bool makeAtSave_ = false;
    bool rekeyAtSave_ = false;
    QByteArray key_; // the state's raw key, the database's or about to be
    QString identity_;
    QString uidKey_;
    Status status_ = Status::Failed;
    QString failure_;
    std::optional<SyncState> loaded_;
};

// What the user is asked (the window) or told (the command line, which rebuilds only when
// asked to) when the database is older than its last sync.
QString olderDatabaseQuestion();
QString olderDatabaseRefusal();
// The line that says the state was rebuilt.
QString rebuiltLine();

} // namespace davsync
