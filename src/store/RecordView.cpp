// SPDX-License-Identifier: GPL-3.0-or-later
#include "store/RecordView.h"

#include "store/FieldValue.h"
#include "store/StoredTable.h"

// Reads the fields of one record directly from its table, holding only a pointer to the table and
// a row index. A lookup by name first resolves the name to a field index, and the row is then
// checked with isValid, so an unknown name or a missing row gives a default instead of a read
// outside the table. The check uses the row count at the time of each call. The view does not own
// the table and must not outlive it.
bool RecordView::isValid() const {
    return table_ && row_ >= 0 && row_ < table_->rowCount();
}

bool RecordView::isDeleted() const {
    return isValid() && table_->isDeleted(row_);
}

int RecordView::fieldIndex(const QString& name) const {
    return table_ ? table_->fieldIndex(name) : -1;
}

// An unknown field number gives an invalid QVariant, but a known field on a missing row gives
// defaultFieldValue for its type.
QVariant RecordView::valueAt(int fieldNumber) const {
    if (!table_ || fieldNumber < 1 || fieldNumber > table_->fields().size())
        return QVariant();
    const FieldType type = table_->fields()[fieldNumber - 1].type;
    return isValid() ? table_->value(row_, fieldNumber - 1) : defaultFieldValue(type);
}

QVariant RecordView::value(const QString& name) const {
    const int field = fieldIndex(name);
    return field < 0 ? QVariant() : valueAt(field + 1);
}

QString RecordView::text(const QString& name) const {
    const int field = fieldIndex(name);
    return field < 0 || !isValid() ? QString() : table_->text(row_, field);
}

double RecordView::number(const QString& name) const {
    const int field = fieldIndex(name);
    return field < 0 || !isValid() ? 0.0 : table_->number(row_, field);
}

int RecordView::integer(const QString& name) const {
    const int field = fieldIndex(name);
    return field < 0 || !isValid() ? 0 : static_cast<int>(table_->integer(row_, field));
}

bool RecordView::logical(const QString& name) const {
    return convertForField(value(name), FieldType::Logical).toBool();
}

// An unknown field or a missing row passes 0.0 to OleDate.
OleDate RecordView::date(const QString& name) const {
    return OleDate(number(name));
}

QByteArray RecordView::bytes(const QString& name) const {
    return convertForField(value(name), FieldType::Bytes).toByteArray();
}

bool RecordView::isEmpty(const QString& name) const {
    const int field = fieldIndex(name);
    return field < 0 || !isValid() || table_->isEmpty(row_, field);
}
