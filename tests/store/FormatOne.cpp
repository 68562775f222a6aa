// SPDX-License-Identifier: GPL-3.0-or-later
// Rewrites a table pair of the current layout in the first layout (positions stored as they are,
// every long value in one `longs` table), as the first releases wrote it: for testing the
// upgrade on pairs of any size.
//   store_format_one FILE.edb [PASSWORD]
#include "store/Sqlite.h"
#include "store/TableFiles.h"

#include <QCoreApplication>
#include <QStringList>
#include <cstdio>

namespace {

// Turns a table pair into the older layout in place. It opens the .edb file as main and attaches
// the .edt file as edt with the same key, reads the field descriptions, and builds from them the
// column lists and the expressions that fill them. The SQL made from these lists then rebuilds the
// tables of both files inside one transaction and compacts the files afterwards. main only checks
// the arguments and turns the result into an exit code.
bool convert(const TablePaths& paths, const QByteArray& key) {
    SqlConnection conn;
    if (!conn.open(paths.edb, false, key) || !conn.attach(paths.edt, "edt", key))
        return false;
    // Columns and values are parallel lists: the INSERT statements below name no columns, so entry
    // n of the values has to fill entry n of the columns.
    QStringList fixedColumns, fixedValues, memoColumns, blobColumns, longColumns, longValues;
    {
        // The inner scope destroys this statement before the SQL below drops main.fields, the
        // table it reads.
        SqlStatement fields(conn.handle(), QStringLiteral("SELECT pos, type, role FROM fields "
                                                          "ORDER BY pos"));
        while (fields.step() == SQLITE_ROW) {
            const QString column = tablefiles::columnName(static_cast<int>(fields.columnInt(0)));
            const qint64 type = fields.columnInt(1);
            const qint64 role = fields.columnInt(2);
            // Memo and byte fields live in the .edt file. The prefixes m. and b. are the aliases
            // of edt.memos and edt.blobs in the join that fills longs.
            if (type == static_cast<int>(FieldType::Memo) ||
                type == static_cast<int>(FieldType::Bytes)) {
                (type == static_cast<int>(FieldType::Memo) ? memoColumns : blobColumns) << column;
                longColumns << column;
                longValues << (type == static_cast<int>(FieldType::Memo) ? QStringLiteral("m.")
                                                                         : QStringLiteral("b.")) +
                                  column;
                continue;
            }
            fixedColumns << column;
            // Role 1 stores an offset from the record's rank, which becomes a position counted
            // from 0: the third record gives 2 with no offset and 2.5 with an offset of 0.5. Role
            // 2 refers to another record by its seq in pref, which is replaced by that record's
            // rank less 1; where pref is null, the stored value is kept.
            if (role == 1)
                fixedValues << QStringLiteral("k.row - 1 + coalesce(r.%1, 0)").arg(column);
            else if (role == 2)
                fixedValues << QStringLiteral(
                                   "CASE WHEN r.pref IS NULL THEN r.%1 ELSE (SELECT "
                                   "p.row - 1 FROM temp.ranked p WHERE p.seq = r.pref) END")
                                   .arg(column);
            else
                fixedValues << QStringLiteral("r.") + column;
        }
    }
    // The list follows fixed columns in the SQL, so it brings its own leading comma, and nothing
    // at all when it is empty.
    const QString fixedList =
        fixedColumns.isEmpty() ? QString() : QStringLiteral(", ") + fixedColumns.join(u", ");
    const QString longList =
        longColumns.isEmpty() ? QString() : QStringLiteral(", ") + longColumns.join(u", ");
    // The order matters. The ranks are taken while main.records still exists, and deleted records
    // are ranked too, as nothing filters on del. Old tables are dropped only after their rows are
    // copied, which frees their names for the renaming. The UNION lists a record once even if it
    // has both memos and blobs, and the left joins leave NULL where it has one kind only. VACUUM
    // cannot run inside a transaction, so it comes after COMMIT.
    const QStringList statements = {
        QStringLiteral("BEGIN"),
        QStringLiteral("CREATE TABLE main.old(seq INTEGER PRIMARY KEY, ord REAL NOT NULL DEFAULT "
                       "0, del INTEGER NOT NULL DEFAULT 0, lmask INTEGER NOT NULL DEFAULT 0%1)")
            .arg(fixedList),
        // Ranks in the order column: rows numbered 1, 2, … as they are inserted in order.
        QStringLiteral("CREATE TEMP TABLE ranked(row INTEGER PRIMARY KEY, seq INTEGER UNIQUE)"),
        QStringLiteral("INSERT INTO temp.ranked(seq) SELECT seq FROM main.records ORDER BY ord"),
        QStringLiteral("INSERT INTO main.old SELECT r.seq, r.ord, r.del, r.lmask%1 FROM "
                       "main.records r JOIN temp.ranked k ON k.seq = r.seq")
            .arg(fixedValues.isEmpty() ? QString()
                                       : QStringLiteral(", ") + fixedValues.join(u", ")),
        QStringLiteral("DROP TABLE main.records"),
        QStringLiteral("ALTER TABLE main.old RENAME TO records"),
        QStringLiteral("CREATE TABLE main.oldfields(pos INTEGER PRIMARY KEY, name TEXT NOT NULL, "
                       "type INTEGER NOT NULL, width INTEGER NOT NULL)"),
        QStringLiteral("INSERT INTO main.oldfields SELECT pos, name, type, width FROM main.fields"),
        QStringLiteral("DROP TABLE main.fields"),
        QStringLiteral("ALTER TABLE main.oldfields RENAME TO fields"),
        QStringLiteral("CREATE TABLE edt.longs(seq INTEGER PRIMARY KEY%1)").arg(longList),
        QStringLiteral("INSERT INTO edt.longs SELECT s.seq%1 FROM (SELECT seq FROM edt.memos UNION "
                       "SELECT seq FROM edt.blobs) s LEFT JOIN edt.memos m ON m.seq = s.seq LEFT "
                       "JOIN edt.blobs b ON b.seq = s.seq")
            .arg(longValues.isEmpty() ? QString() : QStringLiteral(", ") + longValues.join(u", ")),
        QStringLiteral("DROP TABLE edt.memos"),
        QStringLiteral("DROP TABLE edt.blobs"),
        QStringLiteral("UPDATE main.info SET value = '1' WHERE key = 'version'"),
        QStringLiteral("UPDATE edt.info SET value = '1' WHERE key = 'version'"),
        // The first layout counted every save in both files.
        QStringLiteral("INSERT OR REPLACE INTO main.info(key, value) SELECT 'generation', "
                       "coalesce((SELECT value FROM edt.info WHERE key = 'generation'), '0')"),
        QStringLiteral("DELETE FROM main.info WHERE key = 'edt_generation'"),
        QStringLiteral("COMMIT"),
        QStringLiteral("VACUUM main"),
        QStringLiteral("VACUUM edt"),
    };
    // Stops at the first failure. Before COMMIT this leaves the transaction uncommitted; a failing
    // VACUUM also returns false, though the new layout is then already stored.
    for (const QString& sql : statements)
        if (!conn.exec(sql)) {
            std::fprintf(stderr, "failed: %s\n", sql.toUtf8().constData());
            return false;
        }
    return true;
}

} // namespace

int main(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    // mid(1) drops the program's own name, leaving the file and the optional password.
    const QStringList args = app.arguments().mid(1);
    if (args.isEmpty() || args.size() > 2) {
        std::fputs("usage: store_format_one FILE.edb [PASSWORD]\n", stderr);
        return 2;
    }
    // value(1) gives an empty string when no password was passed, where args[1] would be out of
    // range. Exit code 1 means the conversion failed, 2 a wrong call.
    return convert(TablePaths::of(args[0]), args.value(1).toUtf8()) ? 0 : 1;
}
