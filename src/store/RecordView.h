// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "store/OleDate.h"

#include <QByteArray>
#include <QString>
#include <QVariant>

class StoredTable;

// Read access to one record of a table, as conditions and expressions see it.
// Unknown field names read as empty values.
class RecordView {
public:
    RecordView(const StoredTable* table, int row) : table_(table), row_(row) {}

    bool isValid() const;
    int recordNumber() const { return row_ + 1; } // 1-based position in the table
    bool isDeleted() const;

    int fieldIndex(const QString& name) const; // 0-based, -1 when there is no such field

    QVariant value(const QString& name) const;
    QVariant valueAt(int fieldNumber) const; // 1-based, by schema position
    QString text(const QString& name) const;
    int integer(const QString& name) const;
    double number(const QString& name) const;
    bool logical(const QString& name) const;
    OleDate date(const QString& name) const;
    QByteArray bytes(const QString& name) const;
    bool isEmpty(const QString& name) const;

private:
    const StoredTable* table_;
    int row_;
};
