// SPDX-License-Identifier: GPL-3.0-or-later
// The stored form of the position and parent fields: relative to the physical order (a
// position as its distance from the row's rank, a parent as its row's seq), so that moving
// rows rewrites only the rows whose form changed.
#include "store/StoredTable.h"

#include "store/ColumnValues.h"

#include <algorithm>

using columnvalues::clampInt;
using columnvalues::get;
using columnvalues::put;

// Translates row positions and parents between their stored form and the absolute ranks held in
// columns_. On loading, decodePositions needs seqs_ and columns_ filled already; it turns each
// row's stored numbers into ranks and remembers the stored form in stored_. On saving,
// flushPositions asks positionForm what each row's form is now and updates the records whose form
// differs from stored_. A row at rank 5 whose position is 7 has delta 2, and keeps it if both
// shift by the same amount.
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
                // Ranks are never negative, so a pair with rank -1 sorts just before the real pair
                // of that seq, and lower_bound lands on it if it exists.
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
    // A parent that is a valid rank becomes a ref and leaves raw at its default; another value,
    // such as -1, is kept as it is in raw.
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
        // The statement is put together at the first changed row, so an unchanged table prepares
        // nothing. The numbered parameters keep their meaning when a field is absent: the seq is
        // ?4 either way.
        if (!write) {
            QString set = QStringLiteral("pref = ?1");
            if (positionField_ >= 0)
                set += QStringLiteral(", %1 = ?2").arg(tablefiles::columnName(positionField_ + 1));
            if (parentField_ >= 0)
                set += QStringLiteral(", %1 = ?3").arg(tablefiles::columnName(parentField_ + 1));
            write =
                &conn_.cached(QStringLiteral("UPDATE main.records SET %1 WHERE seq = ?4").arg(set));
        }
        // SQLite accepts new bindings only after a statement that has been stepped is reset.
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
        // Remembered only once the row is written, so a failed row still counts as changed.
        stored_[static_cast<std::size_t>(r)] = form;
    }
    return true;
}
