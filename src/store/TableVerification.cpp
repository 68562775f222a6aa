// SPDX-License-Identifier: GPL-3.0-or-later
// Opening a pair: the checks that it is ours, whole and of one save, and the upgrade of an
// older format.
#include "store/StoredTable.h"

#include "store/ColumnValues.h"
#include "store/FieldValue.h"

#include <QFile>
#include <QFileInfo>
#include <numeric>
#include <unistd.h>

using columnvalues::foldName;

namespace {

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
