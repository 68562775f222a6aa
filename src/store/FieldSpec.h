// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QList>
#include <QString>

// Field types of a table. The numbers are stored in the table files: never renumber them.
enum class FieldType : int {
    Integer = 1,  // 32-bit signed integer
    Double = 2,   // 64-bit floating point
    Logical = 3,  // true / false
    DateTime = 4, // OleDate
    Text = 5,     // text with a nominal width in GBK bytes (longer texts are kept whole)
    Memo = 6,     // long text, kept in the .edt companion
    Bytes = 7,    // binary data, kept in the .edt companion
};

inline bool isLongType(FieldType type) {
    return type == FieldType::Memo || type == FieldType::Bytes;
}

// What an integer field means to the table itself. A position field holds the record's place in
// the table's order and a parent field the position of another record; the engine stores both
// relative to the order, so inserting a record near the top rewrites no other record.
enum class FieldRole : int {
    Plain = 0,
    Position = 1,
    ParentPosition = 2,
};

struct FieldSpec {
    QString name; // at most 16 GBK bytes, unique within the table (ASCII case ignored)
    FieldType type = FieldType::Text;
    int width = 0; // text width in bytes; 0 for the other types
    FieldRole role = FieldRole::Plain;

    friend bool operator==(const FieldSpec&, const FieldSpec&) = default;
};

using FieldList = QList<FieldSpec>;

constexpr int maxFieldNameBytes = 16;
