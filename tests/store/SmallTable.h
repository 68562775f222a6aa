// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "store/RecordStore.h"
#include "support/TestFiles.h"

#include <QStringList>
#include <gtest/gtest.h>

// A small table with one field of every type, for the store's contract tests.
inline FieldList smallFields() {
    return {
        {QStringLiteral("名称"), FieldType::Text, 10},
        {QStringLiteral("数量"), FieldType::Integer, 0},
        {QStringLiteral("金额"), FieldType::Double, 0},
        {QStringLiteral("有效"), FieldType::Logical, 0},
        {QStringLiteral("日期"), FieldType::DateTime, 0},
        {QStringLiteral("备注"), FieldType::Memo, 0},
        {QStringLiteral("数据"), FieldType::Bytes, 0},
    };
}

// Creates the table at `name` in the test's folder with one record per name (数量 = 1, 2, …),
// opens it under `alias` and returns its path.
inline QString makeSmallTable(RecordStore& store, const QString& name, const QStringList& names,
                              const QString& alias = QStringLiteral("小表")) {
    const QString path = testfiles::homePath(name);
    if (!store.createTable(path, smallFields()) || !store.openTable(path, alias))
        return QString();
    int n = 0;
    for (const QString& item : names) {
        EXPECT_TRUE(store.addBlankRecord());
        EXPECT_TRUE(
            store.writeFields({{QStringLiteral("名称"), item}, {QStringLiteral("数量"), ++n}}));
    }
    return path;
}

inline QStringList column(RecordStore& store, const QString& field) {
    QStringList values;
    for (store.goToFirst(); !store.atEnd(); store.skipRecord())
        values << store.readText(field);
    return values;
}

inline Condition fieldIs(const QString& field, const QVariant& value) {
    return [=](const RecordView& r) {
        return r.value(field) == value;
    };
}
