// SPDX-License-Identifier: GPL-3.0-or-later
#include "sync/ContactSync.h"

#include "store/ContactDatabase.h"
#include "store/ContactSchema.h"
#include "store/RecordStore.h"
#include "tree/TreeEditing.h"
#include "tree/TreeTable.h"

#include <QHash>
#include <QSet>
#include <QUrl>
#include <QUuid>
#include <algorithm>

namespace davsync {

// Brings a contact database and a remote card collection into step, in both directions. Run reads
// the local persons, downloads the cards whose etag is new, and compares both with the texts
// agreed at the last sync; plan sorts the results into queues without writing to either side.
// execute then writes locally inside an open store action, because the cards to upload are built
// from the merged records, and commits only after the server loops have ended without a fatal
// error. Each step reads members filled by the one before, so their order is fixed. The sync state
// is saved last.
QString conflictLine(const QString& field, const QString& serverValue) {
    return QStringLiteral("同步冲突：%1：%2").arg(field, serverValue);
}

namespace {

// Conflict lines are appended to this field, so merged() collects its text separately and writes
// it once.
const QString noteField = QStringLiteral("常规备注");
const QString vcardType = QStringLiteral("text/vcard; charset=utf-8");
// Cards per download request, and so also the distance between two checks for cancellation: 250
// cards go as 100, 100 and 50.
constexpr int fetchBatch = 100;

struct Local {
    MappedCard mapped;
    QString name;
};

struct Fetched {
    QString href;
    QString etag;
    MappedCard mapped;
};

// A person whose card changed on the server: the fields to take from it.
struct Merge {
    PersonState entry;
    Fetched remote;
    // Empty when the local person needs no change; the card may still have to be uploaded.
    QList<Assignment> writes;
};

// A card to write: a local change, a new person, or the result of a merge.
struct Upload {
    int itemNumber = 0;
    QString uid;
    QString href;
    QString ifMatch;    // empty: a new resource
    PersonState before; // kept when the server refuses (itemNumber 0: none)
};

// The result ends in a slash, so that a file name can be appended directly: /book becomes /book/.
QString collectionPath(const QString& url) {
    QString path = QUrl(url).path();
    if (!path.endsWith(u'/'))
        path += u'/';
    return path;
}

// Builds the file name from the ASCII letters, digits and hyphens of the UID: /book/ and
// urn:uuid:ab-1 give /book/ab-1.vcf. A UID with none of these gets a random name, so that it never
// becomes a bare ".vcf".
QString hrefFor(const QString& collection, const QString& uid) {
    const QString bare = QString(uid).remove(QStringLiteral("urn:uuid:"));
    QString name;
    for (const QChar c : bare)
        if ((c.isLetterOrNumber() && c.unicode() < 0x80) || c == u'-')
            name += c;
    if (name.isEmpty())
        name = QUuid::createUuid().toString(QUuid::WithoutBraces);
    return collection + name + QStringLiteral(".vcf");
}

// The separators keep different splits apart: field "ab" with text "c" and field "a" with text
// "bc" would otherwise give the same key.
QString textsKey(const FieldTexts& texts) {
    QString key;
    for (auto it = texts.begin(); it != texts.end(); ++it)
        key += it.key() + u'\x1f' + it.value() + u'\x1e';
    return key;
}

// Serves for one sync: the queues and the outcome start empty and are not reset afterwards, so
// each sync needs a new object. The objects passed in are held by reference and must outlive it.
class Run {
public:
    Run(ContactDatabase& db, RemoteCollection& book, StateTable& table, SyncState& state,
        const SyncControl& control)
        : db_(db), store_(db.store()), book_(book), table_(table), state_(state),
          control_(control) {}

    // Whichever step fails has already put its message into outcome_, and ok stays false.
    ContactOutcome go() {
        // The key must exist before readLocal, since both the UIDs and the cards of local records
        // are made with it. It goes straight into the caller's state, so it stays there even if
        // this sync stops early.
        if (state_.account.databaseKey.isEmpty())
            state_.account.databaseKey = QUuid::createUuid().toString(QUuid::WithoutBraces);
        // Any answer other than exactly "4.0" selects version 3.0.
        version_ =
            book_.cardVersion() == u"4.0" ? vcardwriter::Version::V40 : vcardwriter::Version::V30;
        readLocal();
        if (!readRemote() || !plan())
            return outcome_;
        if (!execute())
            return outcome_;
        outcome_.ok = true;
        return outcome_;
    }

private:
    // Also sets the failure text, so callers only have to return false. Without a callback the
    // sync cannot be cancelled here.
    bool stopped() {
        if (control_.cancelled && control_.cancelled()) {
            outcome_.failure = QStringLiteral("同步已取消，本机数据没有改变。");
            return true;
        }
        return false;
    }
    void progress(int done, int total, const QString& phase) {
        if (control_.progress)
            control_.progress(done, total, phase);
    }
    // Returns false in every case, so that a caller can report and leave in one statement.
    bool failed(const RemoteError& error) {
        if (error.kind == RemoteError::Kind::TimedOut)
            outcome_.failure = error.message + QStringLiteral("，本机数据没有改变。");
        else
            outcome_.failure = error.kind == RemoteError::Kind::Cancelled
                                   ? QStringLiteral("同步已取消，本机数据没有改变。")
                                   : QStringLiteral("同步中断，本机数据没有改变：") + error.message;
        return false;
    }

    // A card too large to read stays as it is on both sides; the token is kept back, so that
    // every sync names it again until it is smaller.
    void skipTooLarge(const QString& href) {
        // The href alone identifies the card unless a person still present here is recorded under
        // it; then the name is shown too.
        QString who = href;
        for (const PersonState& p : state_.persons)
            if (p.href == href && locals_.contains(p.itemNumber))
                who = QStringLiteral("“%1”（%2）").arg(locals_.value(p.itemNumber).name, href);
        outcome_.notes << QStringLiteral("服务器上的名片太大（超过 %1 MB），没有同步：%2")
                              .arg(largestItemText / (1024 * 1024))
                              .arg(who);
        skipped_ = true;
    }

    // Sends the record through the card format and back, so that local texts have the same form as
    // those read from server cards and can be compared with them. A card that cannot be mapped
    // gives empty fields.
    MappedCard mappedRecord(const RecordView& r, const QString& uid) {
        return mappedCard(cardOfRecord(r, version_, state_.account.databaseKey, uid))
            .value_or(MappedCard{});
    }
    QString ownUid(int itemNumber) const {
        return vcardwriter::uidOf(state_.account.databaseKey, itemNumber);
    }

    void readLocal() {
        progress(0, 1, QStringLiteral("正在读取本机联系人"));
        // The UIDs that came from elsewhere are kept in the database too: a lost state loses
        // none of them.
        const TableReader contacts = store_.table(ContactDatabase::alias());
        // The state is inserted second and so wins where both know a UID; a person in neither gets
        // the UID derived from the database key and the number.
        QHash<int, QString> uids = StateTable::foreignUids(contacts);
        for (const PersonState& p : state_.persons)
            uids.insert(p.itemNumber, p.uid);
        for (const int record : contact::personsOncePerNumber(contacts)) {
            const RecordView r = contacts.at(record);
            const int number = r.integer(contact::itemNumber);
            locals_.insert(number, {mappedRecord(r, uids.value(number, ownUid(number))),
                                    r.text(contact::name)});
        }
        progress(1, 1, QStringLiteral("正在读取本机联系人"));
    }

    // Fills fetched_ with new or changed cards and removed_ with hrefs that are gone. A card that
    // is neither counts in plan() as unchanged on the server.
    bool readRemote() {
        progress(0, 1, QStringLiteral("正在读取服务器上的变更"));
        Remote<RemoteListing> listing = book_.changesSince(state_.cardToken);
        // A rejected token is answered by asking again with an empty one, as on a first sync.
        if (!listing.ok() && listing.error.kind == RemoteError::Kind::TokenInvalid)
            listing = book_.changesSince(QString());
        if (!listing.ok())
            return failed(listing.error);
        // Only remembered here; it enters the state at the end of execute(), so a sync that stops
        // early asks from the old token again.
        token_ = listing.value->syncToken;
        QHash<QString, QString> knownEtags;
        for (const PersonState& p : state_.persons)
            knownEtags.insert(p.href, p.etag);
        QSet<QString> listed;
        QStringList wanted;
        for (const RemoteItem& item : listing.value->changed) {
            listed.insert(item.href);
            const auto known = knownEtags.constFind(item.href);
            // Our own write of the last sync, or nothing new.
            if (known != knownEtags.constEnd() && !known->isEmpty() && *known == item.etag)
                continue;
            wanted << item.href;
        }
        for (const QString& href : listing.value->removed)
            removed_.insert(href);
        // In a complete listing, absence is the sign of removal: a recorded href that is not
        // listed is treated as deleted.
        if (listing.value->complete)
            for (const PersonState& p : state_.persons)
                if (!listed.contains(p.href))
                    removed_.insert(p.href);
        for (qsizetype at = 0; at < wanted.size(); at += fetchBatch) {
            if (stopped())
                return false;
            progress(static_cast<int>(at), static_cast<int>(wanted.size()),
                     QStringLiteral("正在下载名片"));
            const Remote<QList<RemoteItem>> items = book_.fetch(wanted.mid(at, fetchBatch));
            if (!items.ok())
                return failed(items.error);
            for (const RemoteItem& item : *items.value) {
                if (item.tooLarge) {
                    skipTooLarge(item.href);
                    continue;
                }
                std::optional<MappedCard> mapped = mappedCard(item.body);
                // Skipped with a note, not treated as removed: deleting the local person because
                // of an unreadable card would lose data.
                if (!mapped) {
                    outcome_.notes
                        << QStringLiteral("服务器上的名片无法读取，未同步：") + item.href;
                    continue;
                }
                fetched_.insert(item.href, {item.href, item.etag, std::move(*mapped)});
            }
        }
        return true;
    }

    // The fields to write so that the local person takes the server's changes; conflicts keep
    // the local value and put the server's into the note.
    QList<Assignment> merged(const FieldTexts& base, const Local& local, const Fetched& remote,
                             int itemNumber) {
        // The union of all three sides, so that a field added or emptied on just one side is
        // compared too; a missing field reads as empty text.
        QSet<QString> fields;
        for (const FieldTexts* texts : {&base, &local.mapped.texts, &remote.mapped.texts})
            for (auto it = texts->begin(); it != texts->end(); ++it)
                fields.insert(it.key());
        QList<Assignment> writes;
        QStringList lines;
        QString note = local.mapped.texts.value(noteField);
        for (const QString& field : fields) {
            const QString b = base.value(field);
            const QString l = local.mapped.texts.value(field);
            const QString r = remote.mapped.texts.value(field);
            // Nothing to take if both sides agree or the server kept the base. With base A, local
            // C and server A, the local C stays and is uploaded later.
            if (l == r || r == b)
                continue;
            const QVariant value = remote.mapped.values.value(field);
            // Only the server changed: base A, local A and server B writes B. With local C
            // instead, C stays and B goes into the note as a conflict line.
            if (l == b) {
                // Held back rather than written, because conflict lines may still be added to the
                // server's note.
                if (field == noteField)
                    note = value.toString();
                else
                    writes.append(Assignment(field, value));
                continue;
            }
            // For these fields the local value wins without a conflict line.
            if (isMirrorField(field))
                continue;
            const QString shown = shownText(value);
            lines << conflictLine(field, shown);
            outcome_.conflicts.append({itemNumber, local.name, field, shown});
        }
        // The set yields fields in no fixed order; sorting gives the same note for the same
        // conflicts.
        std::sort(lines.begin(), lines.end());
        if (!lines.isEmpty())
            note += (note.isEmpty() ? QString() : QStringLiteral("\n")) + lines.join(u'\n');
        // One assignment covers both a note taken from the server and added conflict lines. Added
        // lines make the person differ from the server's card, which is what makes execute()
        // upload it.
        if (note != local.mapped.texts.value(noteField))
            writes.append(Assignment(noteField, note));
        return writes;
    }

    // Goes through the recorded persons first, then local persons without an entry, then server
    // cards nobody claimed. Whether a side was edited is judged against the texts in the entry's
    // base.
    bool plan() {
        QSet<QString> mappedHrefs;
        QSet<int> mappedNumbers;
        for (const PersonState& entry : state_.persons) {
            mappedHrefs.insert(entry.href);
            mappedNumbers.insert(entry.itemNumber);
            const auto local = locals_.constFind(entry.itemNumber);
            const bool gone = removed_.contains(entry.href);
            const auto remote = fetched_.constFind(entry.href);
            if (local == locals_.constEnd()) {
                if (gone)
                    continue; // deleted on both sides
                if (remote != fetched_.constEnd())
                    creations_.append(*remote); // edited there, deleted here: nothing is lost
                else
                    deleteThere_.append(entry);
                continue;
            }
            if (gone) {
                // Deleted here only if unedited since the last sync. Otherwise it is uploaded as a
                // new resource and without an earlier entry, so that a refusal does not record a
                // card that is gone.
                if (local->mapped.texts == entry.base)
                    deleteHere_.append(entry);
                else // edited here, deleted there: sent again
                    uploads_.append({entry.itemNumber, entry.uid, entry.href, QString(), {}});
                continue;
            }
            if (remote != fetched_.constEnd()) {
                merges_.append(
                    {entry, *remote, merged(entry.base, *local, *remote, entry.itemNumber)});
                continue;
            }
            // The upload is tied to the recorded etag and carries the old entry; if the server
            // refuses, the next sync still compares with the old base.
            if (local->mapped.texts != entry.base)
                uploads_.append({entry.itemNumber, entry.uid, entry.href, entry.etag, entry});
            else
                kept_.append(entry);
        }
        // Cards the state does not know: another client's, or ours whose state was lost.
        QHash<QString, QString> byUid;
        // Second way to recognise a card, for those whose UID matches no local person: identical
        // texts.
        QHash<QString, QString> byTexts;
        for (const Fetched& f : std::as_const(fetched_)) {
            if (mappedHrefs.contains(f.href))
                continue;
            if (!f.mapped.uid.isEmpty())
                byUid.insert(f.mapped.uid, f.href);
            byTexts.insert(textsKey(f.mapped.texts), f.href);
        }
        // Keeps one server card from being matched to two local persons.
        QSet<QString> claimed;
        const QString collection = collectionPath(book_.url());
        // Hash order is not fixed; in ascending order the lowest number gets the first choice of a
        // card.
        QList<int> numbers = locals_.keys();
        std::sort(numbers.begin(), numbers.end());
        for (const int number : numbers) {
            if (mappedNumbers.contains(number))
                continue;
            const Local& local = locals_[number];
            const QString uid = local.mapped.uid.isEmpty() ? ownUid(number) : local.mapped.uid;
            QString href = byUid.value(uid);
            // Falls back to the texts if the UID is unknown on the server or its card is already
            // taken.
            if (href.isEmpty() || claimed.contains(href))
                href = byTexts.value(textsKey(local.mapped.texts));
            if (!href.isEmpty() && !claimed.contains(href)) {
                claimed.insert(href);
                const Fetched& remote = fetched_[href];
                // Recognised: what differs here is a change of this side. A rebuilt state has
                // no agreed base: a field set on both sides keeps ours, the server's goes to
                // the note, and a field set on one side only is taken.
                const PersonState entry{number,
                                        remote.mapped.uid.isEmpty() ? uid : remote.mapped.uid, href,
                                        remote.etag, remote.mapped.texts};
                // Without a rebuilt state the base equals the server's texts, so merged() writes
                // nothing and any difference is uploaded as a local edit.
                const FieldTexts base = state_.rebuilt ? FieldTexts{} : entry.base;
                merges_.append({entry, remote, merged(base, local, remote, number)});
                continue;
            }
            // Not found on the server by UID or texts: sent as a new resource.
            uploads_.append({number, uid, hrefFor(collection, uid), QString(), {}});
        }
        for (const Fetched& f : std::as_const(fetched_))
            if (!mappedHrefs.contains(f.href) && !claimed.contains(f.href))
                creations_.append(f);
        // Sorted because hash order varies; numbers and positions are handed out in this order.
        std::sort(creations_.begin(), creations_.end(),
                  [](const Fetched& a, const Fetched& b) { return a.href < b.href; });

        const int persons = static_cast<int>(state_.persons.size());
        // True above a tenth of the recorded persons: of 50, five deletions pass and six need
        // consent. Multiplying avoids the rounding of a division.
        const auto many = [persons](qsizetype n) {
            return n > 0 && n * 10 > persons;
        };
        if (many(deleteHere_.size()) || many(deleteThere_.size())) {
            const int here = static_cast<int>(deleteHere_.size());
            const int there = static_cast<int>(deleteThere_.size());
            // Without a callback the answer is no. One answer covers both directions, even if only
            // one of them is over the limit.
            if (!control_.allowDeletions || !control_.allowDeletions(here, there, persons)) {
                outcome_.deletionsHeld = true;
                outcome_.heldHere = here;
                outcome_.heldThere = there;
                // The entries stay as they were and the token is not advanced, so the same
                // deletions come up again at the next sync.
                kept_ += deleteHere_;
                kept_ += deleteThere_;
                deleteHere_.clear();
                deleteThere_.clear();
            }
        }
        return true;
    }

    // Deletes every record of the person; a person with items below it stays (and is sent
    // again as new) rather than taking them along.
    bool deleteLocally(const PersonState& entry) {
        // Positions are looked up anew in each round, because deleting a record can move the
        // others. A person kept for its subitems also ends with true; only a failed write gives
        // false.
        for (;;) {
            const std::vector<int> positions = db_.positionsOf(entry.itemNumber);
            if (positions.empty())
                return true;
            const int position = positions.back();
            if (treetable::lastIndexInSubtree(db_.contacts(), position) > position) {
                outcome_.notes << QStringLiteral(
                                      "“%1”在服务器上已删除，但它下面还有项目，本机保留了它。")
                                      .arg(locals_.value(entry.itemNumber).name);
                return true;
            }
            if (!treeedit::deleteSubtree(db_, position))
                return false;
        }
    }

    // Puts the new persons at the end of one top-level group, which is created if missing. Records
    // below that place are moved down first to make room.
    bool addCreations(QList<PersonState>& entries) {
        if (creations_.isEmpty())
            return true;
        // A newly made group uses up one number itself: starting from 40, the group gets 40 and
        // the persons 41, 42 and so on.
        int number = db_.nextItemNumber();
        store_.goToFirst();
        const bool found = store_.findRecord([](const RecordView& r) {
            return contact::isGroupIcon(r.integer(contact::iconIndex)) &&
                   r.integer(contact::parentIndex) == -1 &&
                   r.text(contact::itemName) == newPersonsGroup;
        });
        int group = 0;
        if (found) {
            group = store_.readInt(contact::itemIndex);
        } else {
            group = static_cast<int>(store_.maxOf(contact::itemIndex)) + 1;
            if (!store_.addRecord({{contact::parentIndex, -1},
                                   {contact::itemIndex, group},
                                   {contact::itemName, newPersonsGroup},
                                   {contact::itemNumber, number++},
                                   {contact::iconIndex, contact::GroupIcon},
                                   {contact::selectedIconIndex, contact::GroupIcon + 1}}))
                return false;
        }
        // The first place after everything in the group, at whatever depth.
        const int position = treetable::lastIndexInSubtree(store_, group) + 1;
        const int count = static_cast<int>(creations_.size());
        const int greatest = static_cast<int>(store_.maxOf(contact::itemIndex));
        // Parents are stored as indexes, so they must move along with the records. With position 8
        // and three new persons, index 8 becomes 11 and parent 10 becomes 13, while parent 5
        // stays. Nothing moves when the group ends the table.
        if (position <= greatest &&
            !store_.replaceWhere(
                [&](const RecordView& r) { return r.integer(contact::itemIndex) >= position; },
                {Assignment(contact::itemIndex, Expression([count](const RecordView& r) {
                                return r.integer(contact::itemIndex) + count;
                            })),
                 Assignment(contact::parentIndex, Expression([&](const RecordView& r) {
                                const int p = r.integer(contact::parentIndex);
                                return p >= position ? p + count : p;
                            }))}))
            return false;
        for (int k = 0; k < count; ++k) {
            const Fetched& f = creations_[k];
            QList<std::pair<QString, QVariant>> values;
            for (auto it = f.mapped.values.begin(); it != f.mapped.values.end(); ++it)
                values.append({it.key(), it.value()});
            values.append({contact::itemNumber, number});
            values.append({contact::itemIndex, position + k});
            values.append({contact::parentIndex, group});
            if (!store_.addRecord(values))
                return false;
            // The base stays empty here; execute() fills it from the stored record.
            entries.append({number,
                            f.mapped.uid.isEmpty() ? ownUid(number) : f.mapped.uid,
                            f.href,
                            f.etag,
                            {}});
            ++number;
        }
        return treetable::expandPathTo(store_, group) && db_.resortTable();
    }

    bool execute() {
        RecordStore& store = store_;
        store.selectTable(ContactDatabase::alias());
        // Opened before the first write; every return before commit() leaves the local changes
        // uncommitted.
        RecordStore::Action action(store);
        // This side first, in memory: the cards to send are made from the merged persons.
        for (const Merge& m : std::as_const(merges_))
            if (!m.writes.isEmpty() &&
                !store.replaceWhere(contact::itemNumberIs(m.entry.itemNumber), m.writes))
                return writeFailed();
        int deletedHere = 0;
        for (const PersonState& entry : std::as_const(deleteHere_)) {
            // deleteLocally() returns true for a kept person too; the note it adds is what tells
            // the two apart, so only real deletions are counted.
            const qsizetype notes = outcome_.notes.size();
            if (!deleteLocally(entry))
                return writeFailed();
            if (outcome_.notes.size() == notes)
                ++deletedHere;
        }
        QList<PersonState> created;
        if (!addCreations(created))
            return writeFailed();
        QList<PersonState> entries = kept_;
        for (PersonState& entry : created) {
            // Read back from the database rather than taken from the server's card, so that
            // anything storing it changed does not look like a local edit next time.
            if (db_.goToPerson(entry.itemNumber))
                entry.base = mappedRecord(store.currentRecord(), entry.uid).texts;
            entries.append(entry);
        }
        for (const Merge& m : std::as_const(merges_)) {
            if (!db_.goToPerson(m.entry.itemNumber))
                continue;
            const MappedCard after = mappedRecord(store.currentRecord(), m.entry.uid);
            // If the merged person equals the server's card, it is recorded without a request.
            // Otherwise it is uploaded against the etag just downloaded, so that only the version
            // that was merged gets replaced.
            if (after.texts == m.remote.mapped.texts)
                entries.append(
                    {m.entry.itemNumber, m.entry.uid, m.entry.href, m.remote.etag, after.texts});
            else
                uploads_.append(
                    {m.entry.itemNumber, m.entry.uid, m.entry.href, m.remote.etag, m.entry});
        }

        // Then the server, one request at a time; this side is kept only if all answered.
        const int total = static_cast<int>(uploads_.size() + deleteThere_.size());
        int done = 0;
        for (const Upload& u : std::as_const(uploads_)) {
            if (stopped())
                return false;
            progress(done++, total, QStringLiteral("正在上传名片"));
            if (!db_.goToPerson(u.itemNumber))
                continue;
            // Made from the current record, so it contains the merged fields written above.
            const QByteArray card =
                cardOfRecord(store.currentRecord(), version_, state_.account.databaseKey, u.uid);
            const Remote<QString> put = book_.put(u.href, card, vcardType, u.ifMatch);
            if (!put.ok()) {
                // A refused precondition concerns this one card and the loop goes on; any other
                // error ends the whole sync before the commit.
                if (put.error.kind != RemoteError::Kind::PreconditionFailed)
                    return failed(put.error);
                // Changed there meanwhile: merged at the next sync, never overwritten.
                ++outcome_.retry;
                // Without an earlier entry none is recorded, and the next sync treats the person
                // as unknown to the state.
                if (u.before.itemNumber != 0)
                    entries.append(u.before);
                continue;
            }
            ++outcome_.up;
            // The base comes from the card just sent, so an untouched record compares equal at the
            // next sync.
            entries.append({u.itemNumber, u.uid, u.href, *put.value,
                            mappedCard(card).value_or(MappedCard{}).texts});
        }
        for (const PersonState& entry : std::as_const(deleteThere_)) {
            if (stopped())
                return false;
            progress(done++, total, QStringLiteral("正在删除服务器上的名片"));
            // The etag ties the deletion to the version last seen, so a card edited there since is
            // not deleted.
            const Remote<bool> removed = book_.remove(entry.href, entry.etag);
            if (!removed.ok()) {
                if (removed.error.kind != RemoteError::Kind::PreconditionFailed)
                    return failed(removed.error);
                ++outcome_.retry; // edited there meanwhile: it comes back at the next sync
                entries.append(entry);
                continue;
            }
            ++outcome_.deletedThere;
        }
        progress(total, total, QStringLiteral("正在保存"));
        SyncState next = state_;
        next.persons = entries;
        // With the local changes: the count of syncs (a database restored to an older copy has
        // fewer than its state), the account, and every UID that is not this database's own.
        QHash<int, QString> foreign;
        // Own UIDs can be derived again from the database key and the number, so only the others
        // need storing.
        for (const PersonState& p : std::as_const(entries))
            if (p.uid != ownUid(p.itemNumber))
                foreign.insert(p.itemNumber, p.uid);
        store.selectTable(ContactDatabase::alias());
        // Recorded before the commit, so that the entries in the database and the contact changes
        // are kept or dropped together.
        if (!table_.recordInDatabase(store, next, foreign) || !action.commit())
            return writeFailed();
        // Set only after the commit, so a sync that failed earlier reports no local changes.
        outcome_.deletedHere = deletedHere;
        outcome_.down = static_cast<int>(created.size());
        for (const Merge& m : std::as_const(merges_))
            outcome_.down += m.writes.isEmpty() ? 0 : 1;

        // With deletions held or a card skipped, the old token stays, and the server names those
        // cards again.
        if (!outcome_.deletionsHeld && !skipped_)
            next.cardToken = token_;
        // The contacts are committed by now, so a failure here loses only the state; state_ keeps
        // its old persons and token.
        if (!table_.save(next)) {
            outcome_.failure = QStringLiteral("联系人已同步，但同步状态没能保存；下次同步会补上。");
            return false;
        }
        state_ = next;
        return true;
    }

    bool writeFailed() {
        outcome_.failure = QStringLiteral("数据库写入失败，本机数据没有改变。");
        return false;
    }

    ContactDatabase& db_;
    RecordStore& store_;
    RemoteCollection& book_;
    StateTable& table_;
    SyncState& state_;
    const SyncControl& control_;
    vcardwriter::Version version_ = vcardwriter::Version::V30;
    ContactOutcome outcome_;

    // Keyed by item number, while fetched_ and removed_ are keyed by href; a PersonState entry
    // links the two.
    QHash<int, Local> locals_;
    QHash<QString, Fetched> fetched_;
    QSet<QString> removed_;
    QString token_;
    bool skipped_ = false; // a card was too large to read

    // Entries that pass into the next state unchanged, including those of deletions that were
    // held.
    QList<PersonState> kept_;
    QList<Merge> merges_;
    // Filled by plan() and extended by execute() with merged persons that still differ from the
    // server.
    QList<Upload> uploads_;
    QList<PersonState> deleteHere_;
    QList<PersonState> deleteThere_;
    QList<Fetched> creations_;
};

} // namespace

// On success state holds the new entries; a true ok means the contacts were committed and the
// state saved.
ContactOutcome syncContacts(ContactDatabase& db, RemoteCollection& book, StateTable& table,
                            SyncState& state, const SyncControl& control) {
    return Run(db, book, table, state, control).go();
}

} // namespace davsync
