// SPDX-License-Identifier: GPL-3.0-or-later
#include "store/TableReader.h"

#include "store/StoredTable.h"

#include <algorithm>

int TableReader::count() const {
    return table_ ? table_->rowCount() : 0;
}

int TableReader::find(const std::function<bool(const RecordView&)>& condition, int from) const {
    // A start below 1 is raised to 1, and an empty condition accepts the first record reached.
    // Passing the last hit plus 1 continues a search: with 3 records, from = 4 skips the loop and
    // gives 0.
    for (int n = std::max(from, 1); n <= count(); ++n)
        if (!condition || condition(at(n)))
            return n;
    return 0;
}

quint64 TableReader::stamp() const {
    return table_ ? table_->stamp : 0;
}

FieldList TableReader::fields() const {
    return table_ ? table_->fields() : FieldList();
}

QString TableReader::info(const QString& key) const {
    return table_ ? table_->info(key) : QString();
}

std::vector<int> TableReader::readIntColumn(const QString& name) const {
    const int field = table_ ? table_->fieldIndex(name) : -1;
    // A closed table and an unknown name both arrive here as -1.
    if (field < 0)
        return {};
    std::vector<int> values(static_cast<std::size_t>(table_->rowCount()));
    for (int row = 0; row < table_->rowCount(); ++row)
        values[static_cast<std::size_t>(row)] = static_cast<int>(table_->number(row, field));
    return values;
}

bool TableReader::scanMemoTexts(
    const std::vector<int>& fieldNumbers,
    const std::function<void(int record, int field, QStringView text)>& visit) const {
    if (!table_)
        return false;
    std::vector<int> fields;
    // Callers count fields from 1, the table from 0: {1, 4} becomes {0, 3}. Only this input is
    // shifted; visit is passed on as it is, so its record and field arguments come straight from
    // the table's scan.
    for (int n : fieldNumbers)
        fields.push_back(n - 1);
    return table_->scanLongTexts(fields, visit);
}

const std::vector<QString>* TableReader::textColumn(int fieldNumber) const {
    return table_ ? table_->textColumn(fieldNumber - 1) : nullptr;
}
