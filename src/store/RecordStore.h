// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "store/FieldSpec.h"
#include "store/OleDate.h"
#include "store/RecordView.h"
#include "store/TableReader.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <functional>
#include <memory>
#include <variant>
#include <vector>

// A condition is a predicate on a record; an expression computes a value from one.
using Condition = std::function<bool(const RecordView&)>;
using Expression = std::function<QVariant(const RecordView&)>;
using NumericExpression = std::function<double(const RecordView&)>;

// One assignment of replaceWhere: a field and either a fixed value or an expression.
struct Assignment {
    Assignment(QString field, QVariant value) : field(std::move(field)), value(std::move(value)) {}
    Assignment(QString field, Expression expression)
        : field(std::move(field)), value(std::move(expression)) {}
    QString field;
    std::variant<QVariant, Expression> value;
};

// The table engine. Tables are opened under an alias; one open table is current and every
// record operation acts on it; each table keeps its own current record (1-based positions).
//
// Writes go to the files at once. Each write operation commits by itself unless an Action is
// open: then all writes of that action commit together when the outermost Action ends, across
// both files of a table, so a crash leaves either the old or the new state.
//
// Records marked by deleteWhere stay visible until purgeDeleted; sortInto and appendFrom leave
// them out, copyInto keeps them with their mark.
class RecordStore {
public:
    RecordStore();
    ~RecordStore();
    RecordStore(const RecordStore&) = delete;
    RecordStore& operator=(const RecordStore&) = delete;

    // Groups the writes of one user action into one commit, all or nothing; nests. After the
    // first failed write of an action its later writes are refused, and the outermost action
    // undoes everything it did. An action that ends without commit() (an early return) is
    // undone the same way.
    class Action {
    public:
        explicit Action(RecordStore& store) : store_(store) { store_.beginAction(); }
        ~Action() {
            if (!ended_)
                store_.endAction(false);
        }
        Action(const Action&) = delete;
        Action& operator=(const Action&) = delete;
        // False when a write of the action failed: then nothing of it (or of the outermost
        // action it belongs to) is left in the files or in memory.
        [[nodiscard]] bool commit() {
            ended_ = true;
            return store_.endAction(true);
        }

    private:
        RecordStore& store_;
        bool ended_ = false;
    };
    void beginAction();
    bool endAction(bool keep);
    // A write of the open action has failed.
    bool actionFailed() const;

    // How long a table's writes must last: a work table that no later run reads (it is dropped
    // when the next run starts) is never flushed to the disk; each commit stays all or nothing.
    enum class Keeping { Durable, ThisRunOnly };
    // An empty table, under `password` from its first byte (none: a plain table), replacing an
    // existing pair. False when the fields are invalid (empty, over 16 bytes or repeated names)
    // or the path is open.
    [[nodiscard]] bool createTable(const QString& path, const FieldList& fields,
                                   const QString& password = QString(),
                                   Keeping keeping = Keeping::Durable);
    // The same, written under a raw key (cipherkey::newRawKey) from its first byte: the pair
    // is never on disk in the clear, not even empty.
    [[nodiscard]] bool createTableWithKey(const QString& path, const FieldList& fields,
                                          const QByteArray& rawKey);
    // openTable for a pair under a raw key.
    bool openTableWithKey(const QString& path, const QString& alias, const QByteArray& rawKey);
    // True on success, the table becomes current at its first record. No alias: the path is the
    // alias. False on a wrong password, a missing, foreign or damaged file; nothing on disk
    // changes then.
    bool openTable(const QString& path, const QString& alias = QString(),
                   const QString& password = QString());
    static bool isEncrypted(const QString& path);
    // The current table's later commits are not flushed to the disk (Keeping::ThisRunOnly).
    [[nodiscard]] bool keepForThisRunOnly();
    // The current table was opened for reading only: its folder takes no new file (the lock
    // cannot be made there). Every write to it is refused.
    bool isReadOnly() const;
    // The last write asked of any table was refused because that table is read-only.
    static bool lastWriteWasReadOnly();
    static QString readOnlyMessage();
    // Another process has the pair open.
    static bool isInUse(const QString& path);
    // Why the last openTable or createTable failed.
    // UnfinishedReplacement: a rewrite of the pair was cut short and its new files cannot be
    // verified with this key; nothing was touched.
    enum class OpenFailure {
        None,
        InUse,
        Damaged,
        UnfinishedReplacement,
        SideFileInTheWay,
        ForeignCompanion,
        MismatchedHalves,
        NewerFormat,   // written by a later version of the program: never read or written here
        UpgradeFailed, // an older format whose upgrade could not be written; the pair is as it was
        Unreadable
    };
    OpenFailure lastOpenFailure() const;
    // The side file that stood in the way of the last open (SideFileInTheWay), or the older
    // of the two files (MismatchedHalves).
    QString lastSideFileInTheWay() const;
    // The engine's password dialog (through the dialog seam); empty text when cancelled.
    QString promptPassword();

    // Aliases are matched exactly; a table opened without alias is also found by its path.
    bool selectTable(const QString& alias);
    void closeTable(const QString& alias);
    void closeAllTables();
    bool isOpen(const QString& alias) const;
    QString currentAlias() const;
    // The open table `alias` for reading, leaving the current table and every current record
    // where they are; an empty reader when no such table is open.
    TableReader table(const QString& alias) const;

    // Identifies the current table's content: any write to it gives a new stamp, and no other
    // table or state ever had that stamp. Lets callers cache what they derived from the rows.
    quint64 stamp() const;

    int recordCount() const;
    bool goToRecord(int n); // 1-based; false (and past the end) outside 1..recordCount
    void goToFirst();
    void skipRecord(int count = 1);
    bool atEnd() const;
    int recordNumber() const; // 1-based; recordCount() + 1 past the end
    bool isDeleted() const;
    // Scans from the current record (inclusive) forward; a match becomes current.
    bool findRecord(const Condition& condition);
    RecordView currentRecord() const;

    // One numeric field of every row of the current table, in record order (a whole column
    // at once, for indexes over large tables).
    std::vector<int> readIntColumn(const QString& name) const;

    // The texts of text field `fieldNumber` (1-based) of the current table, one per record,
    // held in memory; null for another type. Valid until the table changes.
    const std::vector<QString>* textColumn(int fieldNumber) const;
    // The stored memo texts among `fieldNumbers` (1-based) of the current table, read once in
    // no particular order: record number, field number, the text (valid during the call). On a
    // large table `visit` is called from two threads at once, never for the same record. False
    // when the read failed.
    bool
    scanMemoTexts(const std::vector<int>& fieldNumbers,
                  const std::function<void(int record, int field, QStringView text)>& visit) const;

    QVariant readField(const QString& name) const;
    QVariant readFieldAt(int fieldNumber) const;
    QString readText(const QString& name) const { return currentRecord().text(name); }
    int readInt(const QString& name) const { return currentRecord().integer(name); }
    double readDouble(const QString& name) const { return currentRecord().number(name); }
    bool readBool(const QString& name) const { return currentRecord().logical(name); }
    OleDate readDate(const QString& name) const { return currentRecord().date(name); }
    QByteArray readBytes(const QString& name) const { return currentRecord().bytes(name); }

    [[nodiscard]] bool writeField(const QString& name, const QVariant& value);
    // Several fields of the current record in one write.
    [[nodiscard]] bool writeFields(const QList<std::pair<QString, QVariant>>& values);
    [[nodiscard]] bool addBlankRecord();
    // A new record holding `values` (the rest blank), made current: one write instead of two,
    // for bulk work such as an import.
    [[nodiscard]] bool addRecord(const QList<std::pair<QString, QVariant>>& values);
    [[nodiscard]] bool appendFrom(const QString& alias, const Condition& condition = {});
    [[nodiscard]] bool replaceWhere(const Condition& condition,
                                    const QList<Assignment>& assignments);
    // replaceWhere for the given records (1-based) of the current table, writing only the
    // values that differ from what a record holds: a record with nothing changed is not written.
    [[nodiscard]] bool replaceChanged(const std::vector<int>& recordNumbers,
                                      const QList<Assignment>& assignments);
    [[nodiscard]] bool deleteWhere(const Condition& condition);
    [[nodiscard]] bool purgeDeleted();
    [[nodiscard]] bool clearTable();

    // A new table file with the qualifying records ordered by the key (stable), only the listed
    // fields (all when none are listed), with the current table's password.
    [[nodiscard]] bool sortInto(const QString& path, const QString& keyField, bool ascending = true,
                                const Condition& condition = {}, const QStringList& fields = {});
    // Rewrites the table itself in the order of the key (stable), as sortInto followed by
    // copyInto back would, but touching only the records that move; the password stays.
    [[nodiscard]] bool reorderBy(const QString& keyField, bool ascending = true);
    // Writes all records in order into that table file, replacing its content and fields, with
    // the current table's password state.
    [[nodiscard]] bool copyInto(const QString& path);

    double maxOf(const NumericExpression& expression, const Condition& condition = {}) const;
    double minOf(const NumericExpression& expression, const Condition& condition = {}) const;
    double maxOf(const QString& field, const Condition& condition = {}) const;
    double minOf(const QString& field, const Condition& condition = {}) const;

    QString fieldName(const QString& name) const;
    [[nodiscard]] bool renameField(const QString& oldName, const QString& newName);
    FieldList fields() const;
    [[nodiscard]] bool setPassword(const QString& password);
    // Re-writes the current table under a raw key, swapped in whole as setPassword does.
    [[nodiscard]] bool setRawKey(const QByteArray& rawKey);
    QString tableFileName() const;

    // A value the current table keeps about itself, beside its records (what a database knows
    // of its sync); it follows the table through a change of key. Empty when missing.
    QString tableInfo(const QString& key) const;
    // Written as one write of the open action (or committed by itself).
    [[nodiscard]] bool writeTableInfo(const QString& key, const QString& value);

private:
    bool createKeyed(const QString& path, const FieldList& fields, const QByteArray& key,
                     Keeping keeping);
    bool openKeyed(const QString& path, const QString& alias, const QByteArray& key);
    bool rekey(const QByteArray& key);

    struct Impl;
    std::unique_ptr<Impl> d;
};

// Field names are limited in bytes of the GBK code page.
bool isValidFieldName(const QString& name);
