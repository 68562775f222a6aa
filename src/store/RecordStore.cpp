// SPDX-License-Identifier: GPL-3.0-or-later
#include "store/RecordStore.h"

#include "platform/Dialogs.h"
#include "platform/TextCodec.h"
#include "store/CipherKey.h"
#include "store/FieldValue.h"
#include "store/StoredTable.h"

#include <QFile>
#include <QSet>
#include <algorithm>
#include <numeric>
#include <optional>

namespace {

// Keeps the open tables, one of them current, and carries out the program's reading, editing,
// sorting, copying and rekeying of them. Opening a table makes it current, and each table holds
// its own cursor, a row index that equals the row count when past the end. Edits of records, field
// names and table info pass through Impl::write, which commits at once, or leaves that to the
// outermost endAction while an action is open. A failure inside an action marks it lost, and all
// open tables are then rolled back together. Stamps change with the rows, so a caller can tell
// whether what it read is still current.
QByteArray keyOf(const QString& password) {
    return password.toUtf8();
}

// Orders rows by the key field, stably; texts by their characters, the rest as numbers.
void sortRows(const StoredTable& t, int key, bool ascending, std::vector<int>& rows) {
    const FieldType keyType = t.fields()[key].type;
    if (keyType == FieldType::Text || isLongType(keyType)) {
        // Keys are read once, before sorting, so that comparisons do not go back to the table. The
        // vector is indexed by row number, hence its full size even when `rows` is a selection.
        std::vector<QString> keys(static_cast<std::size_t>(t.rowCount()));
        for (int row : rows)
            keys[static_cast<std::size_t>(row)] = t.text(row, key);
        std::stable_sort(rows.begin(), rows.end(), [&](int a, int b) {
            const int c =
                keys[static_cast<std::size_t>(a)].compare(keys[static_cast<std::size_t>(b)]);
            // Descending order uses a strict comparison too, not the negation of the ascending
            // one: equal keys must compare false both ways for the sort to be valid and to keep
            // their order.
            return ascending ? c < 0 : c > 0;
        });
    } else {
        std::vector<double> keys(static_cast<std::size_t>(t.rowCount()));
        for (int row : rows)
            keys[static_cast<std::size_t>(row)] = t.number(row, key);
        std::stable_sort(rows.begin(), rows.end(), [&](int a, int b) {
            const double x = keys[static_cast<std::size_t>(a)],
                         y = keys[static_cast<std::size_t>(b)];
            return ascending ? x < y : x > y;
        });
    }
}

// Whether the last write asked of any store was refused because its table is read-only.
bool& lastWriteReadOnly() {
    // A single flag for the whole process, shared by all stores; Impl::write sets it from the
    // table it is about to change.
    static bool readOnly = false;
    return readOnly;
}

// Stamps are drawn from one sequence, so no two states of any tables share one.
quint64 nextStamp() {
    // The first stamp handed out is 1, which leaves 0 free for stamp() to return when no table is
    // current.
    static quint64 last = 0;
    return ++last;
}

} // namespace

// The limit counts GBK bytes, not characters: a Chinese character takes two, so a name of five of
// them counts as 10.
bool isValidFieldName(const QString& name) {
    return !name.isEmpty() && textcodec::gbkLength(name) <= maxFieldNameBytes;
}

// `current` is null or points at a table owned by an entry of `tables`, so whatever removes an
// entry must also clear or redirect it.
struct RecordStore::Impl {
    struct Entry {
        QString alias;
        // Held by pointer so that the table's address survives the vector growing or shifting;
        // `current` relies on that.
        std::unique_ptr<StoredTable> table;
    };
    std::vector<Entry> tables;
    StoredTable* current = nullptr;
    // The number of beginAction calls not yet matched by endAction; above zero, writes are left
    // uncommitted.
    int actionDepth = 0;
    // Set by the first failure inside an action and cleared when the outermost one ends.
    bool actionFailed = false;
    OpenFailure openFailure = OpenFailure::None;
    QString sideFileInTheWay;

    // An exact alias wins; only then is the name read as a path and compared by its edb file. The
    // pointer returned is good only until `tables` next changes.
    Entry* find(const QString& alias) {
        for (Entry& e : tables)
            if (e.alias == alias)
                return &e;
        // An empty name stands for no path, so the search stops here instead of deriving file
        // names from it.
        if (alias.isEmpty())
            return nullptr;
        const QString edb = TablePaths::of(alias).edb;
        for (Entry& e : tables)
            if (e.table->paths().edb == edb)
                return &e;
        return nullptr;
    }

    bool isPathOpen(const TablePaths& paths) const {
        for (const Entry& e : tables)
            if (e.table->paths().edb == paths.edb)
                return true;
        return false;
    }

    // Pending writes are committed before the table is destroyed. The entry pointer must not be
    // used afterwards, since erasing shifts the later entries.
    void close(Entry* entry) {
        entry->table->commit();
        if (current == entry->table.get())
            current = nullptr;
        tables.erase(std::find_if(tables.begin(), tables.end(),
                                  [&](const Entry& e) { return &e == entry; }));
    }

    // Runs the writes of one operation: all of it or nothing, committed at once unless an
    // action is open.
    // A write refused before it began still loses the open action.
    bool refuse() {
        // Outside an action there is nothing to lose, so the flag is left alone. The constant
        // false lets a caller mark the failure and report it in one return.
        if (actionDepth > 0)
            actionFailed = true;
        return false;
    }

    // The body does the actual changes and returns whether they succeeded. It runs inside a
    // savepoint within the table's transaction, so a failed operation can be undone by itself
    // while the transaction goes on.
    template <typename Body> bool write(StoredTable& t, Body&& body) {
        if (actionDepth > 0 && actionFailed)
            return false; // the action is lost already: nothing more is written
        // Recorded before the refusal below, so that after a false result the caller can learn
        // that the table was read-only.
        lastWriteReadOnly() = t.isReadOnly();
        if (t.isReadOnly())
            return refuse();
        t.stamp = nextStamp(); // a failed write reloads the rows: they may have changed too
        bool ok = t.beginWrite() && t.savepoint();
        // The body runs first and its result is the argument, so releaseSavepoint knows whether
        // the changes are to be kept.
        if (ok)
            ok = t.releaseSavepoint(body());
        // commit() stands on the left so that it runs even after a failed body; with `ok` first it
        // would be skipped and the transaction left open.
        if (actionDepth == 0)
            ok = t.commit() && ok;
        else if (!ok)
            actionFailed = true;
        return ok;
    }

    template <typename Each>
    void forQualifying(const StoredTable& t, const Condition& condition, bool skipDeleted,
                       Each&& each) const {
        // The count is taken once, so rows appended during the walk are not visited. A condition
        // that is not set accepts each row.
        const int n = t.rowCount();
        for (int row = 0; row < n; ++row) {
            if (skipDeleted && t.isDeleted(row))
                continue;
            if (!condition || condition(RecordView(&t, row)))
                each(row);
        }
    }

    // A field's extreme read straight from the column: the greatest position or number is
    // asked for before every tree edit.
    double extremeOf(const QString& field, const Condition& condition, bool max) const {
        const int index = current ? current->fieldIndex(field) : -1;
        if (index < 0)
            return 0.0;
        // The general path hands out RecordViews, whose record numbers start at 1, while number()
        // takes a row index from 0.
        if (condition)
            return extreme(
                [&](const RecordView& r) { return current->number(r.recordNumber() - 1, index); },
                condition, max);
        double result = 0.0;
        for (int row = 0; row < current->rowCount(); ++row) {
            const double v = current->number(row, index);
            // Row 0 seeds the result. Starting from 0.0 alone, the greatest of -5 and -3 would
            // come out as 0 instead of -3.
            if (row == 0 || (max ? v > result : v < result))
                result = v;
        }
        return result;
    }

    double extreme(const NumericExpression& expression, const Condition& condition,
                   bool max) const {
        if (!current)
            return 0.0;
        // The first qualifying row need not be row 0, so a flag marks whether `result` holds a
        // real value yet. If none qualifies, the answer is 0.0.
        bool any = false;
        double result = 0.0;
        // Records marked deleted count here, as they do in extremeOf.
        forQualifying(*current, condition, false, [&](int row) {
            const double v = expression(RecordView(current, row));
            if (!any || (max ? v > result : v < result))
                result = v;
            any = true;
        });
        return result;
    }
};

RecordStore::RecordStore() : d(std::make_unique<Impl>()) {}

RecordStore::~RecordStore() {
    closeAllTables();
}

// Actions nest, and only the endAction that brings the depth back to zero commits or rolls back.
void RecordStore::beginAction() {
    ++d->actionDepth;
}

// A failure at an inner level loses the whole action. After two beginAction calls,
// endAction(false) lowers the depth to 1 and returns false; the following endAction(true) reaches
// 0, rolls the tables back and returns false as well.
bool RecordStore::endAction(bool keep) {
    if (d->actionDepth == 0)
        return false;
    if (!keep)
        d->actionFailed = true;
    if (--d->actionDepth > 0)
        return !d->actionFailed;
    // The flag is copied and cleared before the tables are visited, so the next action does not
    // inherit this one's failure.
    const bool failed = d->actionFailed;
    d->actionFailed = false;
    bool ok = !failed;
    for (auto& e : d->tables) {
        if (failed) {
            e.table->rollback();
            // Rolling back changes the rows again, so what was read during the action must not
            // pass for current.
            e.table->stamp = nextStamp();
        } else {
            // commit() comes first in the expression so that a failure in one table does not keep
            // the later ones from being committed.
            ok = e.table->commit() && ok;
        }
    }
    return ok;
}

bool RecordStore::actionFailed() const {
    return d->actionDepth > 0 && d->actionFailed;
}

bool RecordStore::createTable(const QString& path, const FieldList& fields, const QString& password,
                              Keeping keeping) {
    return createKeyed(path, fields, keyOf(password), keeping);
}

bool RecordStore::createTableWithKey(const QString& path, const FieldList& fields,
                                     const QByteArray& rawKey) {
    // An empty result means that the raw key could not be used; no files are created then.
    const QByteArray key = cipherkey::engineKeyOfRaw(rawKey);
    return !key.isEmpty() && createKeyed(path, fields, key, Keeping::Durable);
}

bool RecordStore::openTableWithKey(const QString& path, const QString& alias,
                                   const QByteArray& rawKey) {
    const QByteArray key = cipherkey::engineKeyOfRaw(rawKey);
    if (key.isEmpty()) {
        d->openFailure = OpenFailure::Unreadable;
        return false;
    }
    return openKeyed(path, alias, key);
}

// The field list is checked in full before the lock is taken or a file is written, so a rejected
// list leaves the disk untouched.
bool RecordStore::createKeyed(const QString& path, const FieldList& fields, const QByteArray& key,
                              Keeping keeping) {
    const TablePaths paths = TablePaths::of(path);
    if (fields.isEmpty() || d->isPathOpen(paths))
        return false;
    QSet<QString> names;
    int longFields = 0;
    for (const FieldSpec& f : fields) {
        // Names are compared case-folded, so "Name" and "NAME" in one list count as a duplicate.
        if (!isValidFieldName(f.name) || names.contains(f.name.toCaseFolded()))
            return false;
        names.insert(f.name.toCaseFolded());
        longFields += isLongType(f.type) ? 1 : 0;
    }
    // A table may have 64 long fields; the 65th makes the whole creation fail.
    if (longFields > 64)
        return false;
    // Never replace a pair that another process has open.
    FileLock::Failure lockFailure = FileLock::Failure::None;
    const FileLock lock = FileLock::acquire(paths.edb, &lockFailure);
    // Set ahead of the work: a failure from here on, in the writer too, is reported with this
    // value until success replaces it.
    d->openFailure = lockFailure == FileLock::Failure::HeldElsewhere ? OpenFailure::InUse
                                                                     : OpenFailure::Unreadable;
    if (!lock.isHeld())
        return false;
    // Declared after the lock and therefore destroyed before it, so the lock outlasts the writer
    // on each way out.
    tablefiles::PairWriter writer;
    if (!writer.begin(paths, key, fields, {},
                      keeping == Keeping::Durable ? tablefiles::Flush::ToDisk
                                                  : tablefiles::Flush::Never) ||
        !writer.finish())
        return false;
    d->openFailure = OpenFailure::None;
    return true;
}

bool RecordStore::openTable(const QString& path, const QString& alias, const QString& password) {
    return openKeyed(path, alias, keyOf(password));
}

// A table already open under the same alias is closed first and stays closed even if the new one
// then fails to open. On success the new table becomes the current one.
bool RecordStore::openKeyed(const QString& path, const QString& alias, const QByteArray& key) {
    // Without an alias, the path as given serves as the table's name.
    const QString name = alias.isEmpty() ? path : alias;
    const TablePaths paths = TablePaths::of(path);
    for (auto& e : d->tables)
        if (e.alias == name) {
            d->close(&e);
            // Closing erases from the vector being walked, so the loop must not take another step.
            break;
        }
    // The default answer, which also remains for a refusal kind that has no branch below.
    d->openFailure = OpenFailure::Unreadable;
    // The same file may not be open twice, even under two aliases.
    if (d->isPathOpen(paths))
        return false;
    FileLock::Failure lockFailure = FileLock::Failure::None;
    FileLock lock = FileLock::acquire(paths.edb, &lockFailure);
    if (lockFailure == FileLock::Failure::NotAFile) {
        d->openFailure = OpenFailure::SideFileInTheWay;
        d->sideFileInTheWay = FileLock::lockFileOf(paths.edb);
        return false;
    }
    // A folder that takes no lock file takes no change either (a CD, a read-only share): the
    // table opens for reading.
    const bool readOnly = lockFailure == FileLock::Failure::CannotCreate;
    // The two failures handled above are a side file that is not a file and a folder that takes no
    // lock file; others are reported as the table being in use.
    if (!lock.isHeld() && !readOnly) {
        d->openFailure = OpenFailure::InUse;
        return false;
    }
    StoredTable::Refusal refusal;
    auto table = StoredTable::open(paths, key, std::move(lock), &refusal, readOnly);
    if (!table) {
        using Kind = StoredTable::Refusal::Kind;
        if (refusal.kind == Kind::Damaged)
            d->openFailure = OpenFailure::Damaged;
        else if (refusal.kind == Kind::UnverifiedStaging)
            d->openFailure = OpenFailure::UnfinishedReplacement;
        else if (refusal.kind == Kind::SideFileInTheWay)
            d->openFailure = OpenFailure::SideFileInTheWay;
        else if (refusal.kind == Kind::ForeignCompanion)
            d->openFailure = OpenFailure::ForeignCompanion;
        else if (refusal.kind == Kind::MismatchedHalves)
            d->openFailure = OpenFailure::MismatchedHalves;
        else if (refusal.kind == Kind::NewerFormat)
            d->openFailure = OpenFailure::NewerFormat;
        else if (refusal.kind == Kind::UpgradeFailed)
            d->openFailure = OpenFailure::UpgradeFailed;
        // For mismatched halves the name kept is that of the older one; otherwise it is whatever
        // file the refusal names as in the way.
        d->sideFileInTheWay =
            refusal.kind == Kind::MismatchedHalves ? refusal.older : refusal.inTheWay;
        return false;
    }
    d->openFailure = OpenFailure::None;
    table->stamp = nextStamp();
    // Taken before the pointer is moved into the list; the move passes on ownership and leaves the
    // table at its address.
    d->current = table.get();
    d->tables.push_back(Impl::Entry{name, std::move(table)});
    return true;
}

bool RecordStore::keepForThisRunOnly() {
    return d->current && d->current->stopFlushing();
}

bool RecordStore::isReadOnly() const {
    return d->current && d->current->isReadOnly();
}

bool RecordStore::lastWriteWasReadOnly() {
    return lastWriteReadOnly();
}

QString RecordStore::readOnlyMessage() {
    return QStringLiteral("数据库所在的文件夹不能写入（只读的光盘、共享或挂载），数据库以只读方式"
                          "打开：可以查看、搜索、导出和打印，不能修改。");
}

// An unencrypted SQLite database begins with a fixed 16-byte header, so a regular file of
// sufficient size that begins otherwise is taken as encrypted. A file that cannot be opened gives
// false.
bool RecordStore::isEncrypted(const QString& path) {
    QFile file(TablePaths::of(path).edb);
    // A file shorter than a page is damaged, not encrypted: asking for a password would mislead.
    if (!tablefiles::isRegularFile(file.fileName()) || file.size() < tablefiles::minimumFileSize ||
        !file.open(QIODevice::ReadOnly))
        return false;
    // The length is given because the header's sixteenth byte is a zero, which a length measured
    // from the text would leave out.
    static const QByteArray plainHeader("SQLite format 3\0", 16);
    return file.read(16) != plainHeader;
}

// Tries to take the lock and keeps it only for this call. Other failures, such as a folder that
// takes no lock file, do not count as in use.
bool RecordStore::isInUse(const QString& path) {
    FileLock::Failure failure = FileLock::Failure::None;
    const FileLock lock = FileLock::acquire(TablePaths::of(path).edb, &failure);
    return failure == FileLock::Failure::HeldElsewhere;
}

// A cancelled dialog and an empty answer both come back as an empty string, so callers cannot tell
// them apart.
QString RecordStore::promptPassword() {
    return dialogs()
        .askPassword(QStringLiteral("数据库密码"), QStringLiteral("请输入数据库密码："))
        .value_or(QString());
}

RecordStore::OpenFailure RecordStore::lastOpenFailure() const {
    return d->openFailure;
}

QString RecordStore::lastSideFileInTheWay() const {
    return d->sideFileInTheWay;
}

// An unknown alias leaves the current table as it was. The cursor belongs to the table, so coming
// back to one finds it at the record where it was left.
bool RecordStore::selectTable(const QString& alias) {
    Impl::Entry* e = d->find(alias);
    if (!e)
        return false;
    d->current = e->table.get();
    return true;
}

void RecordStore::closeTable(const QString& alias) {
    if (Impl::Entry* e = d->find(alias))
        d->close(e);
}

// Commits each table before any is destroyed, then clears `current`, which would otherwise point
// at a destroyed table.
void RecordStore::closeAllTables() {
    for (auto& e : d->tables)
        e.table->commit();
    d->tables.clear();
    d->current = nullptr;
}

bool RecordStore::isOpen(const QString& alias) const {
    return d->find(alias) != nullptr;
}

QString RecordStore::currentAlias() const {
    for (const auto& e : d->tables)
        if (e.table.get() == d->current)
            return e.alias;
    return QString();
}

// An unknown alias gives a reader on no table. A reader only points at the table, so it must not
// be used once that table is closed.
TableReader RecordStore::table(const QString& alias) const {
    const Impl::Entry* e = d->find(alias);
    return TableReader(e ? e->table.get() : nullptr);
}

quint64 RecordStore::stamp() const {
    return d->current ? d->current->stamp : 0;
}

int RecordStore::recordCount() const {
    return d->current ? d->current->rowCount() : 0;
}

// Record numbers start at 1. With three records, goToRecord(2) puts the cursor on row 1 and
// returns true, while 0 or 4 puts it on 3, the end, and returns false.
bool RecordStore::goToRecord(int n) {
    if (!d->current)
        return false;
    const bool inside = n >= 1 && n <= d->current->rowCount();
    d->current->current = inside ? n - 1 : d->current->rowCount();
    return inside;
}

void RecordStore::goToFirst() {
    if (d->current)
        d->current->current = 0;
}

// A negative count moves back. With three records and the cursor on row 1, skipping 5 stops at 3,
// the end, and skipping -5 stops at 0.
void RecordStore::skipRecord(int count) {
    if (d->current)
        d->current->current = std::clamp(d->current->current + count, 0, d->current->rowCount());
}

bool RecordStore::atEnd() const {
    return !d->current || d->current->current >= d->current->rowCount();
}

// At the end this is one more than the record count; 0 means that no table is current.
int RecordStore::recordNumber() const {
    return d->current ? d->current->current + 1 : 0;
}

bool RecordStore::isDeleted() const {
    return currentRecord().isDeleted();
}

// The search begins at the current record itself, so to find the next match the caller must first
// skip one record. When nothing matches, the cursor stays where it was.
bool RecordStore::findRecord(const Condition& condition) {
    StoredTable* t = d->current;
    if (!t)
        return false;
    for (int row = t->current; row < t->rowCount(); ++row) {
        if (!condition || condition(RecordView(t, row))) {
            t->current = row;
            return true;
        }
    }
    return false;
}

// The row is -1 without a table and equals the row count at the end, so the view does not always
// stand for a real record.
RecordView RecordStore::currentRecord() const {
    return RecordView(d->current, d->current ? d->current->current : -1);
}

std::vector<int> RecordStore::readIntColumn(const QString& name) const {
    return TableReader(d->current).readIntColumn(name);
}

const std::vector<QString>* RecordStore::textColumn(int fieldNumber) const {
    return TableReader(d->current).textColumn(fieldNumber);
}

bool RecordStore::scanMemoTexts(
    const std::vector<int>& fieldNumbers,
    const std::function<void(int record, int field, QStringView text)>& visit) const {
    return TableReader(d->current).scanMemoTexts(fieldNumbers, visit);
}

QVariant RecordStore::readField(const QString& name) const {
    return currentRecord().value(name);
}

QVariant RecordStore::readFieldAt(int fieldNumber) const {
    return currentRecord().valueAt(fieldNumber);
}

bool RecordStore::writeField(const QString& name, const QVariant& value) {
    return writeFields({{name, value}});
}

namespace {

// The values by field position, converted to the fields' types; nothing for an unknown field.
std::optional<std::vector<StoredTable::Assignment>>
convertedValues(const StoredTable& t, const QList<std::pair<QString, QVariant>>& values) {
    std::vector<StoredTable::Assignment> converted;
    converted.reserve(static_cast<std::size_t>(values.size()));
    for (const auto& [name, value] : values) {
        const int field = t.fieldIndex(name);
        if (field < 0)
            return std::nullopt;
        converted.emplace_back(field, convertForField(value, t.fields()[field].type));
    }
    return converted;
}

} // namespace

bool RecordStore::writeFields(const QList<std::pair<QString, QVariant>>& values) {
    StoredTable* t = d->current;
    // At the end there is no record to write to; that counts as a failed write and loses an open
    // action.
    if (!t || atEnd())
        return d->refuse();
    // Names are resolved and values converted before the write begins, so an unknown field is
    // refused with nothing to undo.
    const auto converted = convertedValues(*t, values);
    if (!converted)
        return d->refuse();
    return d->write(*t, [&] { return t->update(t->current, *converted); });
}

bool RecordStore::addRecord(const QList<std::pair<QString, QVariant>>& values) {
    StoredTable* t = d->current;
    if (!t)
        return d->refuse();
    const auto converted = convertedValues(*t, values);
    if (!converted || !d->write(*t, [&] { return t->append(*converted); }))
        return d->refuse();
    // The cursor moves to the new last record only after a successful append; on failure it stays.
    t->current = t->rowCount() - 1;
    return true;
}

bool RecordStore::addBlankRecord() {
    StoredTable* t = d->current;
    if (!t)
        return d->refuse();
    if (!d->write(*t, [&] { return t->append({}); }))
        return d->refuse();
    t->current = t->rowCount() - 1;
    return true;
}

// Fields are matched by name: those missing from the source are left out of the assignments, and
// source fields unknown to the target are ignored.
bool RecordStore::appendFrom(const QString& alias, const Condition& condition) {
    StoredTable* target = d->current;
    Impl::Entry* source = d->find(alias);
    if (!target || !source)
        return d->refuse();
    const StoredTable& from = *source->table;
    std::vector<std::pair<int, int>> mapping; // target field, source field
    for (int i = 0; i < target->fields().size(); ++i) {
        const int s = from.fieldIndex(target->fields()[i].name);
        if (s >= 0)
            mapping.emplace_back(i, s);
    }
    std::vector<int> rows;
    // Rows are collected before anything is appended, so a table can be appended to itself without
    // copying its own new rows. Records marked deleted are left out.
    d->forQualifying(from, condition, true, [&](int row) { rows.push_back(row); });
    return d->write(*target, [&] {
        for (int row : rows) {
            std::vector<StoredTable::Assignment> values;
            for (const auto& [ti, si] : mapping) {
                // An empty source field gets no assignment, so the new record's field stays as
                // append() leaves it.
                if (from.isEmpty(row, si))
                    continue;
                const FieldType type = target->fields()[ti].type;
                QVariant v = from.value(row, si);
                if (from.fields()[si].type != type)
                    v = convertForField(v, type);
                values.emplace_back(ti, std::move(v));
            }
            // Returning false from the body fails the whole operation, including the rows appended
            // before this one.
            if (!target->append(values))
                return d->refuse();
        }
        return true;
    });
}

namespace {

// The table's field of every assignment, in their order; nothing when one names no field.
std::optional<std::vector<int>> fieldIndexesOf(const StoredTable& table,
                                               const QList<Assignment>& assignments) {
    // Index k here belongs to assignment k; the callers walk both lists side by side. Names are
    // looked up once instead of for each row.
    std::vector<int> indexes;
    indexes.reserve(static_cast<std::size_t>(assignments.size()));
    for (const Assignment& a : assignments) {
        const int field = table.fieldIndex(a.field);
        if (field < 0)
            return std::nullopt;
        indexes.push_back(field);
    }
    return indexes;
}

// What an assignment puts into `field` of the record `view` shows, in the field's type.
QVariant valueFor(const StoredTable& table, int field, const Assignment& assignment,
                  const RecordView& view) {
    // An assignment holds either a fixed value or an expression, which is worked out from the
    // record in `view`.
    const QVariant v = std::holds_alternative<QVariant>(assignment.value)
                           ? std::get<QVariant>(assignment.value)
                           : std::get<Expression>(assignment.value)(view);
    return convertForField(v, table.fields()[field].type);
}

} // namespace

// Records marked deleted are changed too, unlike in deleteWhere and appendFrom.
bool RecordStore::replaceWhere(const Condition& condition, const QList<Assignment>& assignments) {
    StoredTable* t = d->current;
    if (!t)
        return d->refuse();
    const std::optional<std::vector<int>> indexes = fieldIndexesOf(*t, assignments);
    if (!indexes)
        return d->refuse();
    const std::vector<int>& fieldIndexes = *indexes;
    std::vector<int> rows;
    // The rows are chosen before the first update, so changing a field that the condition tests
    // cannot alter the choice.
    d->forQualifying(*t, condition, false, [&](int row) { rows.push_back(row); });
    return d->write(*t, [&] {
        // The field list is the same for each row, so the plan is made once and reused with new
        // values.
        const StoredTable::UpdatePlan plan = t->planFor(fieldIndexes);
        std::vector<QVariant> values(fieldIndexes.size());
        for (int row : rows) {
            // Every expression sees the record as it was before this row's assignments.
            const RecordView view(t, row);
            for (std::size_t k = 0; k < fieldIndexes.size(); ++k) {
                // All values are worked out before update() runs, so fields can be swapped: with a
                // = 1 and b = 2, assigning b to a and a to b gives a = 2 and b = 1.
                values[k] =
                    valueFor(*t, fieldIndexes[k], assignments[static_cast<qsizetype>(k)], view);
            }
            if (!t->update(row, plan, values))
                return d->refuse();
        }
        return true;
    });
}

// Does the work of replaceWhere for given record numbers, but compares first and writes only the
// fields whose value differs.
bool RecordStore::replaceChanged(const std::vector<int>& recordNumbers,
                                 const QList<Assignment>& assignments) {
    StoredTable* t = d->current;
    if (!t)
        return d->refuse();
    const std::optional<std::vector<int>> indexes = fieldIndexesOf(*t, assignments);
    if (!indexes)
        return d->refuse();
    const std::vector<int>& fieldIndexes = *indexes;
    // All numbers are checked before the write begins, so one out of range changes nothing.
    for (int n : recordNumbers)
        if (n < 1 || n > t->rowCount())
            return d->refuse();
    return d->write(*t, [&] {
        for (int n : recordNumbers) {
            const int row = n - 1;
            const RecordView view(t, row);
            std::vector<StoredTable::Assignment> changed;
            for (std::size_t k = 0; k < fieldIndexes.size(); ++k) {
                QVariant converted =
                    valueFor(*t, fieldIndexes[k], assignments[static_cast<qsizetype>(k)], view);
                // The comparison uses the converted value, in the form the field would hold, so a
                // mere difference of input type does not count as a change.
                if (!t->holds(row, fieldIndexes[k], converted))
                    changed.emplace_back(fieldIndexes[k], std::move(converted));
            }
            if (!changed.empty() && !t->update(row, changed))
                return d->refuse();
        }
        return true;
    });
}

// Records are only marked here and keep their row numbers; purgeDeleted is the separate step for
// marked records. Those already marked are not marked again.
bool RecordStore::deleteWhere(const Condition& condition) {
    StoredTable* t = d->current;
    if (!t)
        return d->refuse();
    std::vector<int> rows;
    d->forQualifying(*t, condition, true, [&](int row) { rows.push_back(row); });
    return d->write(*t, [&] {
        for (int row : rows)
            if (!t->markDeleted(row))
                return d->refuse();
        return true;
    });
}

bool RecordStore::purgeDeleted() {
    StoredTable* t = d->current;
    return t ? d->write(*t, [&] { return t->purge(); }) : d->refuse();
}

bool RecordStore::clearTable() {
    StoredTable* t = d->current;
    return t ? d->write(*t, [&] { return t->clear(); }) : d->refuse();
}

// Writes a new table in sorted order under the current table's key and leaves the current table as
// it is. Records marked deleted are not copied.
bool RecordStore::sortInto(const QString& path, const QString& keyField, bool ascending,
                           const Condition& condition, const QStringList& fieldNames) {
    StoredTable* t = d->current;
    const TablePaths target = TablePaths::of(path);
    if (!t || d->isPathOpen(target))
        return false;
    const int key = t->fieldIndex(keyField);
    if (key < 0)
        return false;
    // The copy's fields follow the order of `fieldNames`; an empty list takes the table's fields
    // in their own order.
    std::vector<int> subset;
    for (const QString& name : fieldNames) {
        const int field = t->fieldIndex(name);
        if (field < 0)
            return false;
        subset.push_back(field);
    }
    if (fieldNames.isEmpty())
        for (int i = 0; i < t->fields().size(); ++i)
            subset.push_back(i);

    std::vector<int> rows;
    d->forQualifying(*t, condition, true, [&](int row) { rows.push_back(row); });
    sortRows(*t, key, ascending, rows);
    // Named so that it lives until the function returns, covering the whole copy.
    const FileLock lock = FileLock::acquire(target.edb);
    return lock.isHeld() && t->writeCopy(target, t->key(), rows, subset, false);
}

bool RecordStore::reorderBy(const QString& keyField, bool ascending) {
    StoredTable* t = d->current;
    const int key = t ? t->fieldIndex(keyField) : -1;
    if (key < 0)
        return d->refuse();
    // After sorting, rows[i] is the present row that belongs at place i: keys 3, 1, 2 in ascending
    // order give 1, 2, 0.
    std::vector<int> rows(static_cast<std::size_t>(t->rowCount()));
    std::iota(rows.begin(), rows.end(), 0);
    sortRows(*t, key, ascending, rows);
    // The list started as 0, 1, 2 and so on, so if it is still ascending the table is in order
    // already, and neither a write nor a new stamp is needed.
    if (std::is_sorted(rows.begin(), rows.end()))
        return true;
    // Handled before Impl::write, which would refuse a read-only table.
    if (t->isReadOnly()) {
        t->reorderInMemory(rows); // shown in order, the file left as it is
        t->stamp = nextStamp();
        return true;
    }
    return d->write(*t, [&] { return t->reorder(rows); });
}

// Unlike sortInto, this takes neither a selection nor an order. The target must not be open here,
// and its lock is held until the copy is done.
bool RecordStore::copyInto(const QString& path) {
    StoredTable* t = d->current;
    const TablePaths target = TablePaths::of(path);
    if (!t || d->isPathOpen(target))
        return false;
    const FileLock lock = FileLock::acquire(target.edb);
    return lock.isHeld() && t->writeFullCopy(target, t->key());
}

double RecordStore::maxOf(const NumericExpression& expression, const Condition& condition) const {
    return d->extreme(expression, condition, true);
}

double RecordStore::minOf(const NumericExpression& expression, const Condition& condition) const {
    return d->extreme(expression, condition, false);
}

double RecordStore::maxOf(const QString& field, const Condition& condition) const {
    return d->extremeOf(field, condition, true);
}

double RecordStore::minOf(const QString& field, const Condition& condition) const {
    return d->extremeOf(field, condition, false);
}

// Gives the name as the table itself holds it, or an empty string for an unknown field.
QString RecordStore::fieldName(const QString& name) const {
    if (!d->current)
        return QString();
    const int field = d->current->fieldIndex(name);
    return field < 0 ? QString() : d->current->fields()[field].name;
}

bool RecordStore::renameField(const QString& oldName, const QString& newName) {
    StoredTable* t = d->current;
    if (!t || !isValidFieldName(newName))
        return d->refuse();
    const int field = t->fieldIndex(oldName);
    const int taken = t->fieldIndex(newName);
    // The new name may lead back to the field being renamed, as when the lookup treats both
    // spellings as equal; only a different field blocks it.
    if (field < 0 || (taken >= 0 && taken != field))
        return d->refuse();
    return d->write(*t, [&] { return t->rename(field, newName); });
}

FieldList RecordStore::fields() const {
    return d->current ? d->current->fields() : FieldList();
}

bool RecordStore::setPassword(const QString& password) {
    return rekey(keyOf(password));
}

bool RecordStore::setRawKey(const QByteArray& rawKey) {
    const QByteArray key = cipherkey::engineKeyOfRaw(rawKey);
    return !key.isEmpty() && rekey(key);
}

QString RecordStore::tableInfo(const QString& key) const {
    return TableReader(d->current).info(key);
}

bool RecordStore::writeTableInfo(const QString& key, const QString& value) {
    StoredTable* t = d->current;
    if (!t)
        return d->refuse();
    return d->write(*t, [&] { return t->setInfo(key, value); });
}

bool RecordStore::rekey(const QByteArray& key) {
    StoredTable* t = d->current;
    if (!t)
        return false;
    // Pending writes go into the file first, so that the copy made below starts from a committed
    // state.
    if (!t->commit())
        return false;
    if (key == t->key())
        return true;
    // Re-written under the new key beside the old pair, then swapped in whole: a crash leaves
    // one complete pair under one key.
    const TablePaths paths = t->paths();
    // The target is the table's own pair of files, so on success the files are under the new key
    // while `t` still stands for the old ones.
    if (!t->writeFullCopy(paths, key))
        return false;
    Impl::Entry* entry = nullptr;
    for (auto& e : d->tables)
        if (e.table.get() == t)
            entry = &e;
    // Reopening builds a new StoredTable with its own cursor, so the position is carried over by
    // hand and limited to the new row count.
    const int position = t->current;
    auto reopened = StoredTable::open(paths, key, FileLock::acquire(paths.edb));
    if (!reopened) {
        // The files behind the old table have been replaced, so it is closed instead of staying
        // current.
        d->close(entry);
        return false;
    }
    reopened->current = std::min(position, reopened->rowCount());
    reopened->stamp = nextStamp();
    // `current` is redirected first, because the assignment below destroys the old table. The
    // entry keeps its alias, so callers find the table under the same name.
    d->current = reopened.get();
    entry->table = std::move(reopened);
    return true;
}

QString RecordStore::tableFileName() const {
    return d->current ? d->current->paths().edb : QString();
}
