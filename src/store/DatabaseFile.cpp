// SPDX-License-Identifier: GPL-3.0-or-later
#include "store/DatabaseFile.h"

#include "store/TableFiles.h"

#include <QFile>
#include <QFileInfo>

namespace databasefile {

namespace {

// A plain file is ours when its info table says so. Opened read only: another program's file
// is looked at, never changed (no journal of its own is rolled back here).
bool carriesOurFormat(const QString& path) {
    sqlite3* db = nullptr;
    bool ours = false;
    if (sqlite3_open_v2(QFile::encodeName(path).constData(), &db, SQLITE_OPEN_READONLY, nullptr) ==
        SQLITE_OK) {
        sqlite3_stmt* query = nullptr;
        const int prepared = sqlite3_prepare_v2(db, "SELECT value FROM info WHERE key = 'format'",
                                                -1, &query, nullptr);
        const int rc = prepared == SQLITE_OK ? sqlite3_step(query) : prepared;
        if (rc == SQLITE_ROW) {
            const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(query, 0));
            ours = text && QByteArrayView(text) == "quelmora-table";
        }
        // A damaged page is no proof of a foreign file: the open says it is damaged.
        ours = ours || (rc & 0xff) == SQLITE_CORRUPT;
        sqlite3_finalize(query);
    }
    sqlite3_close_v2(db);
    return ours;
}

} // namespace

Kind kindOf(const QString& path) {
    if (!QFileInfo::exists(path))
        return Kind::Missing;
    // Only the .edb names a table.
    if (!path.endsWith(QStringLiteral(".edb"), Qt::CaseInsensitive))
        return Kind::Foreign;
    const TablePaths paths = TablePaths::of(path);
    QFile file(paths.edb);
    // Every SQLite or SQLCipher file is a whole number of pages, each a multiple of 512 bytes.
    if (!tablefiles::isRegularFile(paths.edb) || file.size() < tablefiles::minimumFileSize ||
        file.size() % 512 != 0 || !file.open(QIODevice::ReadOnly))
        return Kind::Foreign;
    // SQLCipher leaves nothing in the clear, not even the header: such a file is ours only by
    // its name and its companion.
    static const QByteArray plainHeader("SQLite format 3\0", 16);
    if (file.read(16) != plainHeader)
        return tablefiles::isRegularFile(paths.edt) ? Kind::Encrypted : Kind::Foreign;
    // A journal still to be rolled back may hide the table's pages: the open itself decides.
    if (QFileInfo::exists(paths.edb + QStringLiteral("-journal")))
        return Kind::Plain;
    return carriesOurFormat(paths.edb) ? Kind::Plain : Kind::Foreign;
}

} // namespace databasefile
