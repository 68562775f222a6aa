// SPDX-License-Identifier: GPL-3.0-or-later
#include "store/Sqlite.h"

#include "platform/PrivateFiles.h"
#include "store/CipherKey.h"

SqlStatement::SqlStatement(sqlite3* db, const QString& sql) {
    const QByteArray utf8 = sql.toUtf8();
    if (sqlite3_prepare_v2(db, utf8.constData(), static_cast<int>(utf8.size()), &stmt_, nullptr) !=
        SQLITE_OK) {
        sqlite3_finalize(stmt_);
        stmt_ = nullptr;
    }
}

SqlStatement::~SqlStatement() {
    sqlite3_finalize(stmt_);
}

SqlStatement::SqlStatement(SqlStatement&& other) noexcept
    : stmt_(other.stmt_), bindFailure_(other.bindFailure_) {
    other.stmt_ = nullptr;
}

SqlStatement& SqlStatement::operator=(SqlStatement&& other) noexcept {
    if (this != &other) {
        sqlite3_finalize(stmt_);
        stmt_ = other.stmt_;
        bindFailure_ = other.bindFailure_;
        other.stmt_ = nullptr;
    }
    return *this;
}

void SqlStatement::bindNull(int index) {
    noteBind(sqlite3_bind_null(stmt_, index));
}
void SqlStatement::bindInt(int index, qint64 value) {
    noteBind(sqlite3_bind_int64(stmt_, index, value));
}
void SqlStatement::bindDouble(int index, double value) {
    noteBind(sqlite3_bind_double(stmt_, index, value));
}
void SqlStatement::bindText(int index, QStringView text) {
    noteBind(sqlite3_bind_text16(stmt_, index, text.utf16(), static_cast<int>(text.size() * 2),
                                 SQLITE_TRANSIENT));
}
void SqlStatement::bindBlob(int index, const QByteArray& bytes) {
    noteBind(sqlite3_bind_blob(stmt_, index, bytes.constData(), static_cast<int>(bytes.size()),
                               SQLITE_TRANSIENT));
}
void SqlStatement::bindValue(int index, sqlite3_value* value) {
    noteBind(sqlite3_bind_value(stmt_, index, value));
}

void SqlStatement::noteBind(int rc) {
    if (rc != SQLITE_OK && bindFailure_ == SQLITE_OK)
        bindFailure_ = rc;
}

int SqlStatement::step() {
    // A value that could not be bound (too large, say) would be written as NULL.
    if (bindFailure_ != SQLITE_OK)
        return bindFailure_;
    return stmt_ ? sqlite3_step(stmt_) : SQLITE_MISUSE;
}

void SqlStatement::reset() {
    bindFailure_ = SQLITE_OK;
    if (stmt_) {
        sqlite3_reset(stmt_);
        sqlite3_clear_bindings(stmt_);
    }
}

QString SqlStatement::columnText(int column) const {
    const void* data = sqlite3_column_text16(stmt_, column);
    const int bytes = sqlite3_column_bytes16(stmt_, column);
    if (!data || bytes == 0)
        return QString();
    return QString(reinterpret_cast<const QChar*>(data), bytes / 2);
}

QByteArray SqlStatement::columnBlob(int column) const {
    const void* data = sqlite3_column_blob(stmt_, column);
    const int bytes = sqlite3_column_bytes(stmt_, column);
    if (!data || bytes == 0)
        return QByteArray();
    return QByteArray(static_cast<const char*>(data), bytes);
}

namespace {
int busyMilliseconds = 5000;
} // namespace

void SqlConnection::setBusyTimeout(int milliseconds) {
    busyMilliseconds = milliseconds;
}

int SqlConnection::busyTimeout() {
    return busyMilliseconds;
}

SqlConnection::~SqlConnection() {
    close();
}

namespace {

// A keyed file answers a read of its schema; under a wrong key (or wrong rounds) it does not.
bool schemaReadable(sqlite3* db, const char* schema) {
    const QByteArray sql = QByteArray("SELECT count(*) FROM ") + schema + ".sqlite_master";
    sqlite3_stmt* stmt = nullptr;
    const bool ok = sqlite3_prepare_v2(db, sql.constData(), -1, &stmt, nullptr) == SQLITE_OK &&
                    sqlite3_step(stmt) == SQLITE_ROW;
    sqlite3_finalize(stmt);
    return ok;
}

} // namespace

bool SqlConnection::openUnkeyed(const QString& path, bool create, Access access) {
    close();
    // No lock around every call: a connection is only ever used by one thread at a time, and
    // the load makes millions of column calls.
    int flags =
        (access == Access::ReadOnly ? SQLITE_OPEN_READONLY
                                    : SQLITE_OPEN_READWRITE | (create ? SQLITE_OPEN_CREATE : 0)) |
        SQLITE_OPEN_NOMUTEX;
    // A new file is made 0600 first: SQLite would make it, and then its journals, with its own
    // mode less the umask.
    if (access == Access::ReadWrite && create && !privatefiles::createEmpty(path))
        return false;
    if (sqlite3_open_v2(path.toUtf8().constData(), &db_, flags, nullptr) != SQLITE_OK) {
        close();
        return false;
    }
    sqlite3_extended_result_codes(db_, 1);
    sqlite3_busy_timeout(db_, busyTimeout());
    // Sorts and temporary tables stay in memory: a temporary file would hold records in the
    // clear, whatever the database's key.
    // 4 KiB pages like plain files: a quarter of the pages to encrypt and authenticate. Every
    // connection sets it before keying, for the main file and for what it attaches.
    if (!exec("PRAGMA temp_store=MEMORY") || !exec("PRAGMA cipher_default_page_size = 4096")) {
        close();
        return false;
    }
    return true;
}

bool SqlConnection::open(const QString& path, bool create, const QByteArray& key, Access access) {
    if (key.isEmpty())
        return openUnkeyed(path, create, access);
    auto keyWith = [&](const QByteArray& raw) {
        return !raw.isEmpty() && openUnkeyed(path, create, access) &&
               sqlite3_key(db_, raw.constData(), static_cast<int>(raw.size())) == SQLITE_OK;
    };
    if (cipherkey::isRaw(key)) { // used as it is; a wrong one is noticed at the first read
        if (keyWith(cipherkey::rawKeyText(key)))
            return true;
        close();
        return false;
    }
    const QByteArray salt = cipherkey::saltOf(path);
    if (salt.isEmpty()) { // a new file: it gets the salt of its password's files
        if (keyWith(cipherkey::rawKey(key, cipherkey::saltForNewFiles(key), cipherkey::iterations)))
            return true;
        close();
        return false;
    }
    // The rounds are not written in the file: the current ones, then those of older files.
    for (const int rounds : cipherkey::roundsToTry(key)) {
        if (!keyWith(cipherkey::rawKey(key, salt, rounds))) {
            close();
            return false;
        }
        if (schemaReadable(db_, "main")) {
            cipherkey::remember(key, salt, rounds);
            return true;
        }
    }
    // Neither: a wrong key, a foreign or damaged file; the caller's first read says so.
    return true;
}

void SqlConnection::close() {
    statements_.clear();
    if (db_) {
        sqlite3_close_v2(db_);
        db_ = nullptr;
    }
}

bool SqlConnection::exec(const char* sql) {
    return db_ && sqlite3_exec(db_, sql, nullptr, nullptr, nullptr) == SQLITE_OK;
}

SqlStatement& SqlConnection::cached(const QString& sql) {
    auto it = statements_.find(sql);
    if (it == statements_.end())
        it = statements_.insert(sql, std::make_shared<SqlStatement>(db_, sql));
    SqlStatement& stmt = **it;
    stmt.reset();
    return stmt;
}

bool SqlConnection::attach(const QString& path, const char* schema, const QByteArray& key) {
    // ATTACH makes a missing file; it is made private first, as open() does.
    if (sqlite3_db_readonly(db_, "main") == 0 && !privatefiles::createEmpty(path))
        return false;
    auto attachWith = [&](const QByteArray& raw) {
        SqlStatement stmt(
            db_, QStringLiteral("ATTACH DATABASE ?1 AS %1 KEY ?2").arg(QLatin1String(schema)));
        if (!stmt.isValid())
            return false;
        const QByteArray utf8Path = path.toUtf8();
        // A zero-length blob, not NULL: NULL would make SQLCipher reuse the main key.
        return sqlite3_bind_text(stmt.handle(), 1, utf8Path.constData(),
                                 static_cast<int>(utf8Path.size()),
                                 SQLITE_TRANSIENT) == SQLITE_OK &&
               sqlite3_bind_blob(stmt.handle(), 2, raw.isEmpty() ? "" : raw.constData(),
                                 static_cast<int>(raw.size()), SQLITE_TRANSIENT) == SQLITE_OK &&
               stmt.step() == SQLITE_DONE;
    };
    if (key.isEmpty())
        return attachWith(QByteArray());
    if (cipherkey::isRaw(key)) {
        if (attachWith(cipherkey::rawKeyText(key)) && schemaReadable(db_, schema))
            return true;
        exec(QStringLiteral("DETACH DATABASE %1").arg(QLatin1String(schema)));
        return false;
    }
    const QByteArray salt = cipherkey::saltOf(path);
    if (salt.isEmpty())
        return attachWith(
            cipherkey::rawKey(key, cipherkey::saltForNewFiles(key), cipherkey::iterations));
    for (const int rounds : cipherkey::roundsToTry(key)) {
        if (attachWith(cipherkey::rawKey(key, salt, rounds)) && schemaReadable(db_, schema)) {
            cipherkey::remember(key, salt, rounds);
            return true;
        }
        exec(QStringLiteral("DETACH DATABASE %1").arg(QLatin1String(schema)));
    }
    return false;
}

QString SqlConnection::lastError() const {
    return db_ ? QString::fromUtf8(sqlite3_errmsg(db_)) : QStringLiteral("not open");
}
