// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/RawScan.h"

#include "store/Sqlite.h"
#include "store/TableFiles.h"

#include <QStringList>

// Opens a table's two files on one connection, the second attached as schema `edt`, collects the
// table names from each sqlite_master and then fetches each column of each row. The values are
// dropped and nothing is reported: if opening or attaching fails, it returns without reading.
void rawScan(const TablePaths& paths, const QByteArray& key) {
    SqlConnection conn;
    if (!conn.open(paths.edb, false, key) || !conn.attach(paths.edt, "edt", key))
        return;
    // Every table of both files, whatever the format's layout of the long values.
    QStringList tables;
    for (const char* schema : {"main", "edt"}) {
        SqlStatement list(conn.handle(),
                          QStringLiteral("SELECT name FROM %1.sqlite_master WHERE type = 'table'")
                              .arg(QLatin1String(schema)));
        // Quotes inside a name are doubled, so a"b becomes main."a""b" and stays one identifier.
        while (list.step() == SQLITE_ROW)
            tables << QStringLiteral("%1.\"%2\"")
                          .arg(QLatin1String(schema),
                               list.columnText(0).replace(QStringLiteral("\""),
                                                          QStringLiteral("\"\"")));
    }
    for (const QString& table : tables) {
        SqlStatement q(conn.handle(), QStringLiteral("SELECT * FROM ") + table);
        const int columns = sqlite3_column_count(q.handle());
        while (q.step() == SQLITE_ROW) {
            for (int c = 0; c < columns; ++c) {
                // Text is fetched as UTF-16, so a conversion from UTF-8 counts as part of the
                // reading.
                if (q.columnType(c) == SQLITE_TEXT)
                    sqlite3_column_text16(q.handle(), c);
                else
                    sqlite3_column_blob(q.handle(), c);
            }
        }
    }
}
