// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <functional>

#include "platform/FileLock.h"
#include "store/FieldSpec.h"
#include "store/Sqlite.h"
#include "store/TableFiles.h"

#include <QHash>
#include <QVariant>
#include <array>
#include <map>
#include <utility>
#include <vector>

// One open table: its rows' fixed fields in memory (column by column, each column only as long
// as its last non-default value, so empty columns cost nothing), long fields read from the
// .edt on demand, and every change written through to both files. Position and parent fields
// are the exception: they are stored relative to the order and written at commit, only for
// the rows whose stored form changed (see tablefiles).
// Its parts live in files of their own: the checks and upgrade at open (TableVerification.cpp),
// the stored form of the position fields (PositionCodec.cpp), the reorder (TableOrder.cpp) and
// the memo scan (MemoScan.cpp).
class StoredTable {
public:
    using Assignment = std::pair<int, QVariant>; // field index (0-based), converted value

    // Why an open was refused although the files are there and ours.
    struct Refusal {
        enum class Kind {
            None,
            Damaged,           // the key was right but the structure is broken, or too short
            UnverifiedStaging, // a replacement cut short whose new files cannot be verified
            SideFileInTheWay,  // a pipe, a link or a folder where a side file belongs
            ForeignCompanion,  // the .edt is of another database
            MismatchedHalves,  // both files are of this pair but from different saves
            NewerFormat,       // written by a later version of the program
            UpgradeFailed,     // an older format that could not be upgraded here
        };
        Kind kind = Kind::None;
        QString inTheWay; // the side file, for SideFileInTheWay
        QString older;    // the file with fewer saves, for MismatchedHalves
    };
    // Opens an existing pair, keeping `lock` (the pair's lock between processes) while open;
    // nullptr on a wrong key, a missing, foreign or damaged file. A read-only table (its folder
    // takes no lock file) needs no lock, touches no file and refuses every write. A pair of an
    // older format is upgraded first (the old pair kept beside it until the new one is
    // verified); read-only, it is read as it is.
    static std::unique_ptr<StoredTable> open(const TablePaths& paths, const QByteArray& key,
                                             FileLock lock, Refusal* refusal = nullptr,
                                             bool readOnly = false);
    bool isReadOnly() const { return readOnly_; }
    // Commits from now on are not flushed to the disk (both files), for a work table that no
    // later run reads.
    bool stopFlushing();

    const TablePaths& paths() const { return paths_; }
    const QByteArray& key() const { return key_; }
    const FieldList& fields() const { return fields_; }
    int fieldIndex(const QString& name) const;
    int rowCount() const { return static_cast<int>(seqs_.size()); }
    bool isDeleted(int row) const { return deleted_[row] != 0; }

    QVariant value(int row, int field) const;
    // A field as a 32-bit integer, as RecordView::integer reads it.
    qint64 integer(int row, int field) const;
    QString text(int row, int field) const;
    double number(int row, int field) const;
    bool isEmpty(int row, int field) const;
    // The row holds `converted` (a value already converted to the field's type) in that field;
    // a long value that cannot be read counts as different.
    bool holds(int row, int field, const QVariant& converted) const;
    // The values of a text field held in memory, one per row; null for a field of another type.
    const std::vector<QString>* textColumn(int field) const;
    // The stored memo values among `fields` (0-based) of every row, read once in no particular
    // order, as stored (no conversion), handed on as record and field numbers (1-based, as the
    // store's callers count) so that no second call wraps each one. On a large table `visit`
    // is called from two threads at once, never for the same record. False when a read failed.
    bool scanLongTexts(
        const std::vector<int>& fields,
        const std::function<void(int record, int fieldNumber, QStringView text)>& visit) const;

    // The prepared statements for writing a set of fields, built once for many rows.
    struct UpdatePlan {
        std::vector<int> fields;
        bool hasLong = false;
        SqlStatement* fixed = nullptr;
        SqlStatement* ensureMemo = nullptr;
        SqlStatement* memos = nullptr;
        SqlStatement* ensureBlob = nullptr;
        SqlStatement* blobs = nullptr;
    };
    UpdatePlan planFor(const std::vector<int>& fields);

    // Writes; each goes to the files at once. A failure leaves memory and files as before.
    // Memo and bytes values equal to the stored ones are not written again: a save that changes
    // only fixed fields leaves the .edt alone.
    bool update(int row, const std::vector<Assignment>& assignments);
    bool update(int row, const UpdatePlan& plan, const std::vector<QVariant>& values);
    bool append(const std::vector<Assignment>& assignments);
    bool markDeleted(int row);
    bool purge();
    bool clear();
    bool rename(int field, const QString& name);
    // Puts old row order[k] at position k; only the rows that move are written.
    bool reorder(const std::vector<int>& order);
    // The same order in memory only, for a read-only table.
    void reorderInMemory(const std::vector<int>& order) { permuteRows(order); }

    // Opens the transaction unless one is open. Refused once a stored value failed to read:
    // what was shown in its place must never be written back.
    bool beginWrite();
    bool savepoint();
    bool releaseSavepoint(bool keep); // keep = false rolls the step back and reloads
    bool commit();                    // a failed commit rolls back and reloads
    void rollback();                  // the open transaction undone, the rows reloaded
    bool inTransaction() const { return inTransaction_; }

    // A value the table keeps about itself in the .edb's `info` table (never one of the file
    // values the store writes); empty when missing. setInfo writes inside the open transaction.
    QString info(const QString& key) const;
    bool setInfo(const QString& key, const QString& value);

    // Copies rows into a new pair written at `target` (see tablefiles::PairWriter).
    bool writeCopy(const TablePaths& target, const QByteArray& key, const std::vector<int>& rows,
                   const std::vector<int>& fieldSubset, bool keepDeletedMarks);
    // Every row and field, deletion marks included.
    bool writeFullCopy(const TablePaths& target, const QByteArray& key);

    int current = 0;   // 0-based; rowCount() means past the last record
    quint64 stamp = 0; // changes with every write; unique across tables (see RecordStore::stamp)

private:
    struct Column {
        FieldType type = FieldType::Text;
        FieldRole role = FieldRole::Plain;
        int longSlot = -1; // bit in the row's long mask, for memo and bytes fields
        std::vector<qint32> ints;
        std::vector<double> reals;
        std::vector<QString> texts;
    };

    static std::unique_ptr<StoredTable> openPair(const TablePaths& paths, const QByteArray& key,
                                                 FileLock lock, Refusal* refusal, bool readOnly);
    bool upgrade(Refusal* refusal);
    bool sameContentAs(const StoredTable& other) const;
    bool load();
    bool decodePositions(const std::vector<qint64>& refs);
    // Writes the stored form of the position and parent fields of every row whose form changed.
    bool flushPositions();
    struct PositionForm {
        qint32 delta = 0; // position minus rank
        qint64 ref = 0;   // the parent's seq; 0: the parent is `raw`
        qint32 raw = 0;
        friend bool operator==(const PositionForm&, const PositionForm&) = default;
    };
    PositionForm positionForm(int row, int rank, int rows,
                              const std::vector<qint64>& seqOfRank) const;
    // A second, read-only connection to this pair's committed .edt; false when none opens or
    // the file is no longer the one opened.
    bool openScanHelper(SqlConnection& helper) const;
    // The long values of a row by long slot (invalid where empty); false when a read failed.
    bool readLongValues(int row, std::vector<QVariant>& values) const;
    bool writeRows(tablefiles::PairWriter& writer, const std::vector<int>& rows,
                   const std::vector<int>& fieldSubset, bool keepDeletedMarks) const;
    QString longTable(FieldType type) const;
    quint64 slotBits(FieldType type) const;
    // Position and parent fields are written at commit, relative to the order.
    bool isDeferred(int field) const;
    void permuteRows(const std::vector<int>& order);
    // Applies `f` to every vector that holds one entry per row (columns and row bookkeeping).
    template <typename F> void forEachRowVector(F&& f);
    // After a rollback: the rows read again from the file; when that or the rollback failed,
    // the table refuses every later write.
    void reloadAfterUndo(bool undone);
    void setMemory(int row, int field, const QVariant& value);
    void eraseMemoryRow(int row);
    void bindFixed(SqlStatement& stmt, int index, int row, int field) const;
    static void bindConverted(SqlStatement& stmt, int index, const QVariant& value, FieldType type);

    TablePaths paths_;
    QByteArray key_;
    FieldList fields_;
    QHash<QString, int> exactIndex_;
    QHash<QString, int> foldedIndex_;
    struct NameHit {
        QString name;
        int index = -1;
    };
    mutable std::array<NameHit, 8> nameHits_;
    mutable std::size_t nextNameHit_ = 0;
    std::vector<Column> columns_;
    std::vector<qint64> seqs_; // row id linking the .edb row to its .edt row; never changes
    std::vector<double> ords_; // physical order: rows sorted by this value
    qint64 maxSeq_ = 0;
    std::vector<char> deleted_;
    std::vector<quint64> longMask_;
    std::vector<PositionForm> stored_; // the position form the .edb holds for each row
    int version_ = tablefiles::formatVersion;
    int positionField_ = -1;
    int parentField_ = -1;
    // A statement of the open transaction wrote to the .edt: its save count goes up at commit.
    bool edtWritten_ = false;
    FileLock lock_; // released after the connection closes (declared first, destroyed last)
    SqlConnection conn_;
    bool inTransaction_ = false;
    mutable bool readFailed_ = false;
    // The .edt's saves, counted in it and in the .edb in the same transaction whenever the .edt
    // changes: two files of one pair from different moments (one restored from a backup) are
    // told apart at open.
    qint64 generation_ = 0;
    bool readOnly_ = false;
    // Plans by field set: bulk writers (an import) write the same fields row after row. The
    // statements they point to live as long as the connection.
    std::map<std::vector<int>, UpdatePlan> plans_;
};
