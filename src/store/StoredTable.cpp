#include "store/StoredTable.h"

#include "store/FieldValue.h"

#include <QFileInfo>
#include <algorithm>
#include <limits>
#include <numeric>

namespace {

template <typename T> void compact(std::vector<T>& values, const std::vector<char>& drop) {
    std::size_t out = 0;
    for (std::size_t i = 0; i < values.size(); ++i) {
        if (!drop[i]) {
            if (out != i)
                values[out] = std::move(values[i]);
            ++out;
        }
    }
    values.resize(out);
}

template <typename T> void put(std::vector<T>& values, int row, T value) {
    if (static_cast<std::size_t>(row) >= values.size()) {
        if (value == T())
            return; // a shorter column reads as default beyond its end
        values.resize(static_cast<std::size_t>(row) + 1);
    }
    values[static_cast<std::size_t>(row)] = std::move(value);
}

template <typename T> T get(const std::vector<T>& values, int row) {
    return static_cast<std::size_t>(row) < values.size() ? values[static_cast<std::size_t>(row)]
                                                         : T();
}

qint32 clampInt(qint64 v) {
    return static_cast<qint32>(std::clamp<qint64>(v, std::numeric_limits<qint32>::min(),
                                                  std::numeric_limits<qint32>::max()));
}

QString foldName(const QString& name) {
    return name.toCaseFolded();
}

} // namespace

std::unique_ptr<StoredTable> StoredTable::open(const TablePaths& paths, const QByteArray& key) {
    tablefiles::recover(paths);
    if (!tablefiles::exists(paths))
        return nullptr;
    auto table = std::unique_ptr<StoredTable>(new StoredTable);
    table->paths_ = paths;
    table->key_ = key;
    SqlConnection& conn = table->conn_;
    if (!conn.open(paths.edb, false, key))
        return nullptr;

    // Our format, our pair: a foreign SQLite file or a mismatched companion is refused.
    auto infoOf = [&](const char* schema, const char* name) -> QString {
        SqlStatement q(
            conn.handle(),
            QStringLiteral("SELECT value FROM %1.info WHERE key = ?1").arg(QLatin1String(schema)));
        if (!q.isValid())
            return QString();
        q.bindText(1, QString::fromLatin1(name));
        return q.step() == SQLITE_ROW ? q.columnText(0) : QString();
    };
    if (infoOf("main", "format") != QStringLiteral("quelmora-table") ||
        infoOf("main", "part") != QStringLiteral("edb") ||
        infoOf("main", "version").toInt() > tablefiles::formatVersion)
        return nullptr;
    if (!conn.attach(paths.edt, "edt", key))
        return nullptr;
    if (infoOf("edt", "format") != QStringLiteral("quelmora-table") ||
        infoOf("edt", "part") != QStringLiteral("edt") ||
        infoOf("edt", "pair") != infoOf("main", "pair"))
        return nullptr;

    SqlStatement q(conn.handle(),
                   QStringLiteral("SELECT pos, name, type, width FROM fields ORDER BY pos"));
    int longSlots = 0;
    while (q.step() == SQLITE_ROW) {
        const int type = static_cast<int>(q.columnInt(2));
        if (q.columnInt(0) != table->fields_.size() + 1 || type < 1 || type > 7)
            return nullptr;
        FieldSpec spec{q.columnText(1), static_cast<FieldType>(type),
                       static_cast<int>(q.columnInt(3))};
        Column column;
        column.type = spec.type;
        if (isLongType(spec.type))
            column.longSlot = longSlots++;
        const int index = static_cast<int>(table->fields_.size());
        table->exactIndex_.insert(spec.name, index);
        table->foldedIndex_.insert(foldName(spec.name), index);
        table->fields_.append(spec);
        table->columns_.push_back(std::move(column));
    }
    if (table->fields_.isEmpty() || longSlots > 64)
        return nullptr;
    if (!table->load())
        return nullptr;
    return table;
}

bool StoredTable::load() {
    seqs_.clear();
    deleted_.clear();
    longMask_.clear();
    std::vector<int> fixedFields;
    QString columns;
    for (int i = 0; i < static_cast<int>(columns_.size()); ++i) {
        Column& c = columns_[static_cast<std::size_t>(i)];
        c.ints.clear();
        c.reals.clear();
        c.texts.clear();
        if (c.longSlot < 0) {
            fixedFields.push_back(i);
            columns += QStringLiteral(", ") + tablefiles::columnName(i + 1);
        }
    }
    SqlStatement q(
        conn_.handle(),
        QStringLiteral("SELECT seq, del, lmask%1 FROM records ORDER BY seq").arg(columns));
    if (!q.isValid())
        return false;
    int rc;
    int row = 0;
    while ((rc = q.step()) == SQLITE_ROW) {
        seqs_.push_back(q.columnInt(0));
        deleted_.push_back(q.columnInt(1) != 0 ? 1 : 0);
        longMask_.push_back(static_cast<quint64>(q.columnInt(2)));
        for (std::size_t k = 0; k < fixedFields.size(); ++k) {
            const int col = static_cast<int>(k) + 3;
            if (q.columnType(col) == SQLITE_NULL)
                continue;
            Column& c = columns_[static_cast<std::size_t>(fixedFields[k])];
            switch (c.type) {
            case FieldType::Integer:
                put(c.ints, row, clampInt(q.columnInt(col)));
                break;
            case FieldType::Logical:
                put(c.ints, row, q.columnInt(col) != 0 ? 1 : 0);
                break;
            case FieldType::Double:
            case FieldType::DateTime:
                put(c.reals, row, q.columnDouble(col));
                break;
            default:
                put(c.texts, row, q.columnText(col));
                break;
            }
        }
        ++row;
    }
    current = std::min(current, rowCount());
    return rc == SQLITE_DONE;
}

int StoredTable::fieldIndex(const QString& name) const {
    auto it = exactIndex_.constFind(name);
    if (it != exactIndex_.constEnd())
        return *it;
    return foldedIndex_.value(foldName(name), -1);
}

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
    if (!(longMask_[static_cast<std::size_t>(row)] & (quint64(1) << c.longSlot)))
        return defaultFieldValue(c.type);
    SqlStatement& q = const_cast<SqlConnection&>(conn_).cached(
        QStringLiteral("SELECT %1 FROM edt.longs WHERE seq = ?1")
            .arg(tablefiles::columnName(field + 1)));
    q.bindInt(1, seqs_[static_cast<std::size_t>(row)]);
    QVariant result = defaultFieldValue(c.type);
    if (q.step() == SQLITE_ROW)
        result = c.type == FieldType::Memo ? QVariant(q.columnText(0)) : QVariant(q.columnBlob(0));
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

bool StoredTable::update(int row, const std::vector<Assignment>& assignments) {
    QString fixedSet, longSet;
    quint64 mask = longMask_[static_cast<std::size_t>(row)];
    for (const auto& [field, v] : assignments) {
        const Column& c = columns_[static_cast<std::size_t>(field)];
        const QString column = tablefiles::columnName(field + 1);
        if (c.longSlot >= 0) {
            longSet += (longSet.isEmpty() ? QString() : QStringLiteral(", ")) + column +
                       QStringLiteral(" = ?");
            const bool empty =
                c.type == FieldType::Memo ? v.toString().isEmpty() : v.toByteArray().isEmpty();
            const quint64 bit = quint64(1) << c.longSlot;
            mask = empty ? (mask & ~bit) : (mask | bit);
        } else {
            fixedSet += column + QStringLiteral(" = ?, ");
        }
    }
    const qint64 seq = seqs_[static_cast<std::size_t>(row)];
    SqlStatement& fixed = conn_.cached(
        QStringLiteral("UPDATE main.records SET %1lmask = ? WHERE seq = ?").arg(fixedSet));
    int index = 1;
    for (const auto& [field, v] : assignments)
        if (columns_[static_cast<std::size_t>(field)].longSlot < 0)
            bindConverted(fixed, index++, v, columns_[static_cast<std::size_t>(field)].type);
    fixed.bindInt(index++, static_cast<qint64>(mask));
    fixed.bindInt(index, seq);
    if (fixed.step() != SQLITE_DONE)
        return false;
    if (!longSet.isEmpty()) {
        SqlStatement& ensure =
            conn_.cached(QStringLiteral("INSERT OR IGNORE INTO edt.longs(seq) VALUES(?)"));
        ensure.bindInt(1, seq);
        if (ensure.step() != SQLITE_DONE)
            return false;
        SqlStatement& longs =
            conn_.cached(QStringLiteral("UPDATE edt.longs SET %1 WHERE seq = ?").arg(longSet));
        index = 1;
        for (const auto& [field, v] : assignments)
            if (columns_[static_cast<std::size_t>(field)].longSlot >= 0)
                bindConverted(longs, index++, v, columns_[static_cast<std::size_t>(field)].type);
        longs.bindInt(index, seq);
        if (longs.step() != SQLITE_DONE)
            return false;
    }
    for (const auto& [field, v] : assignments)
        setMemory(row, field, v);
    return true;
}

bool StoredTable::append(const std::vector<Assignment>& assignments) {
    const qint64 seq = seqs_.empty() ? 1 : seqs_.back() + 1;
    SqlStatement& insert = conn_.cached(QStringLiteral("INSERT INTO main.records(seq) VALUES(?)"));
    insert.bindInt(1, seq);
    if (insert.step() != SQLITE_DONE)
        return false;
    seqs_.push_back(seq);
    deleted_.push_back(0);
    longMask_.push_back(0);
    if (!assignments.empty() && !update(rowCount() - 1, assignments)) {
        seqs_.pop_back();
        deleted_.pop_back();
        longMask_.pop_back();
        return false;
    }
    return true;
}

bool StoredTable::markDeleted(int row) {
    SqlStatement& q = conn_.cached(QStringLiteral("UPDATE main.records SET del = 1 WHERE seq = ?"));
    q.bindInt(1, seqs_[static_cast<std::size_t>(row)]);
    if (q.step() != SQLITE_DONE)
        return false;
    deleted_[static_cast<std::size_t>(row)] = 1;
    return true;
}

bool StoredTable::purge() {
    SqlStatement& dropFixed =
        conn_.cached(QStringLiteral("DELETE FROM main.records WHERE seq = ?"));
    SqlStatement& dropLong = conn_.cached(QStringLiteral("DELETE FROM edt.longs WHERE seq = ?"));
    int removedBeforeCurrent = 0;
    for (int row = 0; row < rowCount(); ++row) {
        if (!deleted_[static_cast<std::size_t>(row)])
            continue;
        for (SqlStatement* q : {&dropFixed, &dropLong}) {
            q->reset();
            q->bindInt(1, seqs_[static_cast<std::size_t>(row)]);
            if (q->step() != SQLITE_DONE)
                return false;
        }
        if (row < current)
            ++removedBeforeCurrent;
    }
    const std::vector<char> drop = deleted_;
    for (Column& c : columns_) {
        compact(c.ints, drop);
        compact(c.reals, drop);
        compact(c.texts, drop);
    }
    compact(seqs_, drop);
    compact(longMask_, drop);
    compact(deleted_, drop);
    current = std::min(current - removedBeforeCurrent, rowCount());
    return true;
}

bool StoredTable::clear() {
    if (!conn_.exec("DELETE FROM main.records") || !conn_.exec("DELETE FROM edt.longs"))
        return false;
    for (Column& c : columns_) {
        c.ints.clear();
        c.reals.clear();
        c.texts.clear();
    }
    seqs_.clear();
    deleted_.clear();
    longMask_.clear();
    current = 0;
    return true;
}

bool StoredTable::rename(int field, const QString& name) {
    SqlStatement& q = conn_.cached(QStringLiteral("UPDATE main.fields SET name = ? WHERE pos = ?"));
    q.bindText(1, name);
    q.bindInt(2, field + 1);
    if (q.step() != SQLITE_DONE)
        return false;
    exactIndex_.remove(fields_[field].name);
    foldedIndex_.remove(foldName(fields_[field].name));
    fields_[field].name = name;
    exactIndex_.insert(name, field);
    foldedIndex_.insert(foldName(name), field);
    return true;
}

namespace {

template <typename T> void permute(std::vector<T>& values, const std::vector<int>& order) {
    if (values.empty())
        return;
    std::vector<T> result(order.size());
    for (std::size_t k = 0; k < order.size(); ++k)
        result[k] = get(values, order[k]);
    values = std::move(result);
}

} // namespace

bool StoredTable::reorder(const std::vector<int>& order) {
    // Row order[k] takes the seq now at position k, so the seqs stay ascending with position and
    // every row that keeps its place keeps its seq. Moving rows go through negative seqs first
    // to keep the keys unique at every step.
    std::vector<int> moving;
    for (std::size_t k = 0; k < order.size(); ++k)
        if (order[k] != static_cast<int>(k))
            moving.push_back(static_cast<int>(k));
    for (const char* table : {"main.records", "edt.longs"}) {
        SqlStatement& park = conn_.cached(
            QStringLiteral("UPDATE %1 SET seq = -seq WHERE seq = ?").arg(QLatin1String(table)));
        for (int k : moving) {
            park.reset();
            park.bindInt(1, seqs_[static_cast<std::size_t>(order[static_cast<std::size_t>(k)])]);
            if (park.step() != SQLITE_DONE)
                return false;
        }
        SqlStatement& place = conn_.cached(
            QStringLiteral("UPDATE %1 SET seq = ? WHERE seq = ?").arg(QLatin1String(table)));
        for (int k : moving) {
            place.reset();
            place.bindInt(1, seqs_[static_cast<std::size_t>(k)]);
            place.bindInt(2, -seqs_[static_cast<std::size_t>(order[static_cast<std::size_t>(k)])]);
            if (place.step() != SQLITE_DONE)
                return false;
        }
    }
    for (Column& c : columns_) {
        permute(c.ints, order);
        permute(c.reals, order);
        permute(c.texts, order);
    }
    permute(deleted_, order);
    permute(longMask_, order);
    const auto it = std::find(order.begin(), order.end(), current);
    if (it != order.end())
        current = static_cast<int>(it - order.begin());
    return true;
}

bool StoredTable::beginWrite() {
    if (inTransaction_)
        return true;
    inTransaction_ = conn_.exec("BEGIN IMMEDIATE");
    return inTransaction_;
}

bool StoredTable::savepoint() {
    return conn_.exec("SAVEPOINT step");
}

bool StoredTable::releaseSavepoint(bool keep) {
    if (keep && conn_.exec("RELEASE step"))
        return true;
    conn_.exec("ROLLBACK TO step");
    conn_.exec("RELEASE step");
    load();
    return false;
}

bool StoredTable::commit() {
    if (!inTransaction_)
        return true;
    inTransaction_ = false;
    if (conn_.exec("COMMIT"))
        return true;
    conn_.exec("ROLLBACK");
    load();
    return false;
}

SqlStatement* StoredTable::longRow(int row) {
    QString columns;
    for (int i = 0; i < static_cast<int>(columns_.size()); ++i)
        if (columns_[static_cast<std::size_t>(i)].longSlot >= 0)
            columns += (columns.isEmpty() ? QString() : QStringLiteral(", ")) +
                       tablefiles::columnName(i + 1);
    SqlStatement& q =
        conn_.cached(QStringLiteral("SELECT %1 FROM edt.longs WHERE seq = ?").arg(columns));
    q.bindInt(1, seqs_[static_cast<std::size_t>(row)]);
    return q.step() == SQLITE_ROW ? &q : nullptr;
}

bool StoredTable::writeCopy(const TablePaths& target, const QByteArray& key,
                            const std::vector<int>& rows, const std::vector<int>& fieldSubset,
                            bool keepDeletedMarks) {
    FieldList outFields;
    std::vector<int> fixedOut, longOut;
    for (int field : fieldSubset) {
        outFields.append(fields_[field]);
        (isLongType(fields_[field].type) ? longOut : fixedOut).push_back(field);
    }
    tablefiles::PairWriter writer;
    if (!writer.begin(target, key, outFields))
        return false;
    qint64 seq = 0;
    for (int row : rows) {
        ++seq;
        const quint64 sourceMask = longMask_[static_cast<std::size_t>(row)];
        quint64 mask = 0;
        for (std::size_t k = 0; k < longOut.size(); ++k)
            if (sourceMask &
                (quint64(1) << columns_[static_cast<std::size_t>(longOut[k])].longSlot))
                mask |= quint64(1) << k;
        SqlStatement& fixed = writer.fixedInsert();
        fixed.bindInt(1, seq);
        fixed.bindInt(2, keepDeletedMarks && deleted_[static_cast<std::size_t>(row)] ? 1 : 0);
        fixed.bindInt(3, static_cast<qint64>(mask));
        for (std::size_t k = 0; k < fixedOut.size(); ++k)
            bindFixed(fixed, static_cast<int>(k) + 4, row, fixedOut[k]);
        if (!writer.insertFixed())
            return false;
        if (mask == 0)
            continue;
        SqlStatement* source = longRow(row);
        if (!source)
            return false;
        SqlStatement& longs = writer.longInsert();
        longs.bindInt(1, seq);
        for (std::size_t k = 0; k < longOut.size(); ++k)
            longs.bindValue(
                static_cast<int>(k) + 2,
                source->columnValue(columns_[static_cast<std::size_t>(longOut[k])].longSlot));
        const bool ok = writer.insertLong();
        source->reset();
        if (!ok)
            return false;
    }
    return writer.finish();
}

bool StoredTable::writeFullCopy(const TablePaths& target, const QByteArray& key) {
    std::vector<int> rows(static_cast<std::size_t>(rowCount()));
    std::iota(rows.begin(), rows.end(), 0);
    std::vector<int> all(static_cast<std::size_t>(fields_.size()));
    std::iota(all.begin(), all.end(), 0);
    return writeCopy(target, key, rows, all, true);
}
