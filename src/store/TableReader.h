// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "store/FieldSpec.h"
#include "store/RecordView.h"

#include <QString>
#include <functional>
#include <vector>

class StoredTable;

// Reads one open table by record number (1-based) without moving the store's current table
// or any table's current record, so that a reader cannot disturb the record the pages show.
// Valid while the table stays open; a handle on a table that is not open reads as empty.
class TableReader {
public:
    TableReader() = default;
    explicit TableReader(const StoredTable* table) : table_(table) {}

    bool isOpen() const { return table_ != nullptr; }
    int count() const;
    // An invalid view outside 1..count().
    RecordView at(int recordNumber) const { return RecordView(table_, recordNumber - 1); }
    // The first record from `from` on (inclusive) that meets `condition`; 0 when none.
    int find(const std::function<bool(const RecordView&)>& condition, int from = 1) const;
    // Changes with every write to the table (see RecordStore::stamp).
    quint64 stamp() const;
    FieldList fields() const;
    // A value the table keeps about itself (see RecordStore::tableInfo); empty when missing.
    QString info(const QString& key) const;

    // One numeric field of every record, in record order; empty for an unknown field.
    std::vector<int> readIntColumn(const QString& name) const;
    // The texts of text field `fieldNumber` (1-based), one per record; null for another type.
    const std::vector<QString>* textColumn(int fieldNumber) const;
    // The stored memo texts among `fieldNumbers` (1-based), as RecordStore::scanMemoTexts.
    bool
    scanMemoTexts(const std::vector<int>& fieldNumbers,
                  const std::function<void(int record, int field, QStringView text)>& visit) const;

private:
    const StoredTable* table_ = nullptr;
};
