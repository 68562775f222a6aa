// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/RawScan.h"

#include "store/Sqlite.h"
#include "store/TableFiles.h"

void rawScan(const TablePaths& paths, const QByteArray& key) {
    SqlConnection conn;
    if (!conn.open(paths.edb, false, key) || !conn.attach(paths.edt, "edt", key))
        return;
    for (const char* sql : {"SELECT * FROM main.records", "SELECT * FROM edt.longs"}) {
        SqlStatement q(conn.handle(), QString::fromLatin1(sql));
        const int columns = sqlite3_column_count(q.handle());
        while (q.step() == SQLITE_ROW) {
            for (int c = 0; c < columns; ++c) {
                if (q.columnType(c) == SQLITE_TEXT)
                    sqlite3_column_text16(q.handle(), c);
                else
                    sqlite3_column_blob(q.handle(), c);
            }
        }
    }
}
