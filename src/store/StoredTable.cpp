// SPDX-License-Identifier: GPL-3.0-or-later
#include "store/StoredTable.h"

#include "store/ColumnValues.h"
#include "store/FieldValue.h"

#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <bit>
#include <cmath>
#include <limits>
#include <numeric>

using columnvalues::clampInt;
using columnvalues::foldName;
using columnvalues::get;
using columnvalues::put;

namespace {

// Slides the kept values down over the dropped ones in a single pass, so their order is preserved.
// A column may hold fewer values than there are rows, so the loop runs over the column's own size;
// drop must be at least that long. With values a, b, c, d and drop 0, 1, 0, 1, c moves to index 1
// and the vector shrinks to a, c.
template <typename T> void compact(std::vector<T>& values, const std::vector<char>& drop) {
    std::size_t out = 0;
    for (std::size_t i = 0; i < values.size(); ++i) {
        if (!drop[i]) {
            // Until the first dropped row, source and target are the same element, and moving a
            // value onto itself could lose it.
            if (out != i)
                values[out] = std::move(values[i]);
            ++out;
        }
    }
    values.resize(out);
}

// The cycles of a permutation of the rows (`order[k]` is the old row that comes to k), fixed
// points left out: each cycle's positions one after the other, and where each cycle starts.
struct Cycles {
    std::vector<int> positions;
    // Holds one entry more than there are cycles: the last one is the end of positions, so cycle c
    // spans starts[c] up to, but not including, starts[c + 1].
    std::vector<std::size_t> starts;
    // Counts fixed points too, so that permute can tell how long a full column is.
    std::size_t rows = 0;
};

// Follows order from each position not yet seen until the walk comes back to its start. For order
// 2, 0, 1, 3 the walk goes 0, 2, 1 and row 3 stays put, giving positions 0, 2, 1 and starts 0, 3.
// The input must be a true permutation of 0 to n - 1, as its entries are used as indexes
// unchecked.
Cycles cyclesOf(const std::vector<int>& order) {
    Cycles cycles;
    cycles.rows = order.size();
    std::vector<char> seen(order.size(), 0);
    for (std::size_t k = 0; k < order.size(); ++k) {
        if (seen[k] || order[k] == static_cast<int>(k))
            continue;
        cycles.starts.push_back(cycles.positions.size());
        for (std::size_t j = k; !seen[j]; j = static_cast<std::size_t>(order[j])) {
            seen[j] = 1;
            cycles.positions.push_back(static_cast<int>(j));
        }
    }
    // The closing end mark is added even when nothing moves; the identity order gives starts with
    // the single entry 0, and permute's loop then runs zero times.
    cycles.starts.push_back(cycles.positions.size());
    return cycles;
}

// Applies the permutation in place, cycle by cycle: every value is moved once, and no second
// copy of a column is made (at 1,000,000 rows, fresh columns cost more in page faults than the
// moves themselves).
template <typename T> void permute(std::vector<T>& values, const Cycles& cycles) {
    // An empty column means that all its rows read as default, which no reordering changes, so it
    // stays unallocated.
    if (values.empty())
        return;
    if (values.size() < cycles.rows)
        values.resize(cycles.rows); // a shorter column reads as default beyond its end
    // Within a cycle, each position takes the value of the next one, and the last takes the value
    // held from the first. With values a, b, c, d and the cycle 0, 2, 1, a is held, c goes to 0, b
    // goes to 2 and a goes to 1, which gives c, a, b, d.
    for (std::size_t c = 0; c + 1 < cycles.starts.size(); ++c) {
        const auto* first = cycles.positions.data() + cycles.starts[c];
        const auto* last = cycles.positions.data() + cycles.starts[c + 1] - 1;
        T held = std::move(values[static_cast<std::size_t>(*first)]);
        for (const int* p = first; p != last; ++p)
            values[static_cast<std::size_t>(*p)] =
                std::move(values[static_cast<std::size_t>(p[1])]);
        values[static_cast<std::size_t>(*last)] = std::move(held);
    }
}

} // namespace

// The one list of vectors indexed by row, shared by load, purge, clear and permuteRows. A new
// per-row vector has to be added here, or its entries would stay behind when rows are removed or
// reordered. The column vectors may be shorter than the row count; the five others hold one entry
// for each row.
template <typename F> void StoredTable::forEachRowVector(F&& f) {
    for (Column& c : columns_) {
        f(c.ints);
        f(c.reals);
        f(c.texts);
    }
    f(seqs_);
    f(ords_);
    f(deleted_);
    f(longMask_);
    f(stored_);
}

// Rebuilds the rows in memory from the file: fixed fields are read in full, while of the long ones
// only the mask of stored values is kept. It also serves to bring memory back in line after an
// undo. On false the vectors may be partly filled, so the caller must not go on using the table as
// if it were loaded.
bool StoredTable::load() {
    forEachRowVector([](auto& values) { values.clear(); });
    std::vector<int> fixedFields;
    QString columns;
    for (int i = 0; i < static_cast<int>(columns_.size()); ++i) {
        if (columns_[static_cast<std::size_t>(i)].longSlot < 0) {
            fixedFields.push_back(i);
            columns += QStringLiteral(", ") + tablefiles::columnName(i + 1);
        }
    }
    // Older layouts have no pref column; selecting a literal NULL in its place keeps the column
    // numbers the same for both layouts.
    const bool relative = version_ >= 2;
    SqlStatement q(conn_.handle(),
                   QStringLiteral("SELECT seq, ord, del, lmask, %1%2 FROM records")
                       .arg(relative ? QStringLiteral("pref") : QStringLiteral("NULL"), columns));
    if (!q.isValid())
        return false;
    // The columns get their room at once, from the highest row id (rows are rarely fewer) and
    // an eighth more for the rows added later: grown row by row, every text column would be
    // moved about twice and its pages faulted in anew. A file small for its ids cannot make
    // the room larger than its size allows.
    std::size_t expected = 0;
    {
        SqlStatement highest(conn_.handle(), QStringLiteral("SELECT max(seq) FROM records"));
        if (highest.step() != SQLITE_ROW)
            return false;
        if (highest.columnInt(0) >= 0) {
            // Ids start at 0 at the lowest, hence the + 1. With a highest id of 999 and a file of
            // 8192 bytes, the room is min(1000, 512) = 512 rows, plus 64 for later ones: 576. An
            // empty table gives NULL for max(seq), which reads as 0 and leads to room for one row
            // at most.
            const qint64 rows =
                std::min<qint64>(highest.columnInt(0) + 1, QFileInfo(paths_.edb).size() / 16);
            expected = static_cast<std::size_t>(rows + rows / 8);
        }
    }
    seqs_.reserve(expected);
    longMask_.reserve(expected);
    ords_.reserve(expected);
    deleted_.reserve(expected);
    std::vector<qint64> refs;
    refs.reserve(expected);
    // Reserves a column's room when its first non-default value arrives, so a column that holds
    // nothing but defaults does not take up memory for every row.
    const auto place = [&](auto& values, int row, auto value) {
        if (values.capacity() < expected && value != decltype(value)())
            values.reserve(expected);
        put(values, row, std::move(value));
    };
    int rc;
    int row = 0;
    // The columns before the fields are seq, ord, del, lmask and pref, numbered 0 to 4; a change
    // to the SELECT above must keep this in step.
    constexpr int firstField = 5;
    while ((rc = q.step()) == SQLITE_ROW) {
        seqs_.push_back(q.columnInt(0));
        ords_.push_back(q.columnDouble(1));
        deleted_.push_back(q.columnInt(2) != 0 ? 1 : 0);
        longMask_.push_back(static_cast<quint64>(q.columnInt(3)));
        refs.push_back(q.columnType(4) == SQLITE_NULL ? 0 : q.columnInt(4));
        for (std::size_t k = 0; k < fixedFields.size(); ++k) {
            const int col = static_cast<int>(k) + firstField;
            // NULL stands for the default value. Nothing is put, and a later value in this column
            // is still placed by its row number.
            if (q.columnType(col) == SQLITE_NULL)
                continue;
            Column& c = columns_[static_cast<std::size_t>(fixedFields[k])];
            switch (c.type) {
            case FieldType::Integer:
                place(c.ints, row, clampInt(q.columnInt(col)));
                break;
            case FieldType::Logical:
                place(c.ints, row, q.columnInt(col) != 0 ? 1 : 0);
                break;
            case FieldType::Double:
            case FieldType::DateTime:
                place(c.reals, row, q.columnDouble(col));
                break;
            default:
                place(c.texts, row, q.columnText(col));
                break;
            }
        }
        ++row;
    }
    if (rc != SQLITE_DONE)
        return false;
    // Taken from the rows themselves; an empty table gives 0, so the first appended row gets seq
    // 1.
    maxSeq_ = seqs_.empty() ? 0 : *std::max_element(seqs_.begin(), seqs_.end());
    // Rows come in rowid order; the physical order is the order column.
    std::vector<int> order(seqs_.size());
    std::iota(order.begin(), order.end(), 0);
    // Stable, so rows with equal ord keep their rowid order and the result is the same at each
    // load.
    std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
        return ords_[static_cast<std::size_t>(a)] < ords_[static_cast<std::size_t>(b)];
    });
    // A sorted permutation is the identity, so a file whose rows already lie in physical order
    // skips the moves.
    if (!std::is_sorted(order.begin(), order.end())) {
        permuteRows(order);
        // refs is a local list that forEachRowVector does not reach, so it has to be permuted
        // separately to stay aligned with the rows.
        permute(refs, cyclesOf(order));
    }
    stored_.assign(seqs_.size(), PositionForm());
    // A value equal to the row count is allowed and means a place past the last row.
    current = std::min(current, rowCount());
    // Decoding comes last because the stored positions are relative to the physical order, which
    // is settled only after the sort above.
    return !relative || decodePositions(refs);
}

int StoredTable::fieldIndex(const QString& name) const {
    // Conditions ask for the same few names row after row, as the same string constants: a
    // string whose characters are those of a remembered one (held here, so neither freed nor
    // changed in place) is that name.
    for (const NameHit& hit : nameHits_)
        if (hit.name.constData() == name.constData() && hit.name.size() == name.size())
            return hit.index;
    auto it = exactIndex_.constFind(name);
    // An exact match wins over one by folded name; a name found in neither gives -1, and that
    // answer is remembered as well.
    const int index = it != exactIndex_.constEnd() ? *it : foldedIndex_.value(foldName(name), -1);
    nameHits_[nextNameHit_] = {name, index};
    // The slots are refilled in turn, so a new name replaces the one that was entered longest ago.
    nextNameHit_ = (nextNameHit_ + 1) % nameHits_.size();
    return index;
}

// Other types go through number(), so a text is converted to a double first and from there to an
// integer.
qint64 StoredTable::integer(int row, int field) const {
    const Column& c = columns_[static_cast<std::size_t>(field)];
    if (c.type == FieldType::Integer || c.type == FieldType::Logical)
        return get(c.ints, row);
    return convertForField(QVariant(number(row, field)), FieldType::Integer).toInt();
}

// Fixed fields come from memory, but a Memo or Bytes value is queried from the .edt at each call.
// To read several long fields of one row, readLongValues needs one query per table instead of one
// per field.
QVariant StoredTable::value(int row, int field) const {
    const Column& c = columns_[static_cast<std::size_t>(field)];
    switch (c.type) {
    case FieldType::Integer:
        return QVariant(get(c.ints, row));
    case FieldType::Logical:
        return QVariant(get(c.ints, row) != 0);
    case FieldType::Double:
        return QVariant(get(c.reals, row));
    case FieldType::DateTime:
        return QVariant::fromValue(OleDate(get(c.reals, row)));
    case FieldType::Text:
        return QVariant(get(c.texts, row));
    case FieldType::Memo:
    case FieldType::Bytes:
        break;
    }
    // The mask answers for absent values without touching the file. longSlot must stay below 64,
    // as each long field takes one bit of a quint64.
    if (!(longMask_[static_cast<std::size_t>(row)] & (quint64(1) << c.longSlot)))
        return defaultFieldValue(c.type);
    // The cast is needed because cached() may add a statement to the connection; the table's own
    // rows are not changed by it.
    SqlStatement& q = const_cast<SqlConnection&>(conn_).cached(
        QStringLiteral("SELECT %1 FROM edt.%2 WHERE seq = ?1")
            .arg(tablefiles::columnName(field + 1), longTable(c.type)));
    q.bindInt(1, seqs_[static_cast<std::size_t>(row)]);
    QVariant result = defaultFieldValue(c.type);
    const int rc = q.step();
    if (rc == SQLITE_ROW)
        result = c.type == FieldType::Memo ? QVariant(q.columnText(0)) : QVariant(q.columnBlob(0));
    else
        readFailed_ = true; // the mask says a value is stored: its row must be there
    // A statement left on a row keeps its read open in SQLite, so it is reset as soon as the value
    // has been taken out.
    q.reset();
    return result;
}

QString StoredTable::text(int row, int field) const {
    const Column& c = columns_[static_cast<std::size_t>(field)];
    if (c.type == FieldType::Text)
        return get(c.texts, row);
    return fieldValueText(value(row, field));
}

double StoredTable::number(int row, int field) const {
    const Column& c = columns_[static_cast<std::size_t>(field)];
    switch (c.type) {
    case FieldType::Integer:
    case FieldType::Logical:
        return get(c.ints, row);
    case FieldType::Double:
    case FieldType::DateTime:
        return get(c.reals, row);
    default:
        return convertForField(value(row, field), FieldType::Double).toDouble();
    }
}

// Zero, false and empty text count as empty. For long fields the mask bit decides, so no query is
// made.
bool StoredTable::isEmpty(int row, int field) const {
    const Column& c = columns_[static_cast<std::size_t>(field)];
    switch (c.type) {
    case FieldType::Integer:
    case FieldType::Logical:
        return get(c.ints, row) == 0;
    case FieldType::Double:
    case FieldType::DateTime:
        return get(c.reals, row) == 0.0;
    case FieldType::Text:
        return get(c.texts, row).isEmpty();
    default:
        return !(longMask_[static_cast<std::size_t>(row)] & (quint64(1) << c.longSlot));
    }
}

// Tells whether writing v would change nothing. Numbers are compared exactly, without a tolerance.
bool StoredTable::holds(int row, int field, const QVariant& v) const {
    const Column& c = columns_[static_cast<std::size_t>(field)];
    switch (c.type) {
    case FieldType::Integer:
        return get(c.ints, row) == v.toInt();
    case FieldType::Logical:
        return (get(c.ints, row) != 0) == v.toBool();
    case FieldType::Double:
        return get(c.reals, row) == v.toDouble();
    case FieldType::DateTime:
        return get(c.reals, row) == v.value<OleDate>().days();
    case FieldType::Text:
        return get(c.texts, row) == v.toString();
    case FieldType::Memo:
    case FieldType::Bytes:
        break;
    }
    const bool empty =
        c.type == FieldType::Memo ? v.toString().isEmpty() : v.toByteArray().isEmpty();
    const bool stored =
        (longMask_[static_cast<std::size_t>(row)] & (quint64(1) << c.longSlot)) != 0;
    // Settles the cases that need no read: both empty is a match, just one of them empty is a
    // difference. Only when both sides have content is the stored value fetched.
    if (empty || !stored)
        return empty && !stored;
    // A read that fails here is reported as a difference, so that update does not skip the write
    // on the strength of a value it never saw. The earlier state is kept apart because readFailed_
    // stays set once it has been raised.
    const bool failedBefore = readFailed_;
    const QVariant now = value(row, field);
    if (readFailed_ && !failedBefore)
        return false;
    return c.type == FieldType::Memo ? now.toString() == v.toString()
                                     : now.toByteArray() == v.toByteArray();
}

// Brings memory in line with a value already written to the database. For long fields no content
// is kept, just the bit: in slot 3, a non-empty value sets bit 8 of the mask and an empty one
// clears it.
void StoredTable::setMemory(int row, int field, const QVariant& v) {
    Column& c = columns_[static_cast<std::size_t>(field)];
    switch (c.type) {
    case FieldType::Integer:
        put(c.ints, row, v.toInt());
        break;
    case FieldType::Logical:
        put(c.ints, row, v.toBool() ? 1 : 0);
        break;
    case FieldType::Double:
        put(c.reals, row, v.toDouble());
        break;
    case FieldType::DateTime:
        put(c.reals, row, v.value<OleDate>().days());
        break;
    case FieldType::Text:
        put(c.texts, row, v.toString());
        break;
    case FieldType::Memo:
    case FieldType::Bytes: {
        const bool empty =
            c.type == FieldType::Memo ? v.toString().isEmpty() : v.toByteArray().isEmpty();
        quint64& mask = longMask_[static_cast<std::size_t>(row)];
        const quint64 bit = quint64(1) << c.longSlot;
        mask = empty ? (mask & ~bit) : (mask | bit);
        break;
    }
    }
}

// Empty texts and byte arrays are stored as NULL, which load skips and reads back as the default.
// Zero and false are bound as real numbers.
void StoredTable::bindConverted(SqlStatement& stmt, int index, const QVariant& v, FieldType type) {
    switch (type) {
    case FieldType::Integer:
        stmt.bindInt(index, v.toInt());
        break;
    case FieldType::Logical:
        stmt.bindInt(index, v.toBool() ? 1 : 0);
        break;
    case FieldType::Double:
        stmt.bindDouble(index, v.toDouble());
        break;
    case FieldType::DateTime:
        stmt.bindDouble(index, v.value<OleDate>().days());
        break;
    case FieldType::Text:
    case FieldType::Memo: {
        const QString s = v.toString();
        if (s.isEmpty())
            stmt.bindNull(index);
        else
            stmt.bindText(index, s);
        break;
    }
    case FieldType::Bytes: {
        const QByteArray b = v.toByteArray();
        if (b.isEmpty())
            stmt.bindNull(index);
        else
            stmt.bindBlob(index, b);
        break;
    }
    }
}

// A row past the end of a short column, or an empty text, leaves its parameter unbound, which
// SQLite stores as NULL. This relies on the bindings of the preceding row having been cleared.
void StoredTable::bindFixed(SqlStatement& stmt, int index, int row, int field) const {
    const Column& c = columns_[static_cast<std::size_t>(field)];
    switch (c.type) {
    case FieldType::Integer:
    case FieldType::Logical:
        if (static_cast<std::size_t>(row) < c.ints.size())
            stmt.bindInt(index, c.ints[static_cast<std::size_t>(row)]);
        break;
    case FieldType::Double:
    case FieldType::DateTime:
        if (static_cast<std::size_t>(row) < c.reals.size())
            stmt.bindDouble(index, c.reals[static_cast<std::size_t>(row)]);
        break;
    default:
        if (static_cast<std::size_t>(row) < c.texts.size() &&
            !c.texts[static_cast<std::size_t>(row)].isEmpty())
            stmt.bindText(index, c.texts[static_cast<std::size_t>(row)]);
        break;
    }
}

// In the relative layout these two fields depend on where other rows lie, so their columns are
// written by flushPositions at commit. planFor and update both ask here and must get the same
// answer, or the parameters would no longer match the SQL.
bool StoredTable::isDeferred(int field) const {
    return version_ >= 2 && (field == positionField_ || field == parentField_);
}

// Prepares the statements that update a given list of fields: one for records, and a pair for each
// long table concerned. An Integer and a Memo give an UPDATE of records that sets the Integer's
// column and lmask, plus an insert and an update on memos. The plan points into the connection's
// statement cache, so it must not be used once the connection is closed.
StoredTable::UpdatePlan StoredTable::planFor(const std::vector<int>& fields) {
    UpdatePlan plan;
    plan.fields = fields;
    QString fixedSet, memoSet, blobSet;
    for (int field : fields) {
        const QString column = tablefiles::columnName(field + 1) + QStringLiteral(" = ?, ");
        const FieldType type = columns_[static_cast<std::size_t>(field)].type;
        if (type == FieldType::Memo)
            memoSet += column;
        else if (type == FieldType::Bytes)
            blobSet += column;
        else if (!isDeferred(field)) // written at commit, relative to the order
            fixedSet += column;
    }
    plan.hasLong = !memoSet.isEmpty() || !blobSet.isEmpty();
    // The mask lives in records, so a change to a long field always involves that table too. lmask
    // is added after the fields, and update binds it in that place.
    if (plan.hasLong)
        fixedSet += QStringLiteral("lmask = ?, ");
    // Stays empty when the list holds nothing but deferred fields; there is then no statement to
    // run, and update just changes memory. The chop removes the trailing comma and space.
    if (!fixedSet.isEmpty()) {
        fixedSet.chop(2);
        plan.fixed =
            &conn_.cached(QStringLiteral("UPDATE main.records SET %1 WHERE seq = ?").arg(fixedSet));
    }
    // A row has an entry in a long table only if it has held a value there. The insert makes sure
    // of the entry and leaves an existing one alone, so that the UPDATE after it has a row to hit.
    auto longPart = [&](QString set, const QString& table, SqlStatement*& ensure,
                        SqlStatement*& update) {
        if (set.isEmpty())
            return;
        set.chop(2);
        ensure =
            &conn_.cached(QStringLiteral("INSERT OR IGNORE INTO edt.%1(seq) VALUES(?)").arg(table));
        update =
            &conn_.cached(QStringLiteral("UPDATE edt.%1 SET %2 WHERE seq = ?").arg(table, set));
    };
    longPart(memoSet, QStringLiteral("memos"), plan.ensureMemo, plan.memos);
    longPart(blobSet, QStringLiteral("blobs"), plan.ensureBlob, plan.blobs);
    return plan;
}

// Plans are kept by the exact field list, order included: fields 1, 2 and fields 2, 1 get separate
// plans, because parameters are bound in list order.
bool StoredTable::update(int row, const std::vector<Assignment>& assignments) {
    std::vector<int> fields;
    std::vector<QVariant> values;
    for (const auto& [field, v] : assignments) {
        fields.push_back(field);
        values.push_back(v);
    }
    auto plan = plans_.find(fields);
    if (plan == plans_.end())
        plan = plans_.emplace(fields, planFor(fields)).first;
    return update(row, plan->second, values);
}

// Writes first to records, then to the long tables, and changes memory last. When a statement
// fails, memory still shows the old values while the transaction may already hold part of the new
// ones, so the caller has to undo it with a savepoint or rollback. values[k] belongs to
// plan.fields[k].
bool StoredTable::update(int row, const UpdatePlan& plan, const std::vector<QVariant>& values) {
    if (version_ < 2)
        return false; // an older layout is only read (a writable one is upgraded at open)
    // Works on a copy of the mask, since holds() below still needs the old one in longMask_ to
    // know what is stored.
    quint64 mask = longMask_[static_cast<std::size_t>(row)];
    for (std::size_t k = 0; k < plan.fields.size(); ++k) {
        const Column& c = columns_[static_cast<std::size_t>(plan.fields[k])];
        if (c.longSlot < 0)
            continue;
        const bool empty = c.type == FieldType::Memo ? values[k].toString().isEmpty()
                                                     : values[k].toByteArray().isEmpty();
        const quint64 bit = quint64(1) << c.longSlot;
        mask = empty ? (mask & ~bit) : (mask | bit);
    }
    const qint64 seq = seqs_[static_cast<std::size_t>(row)];
    // Binds those values whose field belongs to the statement and returns the next free parameter.
    // For an Integer, a Memo and a Text, the records part binds the Integer at 1 and the Text at 2
    // and returns 3; lmask then goes to 3 and seq to 4.
    auto bindPart = [&](SqlStatement& stmt, auto belongs) {
        int index = 1;
        for (std::size_t k = 0; k < plan.fields.size(); ++k) {
            const int field = plan.fields[k];
            const Column& c = columns_[static_cast<std::size_t>(field)];
            if (belongs(field, c.type))
                bindConverted(stmt, index++, values[k], c.type);
        }
        return index;
    };
    if (plan.fixed) {
        SqlStatement& fixed = *plan.fixed;
        // The plan holds the statements directly and so bypasses the reset in cached(); without
        // one here, values bound for the row before could remain.
        fixed.reset();
        int index = bindPart(fixed, [&](int field, FieldType type) {
            return !isLongType(type) && !isDeferred(field);
        });
        if (plan.hasLong)
            fixed.bindInt(index++, static_cast<qint64>(mask));
        fixed.bindInt(index, seq);
        if (fixed.step() != SQLITE_DONE)
            return false;
    }
    auto writeLong = [&](SqlStatement* ensure, SqlStatement* update, FieldType type) {
        if (!update)
            return true;
        // Set before the first statement runs, so that commit raises the generation whenever a
        // write to the .edt has been tried.
        edtWritten_ = true;
        ensure->reset();
        ensure->bindInt(1, seq);
        if (ensure->step() != SQLITE_DONE)
            return false;
        update->reset();
        update->bindInt(bindPart(*update, [type](int, FieldType t) { return t == type; }), seq);
        return update->step() == SQLITE_DONE;
    };
    // A row is rewritten whole, so a part is written again only when one of its values changed.
    bool memoChanged = false, blobChanged = false;
    for (std::size_t k = 0; k < plan.fields.size(); ++k) {
        const Column& c = columns_[static_cast<std::size_t>(plan.fields[k])];
        if (c.longSlot < 0 || (c.type == FieldType::Memo ? memoChanged : blobChanged) ||
            holds(row, plan.fields[k], values[k]))
            continue;
        (c.type == FieldType::Memo ? memoChanged : blobChanged) = true;
    }
    if ((memoChanged && !writeLong(plan.ensureMemo, plan.memos, FieldType::Memo)) ||
        (blobChanged && !writeLong(plan.ensureBlob, plan.blobs, FieldType::Bytes)))
        return false;
    // Must follow the checks with holds(): setMemory changes the mask bits they compare against.
    for (std::size_t k = 0; k < plan.fields.size(); ++k)
        setMemory(row, plan.fields[k], values[k]);
    return true;
}

// Inserts a bare row with its id and order, then fills it through update, so both ways of writing
// share the same rules. The column vectors are not extended, because a short column reads as
// default for the new row.
bool StoredTable::append(const std::vector<Assignment>& assignments) {
    const qint64 seq = maxSeq_ + 1;
    // The next whole number above the last row's order: after 7.5 comes 8, and an empty table
    // starts at 1.
    const double ord = ords_.empty() ? 1.0 : std::floor(ords_.back()) + 1.0;
    SqlStatement& insert =
        conn_.cached(QStringLiteral("INSERT INTO main.records(seq, ord) VALUES(?, ?)"));
    insert.bindInt(1, seq);
    insert.bindDouble(2, ord);
    if (insert.step() != SQLITE_DONE)
        return false;
    seqs_.push_back(seq);
    ords_.push_back(ord);
    deleted_.push_back(0);
    longMask_.push_back(0);
    stored_.push_back(PositionForm());
    // update changes column memory only once it has succeeded, so on failure the five per-row
    // entries are all that must be taken back in memory. The inserted row itself remains in the
    // open transaction until that is undone.
    if (!assignments.empty() && !update(rowCount() - 1, assignments)) {
        seqs_.pop_back();
        ords_.pop_back();
        deleted_.pop_back();
        longMask_.pop_back();
        stored_.pop_back();
        return false;
    }
    // Raised only on success. purge and clear leave it as it is, so the ids of removed rows are
    // not given out again before the next load.
    maxSeq_ = seq;
    return true;
}

// The row keeps its place in memory and in the file, so row numbers stay valid; purge is what
// removes it.
bool StoredTable::markDeleted(int row) {
    SqlStatement& q = conn_.cached(QStringLiteral("UPDATE main.records SET del = 1 WHERE seq = ?"));
    q.bindInt(1, seqs_[static_cast<std::size_t>(row)]);
    if (q.step() != SQLITE_DONE)
        return false;
    deleted_[static_cast<std::size_t>(row)] = 1;
    return true;
}

// Deletes the marked rows from the files first and closes the gaps in memory only after all
// deletions have worked, so a failure leaves the row numbers unchanged.
bool StoredTable::purge() {
    SqlStatement& dropFixed =
        conn_.cached(QStringLiteral("DELETE FROM main.records WHERE seq = ?"));
    const quint64 memoBits = slotBits(FieldType::Memo), blobBits = slotBits(FieldType::Bytes);
    int removedBeforeCurrent = 0;
    for (int row = 0; row < rowCount(); ++row) {
        if (!deleted_[static_cast<std::size_t>(row)])
            continue;
        const qint64 seq = seqs_[static_cast<std::size_t>(row)];
        const quint64 mask = longMask_[static_cast<std::size_t>(row)];
        std::vector<SqlStatement*> drops = {&dropFixed};
        // The .edt is written only where the row has long values: a save that leaves it alone
        // commits one file.
        if (mask & memoBits)
            drops.push_back(&conn_.cached(QStringLiteral("DELETE FROM edt.memos WHERE seq = ?")));
        if (mask & blobBits)
            drops.push_back(&conn_.cached(QStringLiteral("DELETE FROM edt.blobs WHERE seq = ?")));
        edtWritten_ = edtWritten_ || drops.size() > 1;
        for (SqlStatement* q : drops) {
            // The same statements serve many rows of this loop, so each use starts with a reset.
            q->reset();
            q->bindInt(1, seq);
            if (q->step() != SQLITE_DONE)
                return false;
        }
        // Each removed row ahead of the current one shifts it down by one: with current at 5 and
        // rows 1 and 3 removed, it becomes 3. If the current row itself goes, the number then
        // points at the next row kept, or past the end.
        if (row < current)
            ++removedBeforeCurrent;
    }
    // A copy, because deleted_ is itself among the vectors compacted, and the others after it
    // would otherwise be checked against a list already shortened.
    const std::vector<char> drop = deleted_;
    forEachRowVector([&](auto& values) { compact(values, drop); });
    current = std::min(current - removedBeforeCurrent, rowCount());
    return true;
}

bool StoredTable::clear() {
    // As in purge, the .edt is left untouched when no row has a long value, so that commit
    // concerns one file.
    const bool anyLong =
        std::any_of(longMask_.begin(), longMask_.end(), [](quint64 m) { return m != 0; });
    if (!conn_.exec("DELETE FROM main.records") ||
        (anyLong && (!conn_.exec("DELETE FROM edt.memos") || !conn_.exec("DELETE FROM edt.blobs"))))
        return false;
    edtWritten_ = edtWritten_ || anyLong;
    forEachRowVector([](auto& values) { values.clear(); });
    current = 0;
    return true;
}

// Gives the mask bits of all fields of one long type: Memo fields in slots 0 and 2 give 1 + 4 = 5.
quint64 StoredTable::slotBits(FieldType type) const {
    quint64 bits = 0;
    for (const Column& c : columns_)
        if (c.type == type && c.longSlot >= 0)
            bits |= quint64(1) << c.longSlot;
    return bits;
}

// The older layout keeps both long types in a single table, so the type matters only from version
// 2 on.
QString StoredTable::longTable(FieldType type) const {
    if (version_ < 2)
        return QStringLiteral("longs");
    return type == FieldType::Memo ? QStringLiteral("memos") : QStringLiteral("blobs");
}

// Columns in the SQL are named by field position, so prepared statements and plans stay usable
// under the new name.
bool StoredTable::rename(int field, const QString& name) {
    SqlStatement& q = conn_.cached(QStringLiteral("UPDATE main.fields SET name = ? WHERE pos = ?"));
    q.bindText(1, name);
    q.bindInt(2, field + 1);
    if (q.step() != SQLITE_DONE)
        return false;
    // The old keys are removed while fields_ still has the old name, and before the new ones go
    // in: if the two names differ only by folding, a later removal would delete the new entry.
    exactIndex_.remove(fields_[field].name);
    foldedIndex_.remove(foldName(fields_[field].name));
    fields_[field].name = name;
    exactIndex_.insert(name, field);
    foldedIndex_.insert(foldName(name), field);
    return true;
}

// order[k] is the old row that comes to k. This reorders memory alone: ords_ travels with the
// rows, so the order column in the file is not changed by it.
void StoredTable::permuteRows(const std::vector<int>& order) {
    const Cycles cycles = cyclesOf(order);
    forEachRowVector([&](auto& values) { permute(values, cycles); });
    // Keeps current on the same record. With order 2, 0, 1 and current at 2, the record is found
    // at 0. A value past the last row is not in the list and stays as it is.
    const auto it = std::find(order.begin(), order.end(), current);
    if (it != order.end())
        current = static_cast<int>(it - order.begin());
}

// Refused during a transaction, since SQLite does not allow the setting to change inside one. With
// it off, a power loss can damage the files, so it suits only files that can be made again.
bool StoredTable::stopFlushing() {
    return !inTransaction_ && conn_.exec("PRAGMA main.synchronous=OFF") &&
           conn_.exec("PRAGMA edt.synchronous=OFF");
}

bool StoredTable::beginWrite() {
    if (readFailed_ || readOnly_ || version_ < 2)
        return false;
    // A second call joins the transaction already open; there is no nesting count, so the first
    // commit or rollback ends it for all callers.
    if (inTransaction_)
        return true;
    // The .edb is locked for writing at once (a busy file fails here, before anything changed in
    // memory); the .edt joins only when a statement writes to it, so a change to the .edb alone
    // commits one file.
    edtWritten_ = false;
    if (!conn_.exec("BEGIN"))
        return false;
    // A plain BEGIN takes no lock yet. An UPDATE that matches no row changes nothing but still
    // starts a write on main, whereas BEGIN IMMEDIATE would lock the attached .edt as well.
    inTransaction_ = conn_.exec("UPDATE main.info SET value = value WHERE 0");
    // Without this the connection would stay inside a transaction and the next BEGIN would fail.
    if (!inTransaction_)
        conn_.exec("ROLLBACK");
    return inTransaction_;
}

bool StoredTable::savepoint() {
    return conn_.exec("SAVEPOINT step");
}

// Returns true only if the changes were kept; false covers both a requested undo and a failed
// release.
bool StoredTable::releaseSavepoint(bool keep) {
    if (keep && conn_.exec("RELEASE step"))
        return true;
    // ROLLBACK TO undoes the changes but leaves the savepoint open, so it has to be released as
    // well.
    const bool undone = conn_.exec("ROLLBACK TO step") && conn_.exec("RELEASE step");
    reloadAfterUndo(undone);
    return false;
}

void StoredTable::reloadAfterUndo(bool undone) {
    // Rows in memory that may differ from the file are never written back: the table takes no
    // more writes until it is opened again.
    // A failed statement may have ended the whole transaction already: then the file is at
    // its last commit, as a rollback would have left it.
    undone = undone || sqlite3_get_autocommit(conn_.handle()) != 0;
    // The reload is tried even if the undo failed, so that reads show what the file holds;
    // readFailed_ then makes beginWrite refuse.
    if (!load() || !undone)
        readFailed_ = true;
}

void StoredTable::rollback() {
    if (!inTransaction_)
        return;
    inTransaction_ = false;
    edtWritten_ = false;
    reloadAfterUndo(conn_.exec("ROLLBACK"));
}

// Ends the transaction in a fixed order: deferred positions, then the generation counters, then
// COMMIT. The first failure skips the rest and leads to a rollback and a reload. With no
// transaction open there is nothing to do, and that counts as success.
bool StoredTable::commit() {
    if (!inTransaction_)
        return true;
    inTransaction_ = false;
    const bool edtWritten = std::exchange(edtWritten_, false);
    // When the .edt was written, both files record the same new number in the same transaction, so
    // that a mismatched pair can be told apart: from 4, both go to 5. Otherwise neither counter is
    // touched.
    const qint64 next = edtWritten ? generation_ + 1 : generation_;
    auto count = [&](const char* schema, const char* key) {
        SqlStatement& q =
            conn_.cached(QStringLiteral("INSERT OR REPLACE INTO %1.info(key, value) VALUES(?1, ?2)")
                             .arg(QLatin1String(schema)));
        q.bindText(1, QString::fromLatin1(key));
        q.bindText(2, QString::number(next));
        const bool done = q.step() == SQLITE_DONE;
        q.reset();
        return done;
    };
    if (flushPositions() &&
        (!edtWritten || (count("main", "edt_generation") && count("edt", "generation"))) &&
        conn_.exec("COMMIT")) {
        // Taken over only after COMMIT has worked; after a rollback the files still hold the old
        // number.
        generation_ = next;
        return true;
    }
    reloadAfterUndo(conn_.exec("ROLLBACK"));
    return false;
}

// The vector may be shorter than the row count, so callers must check its size and take missing
// rows as empty. It is the live column, and changes to the table show through the pointer.
const std::vector<QString>* StoredTable::textColumn(int field) const {
    if (field < 0 || field >= static_cast<int>(columns_.size()))
        return nullptr;
    const Column& c = columns_[static_cast<std::size_t>(field)];
    return c.type == FieldType::Text ? &c.texts : nullptr;
}

// Fills values by long slot, not by field number; an invalid QVariant means that nothing is stored
// there. The size is the number of long fields, which relies on slots being numbered from 0
// without gaps.
bool StoredTable::readLongValues(int row, std::vector<QVariant>& values) const {
    values.assign(static_cast<std::size_t>(
                      std::popcount(slotBits(FieldType::Memo) | slotBits(FieldType::Bytes))),
                  QVariant());
    const quint64 mask = longMask_[static_cast<std::size_t>(row)];
    // The older layout has one table for both long types, so a single pass takes all long fields;
    // the Memo entry merely makes that pass happen.
    const std::vector<FieldType> parts = version_ >= 2
                                             ? std::vector{FieldType::Memo, FieldType::Bytes}
                                             : std::vector{FieldType::Memo};
    for (FieldType part : parts) {
        std::vector<int> fields;
        QString columns;
        quint64 bits = 0;
        for (int i = 0; i < static_cast<int>(columns_.size()); ++i) {
            const Column& c = columns_[static_cast<std::size_t>(i)];
            if (c.longSlot < 0 || (version_ >= 2 && c.type != part))
                continue;
            fields.push_back(i);
            bits |= quint64(1) << c.longSlot;
            columns += (columns.isEmpty() ? QString() : QStringLiteral(", ")) +
                       tablefiles::columnName(i + 1);
        }
        // A row without values in this table may have no entry there, so it is not queried, and a
        // missing entry is not mistaken for a failed read.
        if (!(mask & bits))
            continue;
        SqlStatement& q = const_cast<SqlConnection&>(conn_).cached(
            QStringLiteral("SELECT %1 FROM edt.%2 WHERE seq = ?").arg(columns, longTable(part)));
        q.bindInt(1, seqs_[static_cast<std::size_t>(row)]);
        if (q.step() != SQLITE_ROW) {
            q.reset();
            readFailed_ = true; // the mask says a value is stored: its row must be there
            return false;
        }
        for (std::size_t k = 0; k < fields.size(); ++k) {
            const Column& c = columns_[static_cast<std::size_t>(fields[k])];
            if (!(mask & (quint64(1) << c.longSlot)))
                continue;
            const int col = static_cast<int>(k);
            values[static_cast<std::size_t>(c.longSlot)] = c.type == FieldType::Memo
                                                               ? QVariant(q.columnText(col))
                                                               : QVariant(q.columnBlob(col));
        }
        q.reset();
    }
    return true;
}

// Writes the given rows in the given order, with new ids and only the chosen fields. Long values
// are read one row at a time, so memory does not grow with their total size.
bool StoredTable::writeRows(tablefiles::PairWriter& writer, const std::vector<int>& rows,
                            const std::vector<int>& fieldSubset, bool keepDeletedMarks) const {
    std::vector<int> fixedOut, memoOut, blobOut, longOut;
    for (int field : fieldSubset) {
        const FieldType type = fields_[field].type;
        if (isLongType(type))
            longOut.push_back(field);
        (type == FieldType::Memo    ? memoOut
         : type == FieldType::Bytes ? blobOut
                                    : fixedOut)
            .push_back(field);
    }
    // Output rows are numbered 1, 2, … in order: the seq of rank k is k + 1.
    std::vector<qint64> seqOfRank(rows.size());
    std::iota(seqOfRank.begin(), seqOfRank.end(), 1);
    const int outRows = static_cast<int>(rows.size());
    // Without the parent field in the copy there is nothing for a reference to describe, so it is
    // not written.
    const bool parentKept = parentField_ >= 0 && std::find(fixedOut.begin(), fixedOut.end(),
                                                           parentField_) != fixedOut.end();
    std::vector<QVariant> longs;
    qint64 seq = 0;
    for (int row : rows) {
        const int rank = static_cast<int>(seq);
        ++seq;
        const quint64 sourceMask = longMask_[static_cast<std::size_t>(row)];
        quint64 mask = 0;
        // Slots are numbered anew among the chosen long fields. If the source has slots 0, 1 and 2
        // and the copy takes 0 and 2, a source mask of 5 (slots 0 and 2 stored) becomes 3.
        for (std::size_t k = 0; k < longOut.size(); ++k)
            if (sourceMask &
                (quint64(1) << columns_[static_cast<std::size_t>(longOut[k])].longSlot))
                mask |= quint64(1) << k;
        // Positions are worked out again for the copy, from the row's rank and the new ids, since
        // the source's relative values refer to neighbours that may be missing or moved.
        const PositionForm form = positionForm(row, rank, outRows, seqOfRank);
        SqlStatement& fixed = writer.fixedInsert();
        fixed.bindInt(1, seq);
        fixed.bindDouble(2, static_cast<double>(seq));
        // Without keepDeletedMarks a deleted row is still written if it is in rows, but as a live
        // one; leaving such rows out is up to the caller.
        fixed.bindInt(3, keepDeletedMarks && deleted_[static_cast<std::size_t>(row)] ? 1 : 0);
        fixed.bindInt(4, static_cast<qint64>(mask));
        if (parentKept && form.ref != 0)
            fixed.bindInt(5, form.ref);
        for (std::size_t k = 0; k < fixedOut.size(); ++k) {
            const int index =
                static_cast<int>(k) + tablefiles::PairWriter::leadingFixedParameters + 1;
            if (fixedOut[k] == positionField_) {
                // Zeros are left out here and for the parent, and stay NULL, which load takes as
                // the default.
                if (form.delta != 0)
                    fixed.bindInt(index, form.delta);
            } else if (fixedOut[k] == parentField_) {
                if (form.raw != 0)
                    fixed.bindInt(index, form.raw);
            } else {
                bindFixed(fixed, index, row, fixedOut[k]);
            }
        }
        if (!writer.insertFixed())
            return false;
        // The mask covers just the chosen long fields, so a row whose long values are all left out
        // of the copy costs no read of the .edt.
        if (mask == 0)
            continue;
        if (!readLongValues(row, longs))
            return false;
        // Adds an entry to a long table only if the row has a value for it, as readLongValues
        // expects. Lookups use the source's slots, because longs is filled by them; parameter 1 is
        // the seq and output column k is parameter k + 2.
        auto insertPart = [&](const std::vector<int>& out, SqlStatement& insert, auto done) {
            bool any = false;
            for (int field : out)
                any = any || longs[static_cast<std::size_t>(
                                       columns_[static_cast<std::size_t>(field)].longSlot)]
                                 .isValid();
            if (!any)
                return true;
            insert.bindInt(1, seq);
            for (std::size_t k = 0; k < out.size(); ++k) {
                const Column& c = columns_[static_cast<std::size_t>(out[k])];
                const QVariant& v = longs[static_cast<std::size_t>(c.longSlot)];
                if (v.isValid())
                    bindConverted(insert, static_cast<int>(k) + 2, v, c.type);
            }
            return done();
        };
        if (!insertPart(memoOut, writer.memoInsert(), [&] { return writer.insertMemos(); }) ||
            !insertPart(blobOut, writer.blobInsert(), [&] { return writer.insertBlobs(); }))
            return false;
    }
    return true;
}

// The copy's fields stand in the order of fieldSubset. writeRows depends on that too, since it
// binds by position in the subset, so both must be given the same list.
bool StoredTable::writeCopy(const TablePaths& target, const QByteArray& key,
                            const std::vector<int>& rows, const std::vector<int>& fieldSubset,
                            bool keepDeletedMarks) {
    FieldList outFields;
    for (int field : fieldSubset)
        outFields.append(fields_[field]);
    tablefiles::PairWriter writer;
    return writer.begin(target, key, outFields) &&
           writeRows(writer, rows, fieldSubset, keepDeletedMarks) && writer.finish();
}

// Takes all rows in their present order in memory, deleted ones included with their marks. The
// copy therefore has new ids from 1 on, even where the source has gaps.
bool StoredTable::writeFullCopy(const TablePaths& target, const QByteArray& key) {
    std::vector<int> rows(static_cast<std::size_t>(rowCount()));
    std::iota(rows.begin(), rows.end(), 0);
    std::vector<int> all(static_cast<std::size_t>(fields_.size()));
    std::iota(all.begin(), all.end(), 0);
    if (target.edb != paths_.edb)
        return writeCopy(target, key, rows, all, true);
    // A rewrite of this very table (a new key) keeps what the table knows about itself.
    tablefiles::PairWriter writer;
    return writer.begin(target, key, fields_, tablefiles::carriedInfo(conn_)) &&
           writeRows(writer, rows, all, true) && writer.finish();
}

// Keys that describe the file itself are hidden and read as an empty string; setInfo refuses the
// same keys.
QString StoredTable::info(const QString& key) const {
    if (tablefiles::isFileInfoKey(key))
        return QString();
    return tablefiles::infoValue(const_cast<SqlConnection&>(conn_), "main",
                                 key.toLatin1().constData());
}

bool StoredTable::setInfo(const QString& key, const QString& value) {
    // A value is accepted only inside a transaction, so it is committed or rolled back together
    // with the row changes around it.
    if (tablefiles::isFileInfoKey(key) || !inTransaction_)
        return false;
    SqlStatement& q =
        conn_.cached(QStringLiteral("INSERT OR REPLACE INTO main.info(key, value) VALUES(?1, ?2)"));
    q.bindText(1, key);
    q.bindText(2, value);
    const bool done = q.step() == SQLITE_DONE;
    q.reset();
    return done;
}
