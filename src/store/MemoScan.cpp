// SPDX-License-Identifier: GPL-3.0-or-later
// Reading every stored memo value once, on a large table with a second connection on another
// core.
#include "store/StoredTable.h"

#include <atomic>
#include <thread>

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
