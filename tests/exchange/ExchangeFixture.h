// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/ProgramDirectory.h"
#include "store/ContactDatabase.h"
#include "store/ContactSchema.h"
#include "store/FieldValue.h"
#include "store/RecordStore.h"
#include "support/TestFiles.h"
#include "tree/TreeEditing.h"
#include "tree/TreeTable.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QProcess>
#include <gtest/gtest.h>

// A fresh contacts database (我 and three groups) and ways to look into it.
class ExchangeFixture : public testing::Test {
protected:
    RecordStore store;
    ContactDatabase db{store, programDirectory()};

    void SetUp() override {
        ASSERT_TRUE(treeedit::createDatabase(db, testfiles::homePath("交换.edb"),
                                             {"亲人", "朋友", "同事"}));
    }

    // The value of `field` in the record at tree position `index`, as text.
    QString valueAt(int index, const QString& field) {
        store.selectTable(ContactDatabase::alias());
        if (!contact::goToIndex(store, index))
            return QStringLiteral("<none>");
        return fieldValueText(store.currentRecord().value(field));
    }

    QStringList tree() { return treetable::describeTree(store); }

    // Runs sheets.py (Debian's interpreter, which has xlwt, openpyxl and xlrd).
    static QByteArray sheets(const QStringList& args) {
        QProcess p;
        p.start(QStringLiteral("/usr/bin/python3"),
                QStringList{QStringLiteral(EXCHANGE_TEST_DIR "/sheets.py")} + args);
        p.waitForFinished(60000);
        EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
        return p.readAllStandardOutput();
    }
    static void writeSheet(const QString& path, const QByteArray& json) {
        sheets({QStringLiteral("write"), path, QString::fromUtf8(json)});
    }
    static QList<QStringList> readSheet(const QString& path) {
        QList<QStringList> rows;
        for (const QJsonValue& row : QJsonDocument::fromJson(sheets({"read", path})).array()) {
            QStringList cells;
            for (const QJsonValue& cell : row.toArray())
                cells << cell.toString();
            rows << cells;
        }
        return rows;
    }
};
