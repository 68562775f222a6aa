// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Thin RAII wrapper over SQLCipher's C API (never QtSql: libsqlite3 and libsqlcipher export the
// same unversioned symbols, and whichever loads first would win).
#include <sqlite3.h>

#include <QByteArray>
#include <QByteArrayView>
#include <QHash>
#include <QString>
#include <QStringView>
#include <memory>

class SqlStatement {
public:
    SqlStatement() = default;
    SqlStatement(sqlite3* db, const QString& sql);
    ~SqlStatement();
    SqlStatement(SqlStatement&& other) noexcept;
    SqlStatement& operator=(SqlStatement&& other) noexcept;
    SqlStatement(const SqlStatement&) = delete;
    SqlStatement& operator=(const SqlStatement&) = delete;

    bool isValid() const { return stmt_ != nullptr; }
    sqlite3_stmt* handle() const { return stmt_; }

    void bindNull(int index);
    void bindInt(int index, qint64 value);
    void bindDouble(int index, double value);
    void bindText(int index, QStringView text);
    void bindBlob(int index, const QByteArray& bytes);
    void bindValue(int index, sqlite3_value* value);

    // SQLITE_ROW, SQLITE_DONE or an error code (also that of a bind that failed since the last
    // reset: nothing is stepped then).
    int step();
    // Ready for the next use: reset and bindings cleared.
    void reset();

    int columnType(int column) const { return sqlite3_column_type(stmt_, column); }
    qint64 columnInt(int column) const { return sqlite3_column_int64(stmt_, column); }
    double columnDouble(int column) const { return sqlite3_column_double(stmt_, column); }
    QString columnText(int column) const;
    // A text column's UTF-8 bytes, valid until the next step or reset.
    // The text as stored (our files are UTF-16): no conversion, valid until the next step.
    QStringView columnText16(int column) const {
        const auto* data = static_cast<const char16_t*>(sqlite3_column_text16(stmt_, column));
        return QStringView(data, data ? sqlite3_column_bytes16(stmt_, column) / 2 : 0);
    }
    QByteArray columnBlob(int column) const;
    sqlite3_value* columnValue(int column) const { return sqlite3_column_value(stmt_, column); }

private:
    void noteBind(int rc);

    sqlite3_stmt* stmt_ = nullptr;
    int bindFailure_ = SQLITE_OK;
};

class SqlConnection {
public:
    SqlConnection() = default;
    ~SqlConnection();
    SqlConnection(const SqlConnection&) = delete;
    SqlConnection& operator=(const SqlConnection&) = delete;

    // Opens an existing file read-write (create = false never creates one) with the password
    // given (empty: a plain file), its key derived as in cipherkey. A wrong password is only
    // noticed at the first read. A read-only connection attaches its other files read-only too.
    enum class Access { ReadWrite, ReadOnly };
    bool open(const QString& path, bool create, const QByteArray& key,
              Access access = Access::ReadWrite);
    void close();
    bool isOpen() const { return db_ != nullptr; }
    sqlite3* handle() const { return db_; }

    bool exec(const char* sql);
    bool exec(const QString& sql) { return exec(sql.toUtf8().constData()); }
    // A prepared statement kept for the life of the connection; reset before it is returned.
    SqlStatement& cached(const QString& sql);

    // ATTACH with an explicit password: an empty one attaches a plain file rather than reusing
    // the main file's key. False when the file does not open with it.
    bool attach(const QString& path, const char* schema, const QByteArray& key);

    QString lastError() const;

    // How long a write waits for another connection's lock before it fails (new connections).
    static void setBusyTimeout(int milliseconds);
    static int busyTimeout();

private:
    bool openUnkeyed(const QString& path, bool create, Access access);

    sqlite3* db_ = nullptr;
    QHash<QString, std::shared_ptr<SqlStatement>> statements_;
};
