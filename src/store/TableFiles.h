// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "store/FieldSpec.h"
#include "store/Sqlite.h"

#include <QByteArray>
#include <QString>
#include <optional>

// The file pair of one table: NAME.edb holds the fixed-size fields and the field list,
// NAME.edt the memo and bytes fields of the same rows. Both are SQLCipher files with one key.
//
// Format 2 (format 1 is still read, and upgraded when opened for writing):
// - position fields hold the record's position minus its rank in the order column, parent
//   fields refer to the parent by its row id (`pref`), so that moving records writes only the
//   records that really change;
// - the .edt keeps memo texts (`memos`) apart from binary values (`blobs`), so that reading
//   every memo reads no portrait;
// - the .edb counts the .edt's saves (`edt_generation`): a commit writes the .edt only when a
//   long value changed.
struct TablePaths {
    QString edb;
    QString edt;

    // "x.edb", "x.EDB" and "x" all name the pair x.edb / x.edt.
    static TablePaths of(const QString& path);
    // The same pair under a temporary name next to it, for writing a replacement.
    TablePaths staging() const;
    QString swapMarker() const { return edb + QStringLiteral("~swap"); }
    // The old pair kept beside an upgraded one until the upgrade is verified.
    TablePaths upgradeBackup() const {
        return TablePaths{edb + QStringLiteral("~v1"), edt + QStringLiteral("~v1")};
    }
};

namespace tablefiles {

inline constexpr int formatVersion = 2;
// The smallest file a table of ours can be: one page of the engine's.
inline constexpr qint64 minimumFileSize = 512;

enum class Recovery {
    Done,
    Unverified,       // the files to move in cannot be verified: nothing was touched
    SideFileInTheWay, // a side file (marker, journal) is a pipe, a link or a folder
};

// Finishes a replacement interrupted by a crash (the marker says both new files are complete)
// or drops an unfinished one. Called before a pair is opened or replaced. A replacement is
// finished only when the files to be moved in open with `key` and carry the pair id the
// marker names. A marker without an id was never completed, so no file was moved yet: it and
// the staged files are dropped. `inTheWay` names the side file that is not a regular file.
Recovery recover(const TablePaths& paths, const QByteArray& key, QString* inTheWay = nullptr);

// Whether the writes of a pair are flushed to the disk. A work table that no later run reads
// (dropped when the next run starts) needs no flush: kills leave the page cache intact.
enum class Flush { ToDisk, Never };

// Moves a fully written staging pair over `target`: marker (naming the new pair's id), both
// renames, marker removed.
bool replaceWith(const TablePaths& target, const TablePaths& staging, const QString& pairId,
                 Flush flush = Flush::ToDisk);

// After both files were opened (and any hot journal rolled back), the master journals a
// killed writer left beside the pair are no longer needed: removed.
void removeStaleMasterJournals(const TablePaths& paths);

// Flushes a file or a folder (its entries) to the disk.
bool syncFile(const QString& path);

// Deletes both files and the journals SQLite may have left beside them.
void remove(const TablePaths& paths);

// `path` is one of the pair's files or of the side files kept beside it (lock, journals,
// markers, staged copies), also through a link.
bool belongsTo(const TablePaths& paths, const QString& path);

// Both files are there as regular files.
bool exists(const TablePaths& paths);
bool isRegularFile(const QString& path);
// Nothing or a regular file at `path`, checked without following a link: a pipe there would
// block every read, a link could point anywhere.
bool isAbsentOrRegular(const QString& path);
// A small side file's bytes, opened without following a link and without blocking; nothing
// when it is missing, not a regular file, unreadable or larger than `limit`.
std::optional<QByteArray> readSideFile(const QString& path, qint64 limit);

// One value of the `info` table every file of ours carries (format, version, pair, part), read
// from `schema` of an open connection; empty when missing or not readable.
QString infoValue(SqlConnection& conn, const char* schema, const char* key);
// The values of the .edb's `info` table that belong to the table's content rather than to
// its files (what a database keeps about itself): carried into a rewrite of the same table.
QList<std::pair<QString, QString>> carriedInfo(SqlConnection& conn);
// Whether `key` names one of the file values the store itself writes.
bool isFileInfoKey(const QString& key);

// Column names: fields are stored by their 1-based position, never by their name.
inline QString columnName(int position) {
    return QStringLiteral("f%1").arg(position);
}

// Writes a new pair at the staging names of a target, in one transaction per file.
class PairWriter {
public:
    // Leading parameters of fixedInsert(), before the fixed fields in field order.
    static constexpr int leadingFixedParameters = 5; // seq, ord, del, lmask, pref
    ~PairWriter();
    // `carried`: values of the .edb's `info` table kept from the pair this one replaces.
    bool begin(const TablePaths& target, const QByteArray& key, const FieldList& fields,
               const QList<std::pair<QString, QString>>& carried = {}, Flush flush = Flush::ToDisk);
    // Inserts one row; `fixed` binds the fixed fields (1-based statement parameters in field
    // order after the leading ones), `memos` and `blobs` the row's seq and then the memo or
    // bytes fields in field order.
    SqlStatement& fixedInsert() { return fixedInsert_; }
    SqlStatement& memoInsert() { return memoInsert_; }
    SqlStatement& blobInsert() { return blobInsert_; }
    bool insertFixed() { return insert(fixedInsert_); }
    bool insertMemos() { return insert(memoInsert_); }
    bool insertBlobs() { return insert(blobInsert_); }
    // Commits and closes the staged pair, leaving it at the staging names.
    bool commitStaged();
    const TablePaths& staging() const { return staging_; }
    const QString& pairId() const { return pairId_; }
    // Moves a staged pair into place.
    bool moveIntoPlace();
    // Commits, closes and moves the pair into place.
    bool finish() { return commitStaged() && moveIntoPlace(); }
    void abandon();

private:
    TablePaths target_;
    TablePaths staging_;
    SqlConnection edb_;
    SqlConnection edt_;
    static bool insert(SqlStatement& statement);
    SqlStatement fixedInsert_;
    SqlStatement memoInsert_;
    SqlStatement blobInsert_;
    QString pairId_;
    Flush flush_ = Flush::ToDisk;
    bool active_ = false;
    bool staged_ = false;
};

} // namespace tablefiles
