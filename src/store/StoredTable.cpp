// SPDX-License-Identifier: GPL-3.0-or-later
#include "store/StoredTable.h"

#include "store/FieldValue.h"

#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <atomic>
#include <bit>
#include <cmath>
#include <limits>
#include <numeric>
#include <thread>
#include <unistd.h>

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

// The cycles of a permutation of the rows (`order[k]` is the old row that comes to k), fixed
// points left out: each cycle's positions one after the other, and where each cycle starts.
struct Cycles {
    std::vector<int> positions;
    std::vector<std::size_t> starts;
    std::size_t rows = 0;
};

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
    cycles.starts.push_back(cycles.positions.size());
    return cycles;
}

// Applies the permutation in place, cycle by cycle: every value is moved once, and no second
// copy of a column is made (at 1,000,000 rows, fresh columns cost more in page faults than the
// moves themselves).
template <typename T> void permute(std::vector<T>& values, const Cycles& cycles) {
    if (values.empty())
        return;
    if (values.size() < cycles.rows)
        values.resize(cycles.rows); // a shorter column reads as default beyond its end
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

// Every row of a table read once, so that SQLite checks each record's header and overflow chain:
// a plain file has no page checksums, and quick_check passes a page whose records are broken.
enum class WholeRead { Read, NoSuchTable, Failed };
WholeRead readWhole(SqlConnection& conn, const QString& sql) {
    const QByteArray utf8 = sql.toUtf8();
    sqlite3_stmt* stmt = nullptr;
    const int prepared = sqlite3_prepare_v2(conn.handle(), utf8.constData(), -1, &stmt, nullptr);
    if (prepared != SQLITE_OK) {
        sqlite3_finalize(stmt);
        return (prepared & 0xff) == SQLITE_ERROR ? WholeRead::NoSuchTable : WholeRead::Failed;
    }
    int rc;
    while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
    }
    sqlite3_finalize(stmt);
    return rc == SQLITE_DONE ? WholeRead::Read : WholeRead::Failed;
}

bool hasPlainHeader(const QString& path) {
    QFile file(path);
    static const QByteArray plainHeader("SQLite format 3\0", 16);
    return file.open(QIODevice::ReadOnly) && file.read(16) == plainHeader;
}

bool passesQuickCheck(SqlConnection& conn, const char* schema) {
    SqlStatement check(conn.handle(),
                       QStringLiteral("PRAGMA %1.quick_check").arg(QLatin1String(schema)));
    return check.step() == SQLITE_ROW && check.columnText(0) == QStringLiteral("ok");
}

// Tables written before field roles were stored: the contact table's two position fields.
FieldRole legacyRole(const FieldSpec& field) {
    if (field.type != FieldType::Integer)
        return FieldRole::Plain;
    if (field.name == QStringLiteral("项目索引"))
        return FieldRole::Position;
    if (field.name == QStringLiteral("父项索引"))
        return FieldRole::ParentPosition;
    return FieldRole::Plain;
}

// Links (or, where links are not possible, copies) `from` to `to`, replacing what is there.
bool keepCopy(const QString& from, const QString& to) {
    QFile::remove(to);
    return ::link(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) == 0 ||
           QFile::copy(from, to);
}

void removeUpgradeBackup(const TablePaths& paths) {
    const TablePaths backup = paths.upgradeBackup();
    if (QFile::remove(backup.edb) | QFile::remove(backup.edt))
        tablefiles::syncFile(QFileInfo(paths.edb).absolutePath());
}

} // namespace

std::unique_ptr<StoredTable> StoredTable::open(const TablePaths& paths, const QByteArray& key,
                                               FileLock lock, Refusal* refusal, bool readOnly) {
    auto table = openPair(paths, key, std::move(lock), refusal, readOnly);
    if (!table || readOnly)
        return table;
    if (table->version_ >= tablefiles::formatVersion) {
        removeUpgradeBackup(paths); // an upgrade cut short after its new pair was in place
        return table;
    }
    if (!table->upgrade(refusal))
        return nullptr;
    FileLock kept = std::move(table->lock_);
    table.reset();
    auto upgraded = openPair(paths, key, std::move(kept), refusal, false);
    if (!upgraded || upgraded->version_ != tablefiles::formatVersion) {
        if (refusal)
            refusal->kind = Refusal::Kind::UpgradeFailed;
        return nullptr; // the old pair stays beside it under the backup names
    }
    removeUpgradeBackup(paths);
    return upgraded;
}

std::unique_ptr<StoredTable> StoredTable::openPair(const TablePaths& paths, const QByteArray& key,
                                                   FileLock lock, Refusal* refusal, bool readOnly) {
    if (!lock.isHeld() && !readOnly)
        return nullptr;
    auto refuse = [refusal](Refusal::Kind why) {
        if (refusal)
            refusal->kind = why;
        return nullptr;
    };
    // Where nothing can be written, a replacement cut short cannot be finished either.
    const TablePaths staged = paths.staging();
    if (readOnly && (QFileInfo::exists(paths.swapMarker()) || QFileInfo::exists(staged.edb) ||
                     QFileInfo::exists(staged.edt)))
        return refuse(Refusal::Kind::UnverifiedStaging);
    switch (readOnly ? tablefiles::Recovery::Done
                     : tablefiles::recover(paths, key, refusal ? &refusal->inTheWay : nullptr)) {
    case tablefiles::Recovery::Done:
        break;
    case tablefiles::Recovery::Unverified:
        return refuse(Refusal::Kind::UnverifiedStaging);
    case tablefiles::Recovery::SideFileInTheWay:
        return refuse(Refusal::Kind::SideFileInTheWay);
    }
    if (!tablefiles::exists(paths))
        return nullptr;
    // Shorter than one page is no table of ours, whatever its first bytes say.
    if (QFileInfo(paths.edb).size() < tablefiles::minimumFileSize ||
        QFileInfo(paths.edt).size() < tablefiles::minimumFileSize)
        return refuse(Refusal::Kind::Damaged);
    auto table = std::unique_ptr<StoredTable>(new StoredTable);
    table->lock_ = std::move(lock);
    table->paths_ = paths;
    table->key_ = key;
    table->readOnly_ = readOnly;
    SqlConnection& conn = table->conn_;
    if (!conn.open(paths.edb, false, key,
                   readOnly ? SqlConnection::Access::ReadOnly : SqlConnection::Access::ReadWrite))
        return nullptr;
    // A plain file's pages carry no checksum: every row is read at open (the records by the
    // load), and a row SQLite cannot read refuses the pair as damaged, as a page that fails
    // its checksum under a key does. A foreign file without our tables is not damaged.
    const bool plain = key.isEmpty() && hasPlainHeader(paths.edb);
    auto unreadableRows = [&](const char* schema, const char* table) {
        return plain && readWhole(conn, QStringLiteral("SELECT * FROM %1.%2")
                                            .arg(QLatin1String(schema), QLatin1String(table))) ==
                            WholeRead::Failed;
    };
    if (unreadableRows("main", "info"))
        return refuse(Refusal::Kind::Damaged);

    // Our format, our pair: a foreign SQLite file or a mismatched companion is refused.
    auto infoOf = [&](const char* schema, const char* key) {
        return tablefiles::infoValue(conn, schema, key);
    };
    if (infoOf("main", "format") != QStringLiteral("quelmora-table") ||
        infoOf("main", "part") != QStringLiteral("edb"))
        return nullptr;
    const int version = infoOf("main", "version").toInt();
    if (version > tablefiles::formatVersion)
        return refuse(Refusal::Kind::NewerFormat);
    if (version < 1)
        return nullptr;
    table->version_ = version;
    // A damaged structure is refused before anything is read into memory or written back.
    if (!passesQuickCheck(conn, "main") || unreadableRows("main", "fields"))
        return refuse(Refusal::Kind::Damaged);
    if (!conn.attach(paths.edt, "edt", key))
        return plain && hasPlainHeader(paths.edt) ? refuse(Refusal::Kind::Damaged) : nullptr;
    if (unreadableRows("edt", "info"))
        return refuse(Refusal::Kind::Damaged);
    if (infoOf("edt", "format") != QStringLiteral("quelmora-table") ||
        infoOf("edt", "part") != QStringLiteral("edt"))
        return nullptr;
    if (infoOf("edt", "pair") != infoOf("main", "pair"))
        return refuse(Refusal::Kind::ForeignCompanion);
    // Files written before saves were counted carry no count: both read as 0.
    const qint64 edbGeneration =
        infoOf("main", version >= 2 ? "edt_generation" : "generation").toLongLong();
    const qint64 edtGeneration = infoOf("edt", "generation").toLongLong();
    if (edbGeneration != edtGeneration) {
        if (refusal)
            refusal->older = edbGeneration < edtGeneration ? paths.edb : paths.edt;
        return refuse(Refusal::Kind::MismatchedHalves);
    }
    table->generation_ = edtGeneration;
    // The long values are read one by one later; a page that fails to read (a flipped bit
    // fails its checksum under a key) would come back as an empty value and be saved so.
    if (!passesQuickCheck(conn, "edt"))
        return refuse(Refusal::Kind::Damaged);
    for (const char* longs : version >= 2 ? std::vector{"memos", "blobs"} : std::vector{"longs"})
        if (unreadableRows("edt", longs))
            return refuse(Refusal::Kind::Damaged);

    SqlStatement q(
        conn.handle(),
        version >= 2
            ? QStringLiteral("SELECT pos, name, type, width, role FROM fields ORDER BY pos")
            : QStringLiteral("SELECT pos, name, type, width, 0 FROM fields ORDER BY pos"));
    int longSlots = 0;
    int rc;
    // A step that fails ends the list too early: a field list cut short would be written back
    // so, with every later field's values lost.
    while ((rc = q.step()) == SQLITE_ROW) {
        const int type = static_cast<int>(q.columnInt(2));
        if (q.columnInt(0) != table->fields_.size() + 1 || type < 1 || type > 7)
            return refuse(Refusal::Kind::Damaged);
        FieldSpec definition{q.columnText(1), static_cast<FieldType>(type),
                             static_cast<int>(q.columnInt(3))};
        const qint64 role = q.columnInt(4);
        definition.role = version >= 2 ? (role == 1   ? FieldRole::Position
                                          : role == 2 ? FieldRole::ParentPosition
                                                      : FieldRole::Plain)
                                       : legacyRole(definition);
        if (definition.type != FieldType::Integer)
            definition.role = FieldRole::Plain;
        Column column;
        column.type = definition.type;
        if (isLongType(definition.type))
            column.longSlot = longSlots++;
        const int index = static_cast<int>(table->fields_.size());
        // One field of each role; a second one is an ordinary field.
        if (definition.role == FieldRole::Position && table->positionField_ < 0)
            table->positionField_ = index;
        else if (definition.role == FieldRole::ParentPosition && table->parentField_ < 0)
            table->parentField_ = index;
        else
            definition.role = FieldRole::Plain;
        column.role = definition.role;
        table->exactIndex_.insert(definition.name, index);
        table->foldedIndex_.insert(foldName(definition.name), index);
        table->fields_.append(definition);
        table->columns_.push_back(std::move(column));
    }
    if (rc != SQLITE_DONE)
        return refuse(Refusal::Kind::Damaged);
    if (table->fields_.isEmpty() || longSlots > 64)
        return nullptr;
    if (!table->load())
        return refuse(Refusal::Kind::Damaged);
    if (!readOnly)
        tablefiles::removeStaleMasterJournals(paths);
    return table;
}

bool StoredTable::upgrade(Refusal* refusal) {
    auto fail = [&] {
        if (refusal)
            refusal->kind = Refusal::Kind::UpgradeFailed;
        return false;
    };
    std::vector<int> rows(static_cast<std::size_t>(rowCount()));
    std::iota(rows.begin(), rows.end(), 0);
    std::vector<int> all(static_cast<std::size_t>(fields_.size()));
    std::iota(all.begin(), all.end(), 0);
    tablefiles::PairWriter writer;
    if (!writer.begin(paths_, key_, fields_, tablefiles::carriedInfo(conn_)) ||
        !writeRows(writer, rows, all, true) || !writer.commitStaged())
        return fail();
    // The new pair is read back and compared with the old one before it replaces anything.
    {
        const auto staged = openPair(writer.staging(), key_, FileLock(), nullptr, true);
        if (!staged || staged->version_ != tablefiles::formatVersion || !sameContentAs(*staged))
            return fail();
    }
    const TablePaths backup = paths_.upgradeBackup();
    if (!keepCopy(paths_.edb, backup.edb) || !keepCopy(paths_.edt, backup.edt) ||
        !tablefiles::syncFile(QFileInfo(paths_.edb).absolutePath()) || !writer.moveIntoPlace()) {
        if (!QFile::exists(paths_.swapMarker()))
            removeUpgradeBackup(paths_);
        return fail();
    }
    return true;
}

bool StoredTable::sameContentAs(const StoredTable& other) const {
    if (other.rowCount() != rowCount() || other.fields_ != fields_ || other.deleted_ != deleted_ ||
        other.longMask_ != longMask_)
        return false;
    std::vector<QVariant> mine, theirs;
    for (int row = 0; row < rowCount(); ++row) {
        for (int field = 0; field < fields_.size(); ++field) {
            if (isLongType(fields_[field].type))
                continue;
            if (value(row, field) != other.value(row, field))
                return false;
        }
        if (longMask_[static_cast<std::size_t>(row)] == 0)
            continue;
        if (!readLongValues(row, mine) || !other.readLongValues(row, theirs) || mine != theirs)
            return false;
    }
    return true;
}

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
    const auto place = [&](auto& values, int row, auto value) {
        if (values.capacity() < expected && value != decltype(value)())
            values.reserve(expected);
        put(values, row, std::move(value));
    };
    int rc;
    int row = 0;
    constexpr int firstField = 5;
    while ((rc = q.step()) == SQLITE_ROW) {
        seqs_.push_back(q.columnInt(0));
        ords_.push_back(q.columnDouble(1));
        deleted_.push_back(q.columnInt(2) != 0 ? 1 : 0);
        longMask_.push_back(static_cast<quint64>(q.columnInt(3)));
        refs.push_back(q.columnType(4) == SQLITE_NULL ? 0 : q.columnInt(4));
        for (std::size_t k = 0; k < fixedFields.size(); ++k) {
            const int col = static_cast<int>(k) + firstField;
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
    maxSeq_ = seqs_.empty() ? 0 : *std::max_element(seqs_.begin(), seqs_.end());
    // Rows come in rowid order; the physical order is the order column.
    std::vector<int> order(seqs_.size());
    std::iota(order.begin(), order.end(), 0);
    std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
        return ords_[static_cast<std::size_t>(a)] < ords_[static_cast<std::size_t>(b)];
    });
    if (!std::is_sorted(order.begin(), order.end())) {
        permuteRows(order);
        permute(refs, cyclesOf(order));
    }
    stored_.assign(seqs_.size(), PositionForm());
    current = std::min(current, rowCount());
    return !relative || decodePositions(refs);
}

bool StoredTable::decodePositions(const std::vector<qint64>& refs) {
    if (positionField_ < 0 && parentField_ < 0)
        return true;
    // Ranks by seq, for the parents referred to by their seq.
    std::vector<std::pair<qint64, int>> rankOfSeq(seqs_.size());
    for (std::size_t r = 0; r < seqs_.size(); ++r)
        rankOfSeq[r] = {seqs_[r], static_cast<int>(r)};
    std::sort(rankOfSeq.begin(), rankOfSeq.end());
    for (int r = 0; r < rowCount(); ++r) {
        PositionForm& form = stored_[static_cast<std::size_t>(r)];
        if (positionField_ >= 0) {
            auto& ints = columns_[static_cast<std::size_t>(positionField_)].ints;
            form.delta = get(ints, r);
            put(ints, r, clampInt(static_cast<qint64>(r) + form.delta));
        }
        if (parentField_ >= 0) {
            auto& ints = columns_[static_cast<std::size_t>(parentField_)].ints;
            form.raw = get(ints, r);
            form.ref = refs[static_cast<std::size_t>(r)];
            if (form.ref != 0) {
                const auto it = std::lower_bound(rankOfSeq.begin(), rankOfSeq.end(),
                                                 std::pair<qint64, int>(form.ref, -1));
                if (it == rankOfSeq.end() || it->first != form.ref)
                    return false; // a parent that is not there: the file is damaged
                put(ints, r, it->second);
            }
        }
    }
    return true;
}

StoredTable::PositionForm StoredTable::positionForm(int row, int rank, int rows,
                                                    const std::vector<qint64>& seqOfRank) const {
    PositionForm form;
    if (positionField_ >= 0)
        form.delta = clampInt(
            static_cast<qint64>(get(columns_[static_cast<std::size_t>(positionField_)].ints, row)) -
            rank);
    if (parentField_ >= 0) {
        const qint32 parent = get(columns_[static_cast<std::size_t>(parentField_)].ints, row);
        if (parent >= 0 && parent < rows)
            form.ref = seqOfRank[static_cast<std::size_t>(parent)];
        else
            form.raw = parent;
    }
    return form;
}

bool StoredTable::flushPositions() {
    if (version_ < 2 || (positionField_ < 0 && parentField_ < 0))
        return true;
    SqlStatement* write = nullptr;
    for (int r = 0; r < rowCount(); ++r) {
        const PositionForm form = positionForm(r, r, rowCount(), seqs_);
        if (form == stored_[static_cast<std::size_t>(r)])
            continue;
        if (!write) {
            QString set = QStringLiteral("pref = ?1");
            if (positionField_ >= 0)
                set += QStringLiteral(", %1 = ?2").arg(tablefiles::columnName(positionField_ + 1));
            if (parentField_ >= 0)
                set += QStringLiteral(", %1 = ?3").arg(tablefiles::columnName(parentField_ + 1));
            write =
                &conn_.cached(QStringLiteral("UPDATE main.records SET %1 WHERE seq = ?4").arg(set));
        }
        write->reset();
        auto bindOrNull = [&](int index, qint64 v) {
            if (v == 0)
                write->bindNull(index);
            else
                write->bindInt(index, v);
        };
        bindOrNull(1, form.ref);
        if (positionField_ >= 0)
            bindOrNull(2, form.delta);
        if (parentField_ >= 0)
            bindOrNull(3, form.raw);
        write->bindInt(4, seqs_[static_cast<std::size_t>(r)]);
        if (write->step() != SQLITE_DONE)
            return false;
        stored_[static_cast<std::size_t>(r)] = form;
    }
    return true;
}

int StoredTable::fieldIndex(const QString& name) const {
    // Conditions ask for the same few names row after row, as the same string constants: a
    // string whose characters are those of a remembered one (held here, so neither freed nor
    // changed in place) is that name.
    for (const NameHit& hit : nameHits_)
        if (hit.name.constData() == name.constData() && hit.name.size() == name.size())
            return hit.index;
    auto it = exactIndex_.constFind(name);
    const int index = it != exactIndex_.constEnd() ? *it : foldedIndex_.value(foldName(name), -1);
    nameHits_[nextNameHit_] = {name, index};
    nextNameHit_ = (nextNameHit_ + 1) % nameHits_.size();
    return index;
}

qint64 StoredTable::integer(int row, int field) const {
    const Column& c = columns_[static_cast<std::size_t>(field)];
    if (c.type == FieldType::Integer || c.type == FieldType::Logical)
        return get(c.ints, row);
    return convertForField(QVariant(number(row, field)), FieldType::Integer).toInt();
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
        QStringLiteral("SELECT %1 FROM edt.%2 WHERE seq = ?1")
            .arg(tablefiles::columnName(field + 1), longTable(c.type)));
    q.bindInt(1, seqs_[static_cast<std::size_t>(row)]);
    QVariant result = defaultFieldValue(c.type);
    const int rc = q.step();
    if (rc == SQLITE_ROW)
        result = c.type == FieldType::Memo ? QVariant(q.columnText(0)) : QVariant(q.columnBlob(0));
    else
        readFailed_ = true; // the mask says a value is stored: its row must be there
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

bool StoredTable::isDeferred(int field) const {
    return version_ >= 2 && (field == positionField_ || field == parentField_);
}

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
    if (plan.hasLong)
        fixedSet += QStringLiteral("lmask = ?, ");
    if (!fixedSet.isEmpty()) {
        fixedSet.chop(2);
        plan.fixed =
            &conn_.cached(QStringLiteral("UPDATE main.records SET %1 WHERE seq = ?").arg(fixedSet));
    }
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

bool StoredTable::update(int row, const UpdatePlan& plan, const std::vector<QVariant>& values) {
    if (version_ < 2)
        return false; // an older layout is only read (a writable one is upgraded at open)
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
        edtWritten_ = true;
        ensure->reset();
        ensure->bindInt(1, seq);
        if (ensure->step() != SQLITE_DONE)
            return false;
        update->reset();
        update->bindInt(bindPart(*update, [type](int, FieldType t) { return t == type; }), seq);
        return update->step() == SQLITE_DONE;
    };
    if (!writeLong(plan.ensureMemo, plan.memos, FieldType::Memo) ||
        !writeLong(plan.ensureBlob, plan.blobs, FieldType::Bytes))
        return false;
    for (std::size_t k = 0; k < plan.fields.size(); ++k)
        setMemory(row, plan.fields[k], values[k]);
    return true;
}

bool StoredTable::append(const std::vector<Assignment>& assignments) {
    const qint64 seq = maxSeq_ + 1;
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
    if (!assignments.empty() && !update(rowCount() - 1, assignments)) {
        seqs_.pop_back();
        ords_.pop_back();
        deleted_.pop_back();
        longMask_.pop_back();
        stored_.pop_back();
        return false;
    }
    maxSeq_ = seq;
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
            q->reset();
            q->bindInt(1, seq);
            if (q->step() != SQLITE_DONE)
                return false;
        }
        if (row < current)
            ++removedBeforeCurrent;
    }
    const std::vector<char> drop = deleted_;
    forEachRowVector([&](auto& values) { compact(values, drop); });
    current = std::min(current - removedBeforeCurrent, rowCount());
    return true;
}

bool StoredTable::clear() {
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

quint64 StoredTable::slotBits(FieldType type) const {
    quint64 bits = 0;
    for (const Column& c : columns_)
        if (c.type == type && c.longSlot >= 0)
            bits |= quint64(1) << c.longSlot;
    return bits;
}

QString StoredTable::longTable(FieldType type) const {
    if (version_ < 2)
        return QStringLiteral("longs");
    return type == FieldType::Memo ? QStringLiteral("memos") : QStringLiteral("blobs");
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

// Positions k of `sequence` that form a longest strictly increasing subsequence.
std::vector<char> longestIncreasing(const std::vector<int>& sequence) {
    std::vector<int> tails, tailAt, previous(sequence.size(), -1);
    for (std::size_t k = 0; k < sequence.size(); ++k) {
        const auto it = std::lower_bound(tails.begin(), tails.end(), sequence[k]);
        const std::size_t length = static_cast<std::size_t>(it - tails.begin());
        if (length > 0)
            previous[k] = tailAt[length - 1];
        if (it == tails.end()) {
            tails.push_back(sequence[k]);
            tailAt.push_back(static_cast<int>(k));
        } else {
            *it = sequence[k];
            tailAt[length] = static_cast<int>(k);
        }
    }
    std::vector<char> keep(sequence.size(), 0);
    for (int k = tailAt.empty() ? -1 : tailAt.back(); k >= 0;
         k = previous[static_cast<std::size_t>(k)])
        keep[static_cast<std::size_t>(k)] = 1;
    return keep;
}

} // namespace

bool StoredTable::reorder(const std::vector<int>& order) {
    // The rows that already stand in the right relative order keep their order value; only the
    // others get a new one between their neighbours, so moving one item writes one row.
    const std::size_t n = order.size();
    const std::vector<char> keep = longestIncreasing(order);
    std::vector<double> newOrds(n);
    // Values closer than `tightest` are spread out again, over a stretch widened (doubling) until
    // they are at least `roomy` apart: rows pasted again and again at one place rewrite a few
    // neighbours now and then instead of the whole table.
    constexpr double tightest = 1e-6, roomy = 1.0 / 1024;
    for (std::size_t k = 0; k < n;) {
        if (keep[k]) {
            newOrds[k] = ords_[static_cast<std::size_t>(order[k])];
            ++k;
            continue;
        }
        std::size_t end = k;
        while (end < n && !keep[end])
            ++end;
        // Positions a..b-1 get new values between lo (final already) and hi (a kept row's).
        std::size_t a = k, b = end;
        double lo = 0, step = 1;
        for (;;) {
            const bool left = a > 0, right = b < n;
            const double count = static_cast<double>(b - a);
            const double hi = right ? ords_[static_cast<std::size_t>(order[b])]
                                    : (left ? newOrds[a - 1] : 0.0) + count + 1.0;
            lo = left ? newOrds[a - 1] : hi - count - 1.0;
            step = (hi - lo) / (count + 1.0);
            const bool widened = a != k || b != end;
            if ((step >= tightest && !widened) || step >= roomy || (!left && !right))
                break;
            const std::size_t width = std::max<std::size_t>(b - a, 1);
            a = a > width ? a - width : 0;
            b = std::min(n, b + width);
            while (b < n && !keep[b])
                ++b;
        }
        for (std::size_t j = a; j < b; ++j)
            newOrds[j] = lo + step * static_cast<double>(j - a + 1);
        k = b;
    }
    SqlStatement& place =
        conn_.cached(QStringLiteral("UPDATE main.records SET ord = ? WHERE seq = ?"));
    for (std::size_t k = 0; k < n; ++k) {
        const std::size_t row = static_cast<std::size_t>(order[k]);
        if (newOrds[k] == ords_[row])
            continue;
        place.reset();
        place.bindDouble(1, newOrds[k]);
        place.bindInt(2, seqs_[row]);
        if (place.step() != SQLITE_DONE)
            return false;
    }
    permuteRows(order);
    ords_ = std::move(newOrds);
    return true;
}

void StoredTable::permuteRows(const std::vector<int>& order) {
    const Cycles cycles = cyclesOf(order);
    forEachRowVector([&](auto& values) { permute(values, cycles); });
    const auto it = std::find(order.begin(), order.end(), current);
    if (it != order.end())
        current = static_cast<int>(it - order.begin());
}

bool StoredTable::stopFlushing() {
    return !inTransaction_ && conn_.exec("PRAGMA main.synchronous=OFF") &&
           conn_.exec("PRAGMA edt.synchronous=OFF");
}

bool StoredTable::beginWrite() {
    if (readFailed_ || readOnly_ || version_ < 2)
        return false;
    if (inTransaction_)
        return true;
    // The .edb is locked for writing at once (a busy file fails here, before anything changed in
    // memory); the .edt joins only when a statement writes to it, so a change to the .edb alone
    // commits one file.
    edtWritten_ = false;
    if (!conn_.exec("BEGIN"))
        return false;
    inTransaction_ = conn_.exec("UPDATE main.info SET value = value WHERE 0");
    if (!inTransaction_)
        conn_.exec("ROLLBACK");
    return inTransaction_;
}

bool StoredTable::savepoint() {
    return conn_.exec("SAVEPOINT step");
}

bool StoredTable::releaseSavepoint(bool keep) {
    if (keep && conn_.exec("RELEASE step"))
        return true;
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

bool StoredTable::commit() {
    if (!inTransaction_)
        return true;
    inTransaction_ = false;
    const bool edtWritten = std::exchange(edtWritten_, false);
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
        generation_ = next;
        return true;
    }
    reloadAfterUndo(conn_.exec("ROLLBACK"));
    return false;
}

const std::vector<QString>* StoredTable::textColumn(int field) const {
    if (field < 0 || field >= static_cast<int>(columns_.size()))
        return nullptr;
    const Column& c = columns_[static_cast<std::size_t>(field)];
    return c.type == FieldType::Text ? &c.texts : nullptr;
}

namespace {

// From this many rows on, a memo scan shares its slices with a second connection on another
// core: the page reads, not the matching, are most of its time.
constexpr int parallelScanRows = 20000;
constexpr qint64 scanSlice = 4096;

} // namespace

bool StoredTable::openScanHelper(SqlConnection& helper) const {
    // Only committed rows are in the file, and the helper must read the very file this pair
    // opened: the same pair and the same count of saves.
    if (inTransaction_ || !helper.open(paths_.edt, false, key_, SqlConnection::Access::ReadOnly))
        return false;
    SqlConnection& conn = const_cast<SqlConnection&>(conn_);
    return tablefiles::infoValue(helper, "main", "pair") ==
               tablefiles::infoValue(conn, "edt", "pair") &&
           tablefiles::infoValue(helper, "main", "generation").toLongLong() == generation_;
}

bool StoredTable::scanLongTexts(
    const std::vector<int>& fields,
    const std::function<void(int record, int fieldNumber, QStringView text)>& visit) const {
    // Only the columns some row has a value in: each column read costs on every row.
    quint64 used = 0;
    for (const quint64 mask : longMask_)
        used |= mask;
    std::vector<int> memo;
    QString columns;
    for (int f : fields) {
        if (f < 0 || f >= static_cast<int>(columns_.size()))
            continue;
        const Column& c = columns_[static_cast<std::size_t>(f)];
        if (c.type != FieldType::Memo || !(used & (quint64(1) << c.longSlot)))
            continue;
        memo.push_back(f);
        columns += QStringLiteral(", ") + tablefiles::columnName(f + 1);
    }
    if (memo.empty())
        return true;
    std::vector<int> rowOfSeq(static_cast<std::size_t>(maxSeq_) + 1, -1);
    for (int row = 0; row < rowCount(); ++row)
        rowOfSeq[static_cast<std::size_t>(seqs_[static_cast<std::size_t>(row)])] = row;
    // The rows in slices of seq taken in turn, so that the connection that reads faster does
    // more of them.
    std::atomic<qint64> nextSlice{0};
    const auto scan = [&](sqlite3* db, const char* schema, qint64 slice) {
        SqlStatement q(db, QStringLiteral("SELECT seq%1 FROM %2.%3 WHERE seq BETWEEN ?1 AND ?2")
                               .arg(columns, QLatin1String(schema), longTable(FieldType::Memo)));
        if (!q.isValid())
            return false;
        for (qint64 from = nextSlice.fetch_add(slice); from <= maxSeq_;
             from = nextSlice.fetch_add(slice)) {
            q.reset();
            q.bindInt(1, from);
            q.bindInt(2, std::min(from + slice - 1, maxSeq_));
            int rc;
            while ((rc = q.step()) == SQLITE_ROW) {
                const int row = rowOfSeq[static_cast<std::size_t>(q.columnInt(0))];
                if (row < 0)
                    continue;
                const quint64 mask = longMask_[static_cast<std::size_t>(row)];
                for (std::size_t k = 0; k < memo.size(); ++k) {
                    const Column& c = columns_[static_cast<std::size_t>(memo[k])];
                    if (!(mask & (quint64(1) << c.longSlot)) ||
                        q.columnType(static_cast<int>(k) + 1) == SQLITE_NULL)
                        continue;
                    visit(row + 1, memo[k] + 1, q.columnText16(static_cast<int>(k) + 1));
                }
            }
            if (rc != SQLITE_DONE)
                return false;
        }
        return true;
    };
    SqlConnection helper;
    if (rowCount() < parallelScanRows || !openScanHelper(helper))
        return scan(conn_.handle(), "edt", maxSeq_ + 1);
    std::atomic<bool> helperRead = false;
    std::thread worker([&] { helperRead = scan(helper.handle(), "main", scanSlice); });
    const bool ownRead = scan(conn_.handle(), "edt", scanSlice);
    worker.join();
    return ownRead && helperRead;
}

bool StoredTable::readLongValues(int row, std::vector<QVariant>& values) const {
    values.assign(static_cast<std::size_t>(
                      std::popcount(slotBits(FieldType::Memo) | slotBits(FieldType::Bytes))),
                  QVariant());
    const quint64 mask = longMask_[static_cast<std::size_t>(row)];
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
    const bool parentKept = parentField_ >= 0 && std::find(fixedOut.begin(), fixedOut.end(),
                                                           parentField_) != fixedOut.end();
    std::vector<QVariant> longs;
    qint64 seq = 0;
    for (int row : rows) {
        const int rank = static_cast<int>(seq);
        ++seq;
        const quint64 sourceMask = longMask_[static_cast<std::size_t>(row)];
        quint64 mask = 0;
        for (std::size_t k = 0; k < longOut.size(); ++k)
            if (sourceMask &
                (quint64(1) << columns_[static_cast<std::size_t>(longOut[k])].longSlot))
                mask |= quint64(1) << k;
        const PositionForm form = positionForm(row, rank, outRows, seqOfRank);
        SqlStatement& fixed = writer.fixedInsert();
        fixed.bindInt(1, seq);
        fixed.bindDouble(2, static_cast<double>(seq));
        fixed.bindInt(3, keepDeletedMarks && deleted_[static_cast<std::size_t>(row)] ? 1 : 0);
        fixed.bindInt(4, static_cast<qint64>(mask));
        if (parentKept && form.ref != 0)
            fixed.bindInt(5, form.ref);
        for (std::size_t k = 0; k < fixedOut.size(); ++k) {
            const int index =
                static_cast<int>(k) + tablefiles::PairWriter::leadingFixedParameters + 1;
            if (fixedOut[k] == positionField_) {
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
        if (mask == 0)
            continue;
        if (!readLongValues(row, longs))
            return false;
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

QString StoredTable::info(const QString& key) const {
    if (tablefiles::isFileInfoKey(key))
        return QString();
    return tablefiles::infoValue(const_cast<SqlConnection&>(conn_), "main",
                                 key.toLatin1().constData());
}

bool StoredTable::setInfo(const QString& key, const QString& value) {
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
