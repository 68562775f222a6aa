// SPDX-License-Identifier: GPL-3.0-or-later
#include "store/TableFiles.h"

#include "platform/PrivateFiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QUuid>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

TablePaths TablePaths::of(const QString& path) {
    QString base = QDir::cleanPath(QFileInfo(path).absoluteFilePath());
    QString edb = base;
    if (base.endsWith(QStringLiteral(".edb"), Qt::CaseInsensitive))
        base.chop(4);
    else
        edb = base + QStringLiteral(".edb");
    return TablePaths{edb, base + QStringLiteral(".edt")};
}

TablePaths TablePaths::staging() const {
    return TablePaths{edb + QStringLiteral("~new"), edt + QStringLiteral("~new")};
}

namespace tablefiles {

QString infoValue(SqlConnection& conn, const char* schema, const char* key) {
    SqlStatement q(
        conn.handle(),
        QStringLiteral("SELECT value FROM %1.info WHERE key = ?1").arg(QLatin1String(schema)));
    if (!q.isValid())
        return QString();
    q.bindText(1, QString::fromLatin1(key));
    return q.step() == SQLITE_ROW ? q.columnText(0) : QString();
}

bool isFileInfoKey(const QString& key) {
    static const QStringList own{QStringLiteral("format"),     QStringLiteral("version"),
                                 QStringLiteral("pair"),       QStringLiteral("part"),
                                 QStringLiteral("generation"), QStringLiteral("edt_generation")};
    return own.contains(key);
}

QList<std::pair<QString, QString>> carriedInfo(SqlConnection& conn) {
    QList<std::pair<QString, QString>> values;
    SqlStatement q(conn.handle(), QStringLiteral("SELECT key, value FROM main.info"));
    while (q.step() == SQLITE_ROW)
        if (!isFileInfoKey(q.columnText(0)))
            values.append({q.columnText(0), q.columnText(1)});
    return values;
}

bool syncFile(const QString& path) {
    // Never blocks on a pipe put in a file's place; only files and folders are flushed.
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return false;
    struct stat info {};
    const bool synced = ::fstat(fd, &info) == 0 &&
                        (S_ISREG(info.st_mode) || S_ISDIR(info.st_mode)) && ::fsync(fd) == 0;
    ::close(fd);
    return synced;
}

bool belongsTo(const TablePaths& paths, const QString& path) {
    const QFileInfo target(path);
    const QFileInfo edb(paths.edb), edt(paths.edt);
    for (const QFileInfo& own : {edb, edt})
        if (target.exists() && own.exists() &&
            target.canonicalFilePath() == own.canonicalFilePath())
            return true;
    const QString folder = QFileInfo(target.absolutePath()).canonicalFilePath();
    if (folder.isEmpty() || folder != QFileInfo(edb.absolutePath()).canonicalFilePath())
        return false;
    // Every side file's name begins with the name of the file it belongs to.
    return target.fileName().startsWith(edb.fileName()) ||
           target.fileName().startsWith(edt.fileName());
}

bool isAbsentOrRegular(const QString& path) {
    struct stat info {};
    if (::lstat(QFile::encodeName(path).constData(), &info) != 0)
        return errno == ENOENT;
    return S_ISREG(info.st_mode);
}

std::optional<QByteArray> readSideFile(const QString& path, qint64 limit) {
    const int fd =
        ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return std::nullopt;
    struct stat info {};
    std::optional<QByteArray> bytes;
    if (::fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && info.st_size <= limit) {
        QByteArray read(static_cast<qsizetype>(info.st_size), '\0');
        const ssize_t got = ::read(fd, read.data(), static_cast<size_t>(read.size()));
        if (got >= 0) {
            read.truncate(got);
            bytes = read;
        }
    }
    ::close(fd);
    return bytes;
}

namespace {

void removeJournals(const QString& file) {
    QFile::remove(file + QStringLiteral("-journal"));
    QFile::remove(file + QStringLiteral("-wal"));
    QFile::remove(file + QStringLiteral("-shm"));
}

// The application id "QLMR" in the SQLite header names a plain file as ours to file(1) and
// the desktop's file types (an encrypted file hides it with the rest of its first page).
const char* schemaSql = "PRAGMA encoding='UTF-16le';"
                        "PRAGMA application_id=1363955026;"
                        "CREATE TABLE info(key TEXT PRIMARY KEY, value);";

} // namespace

void removeStaleMasterJournals(const TablePaths& paths) {
    if (QFileInfo::exists(paths.edb + QStringLiteral("-journal")) ||
        QFileInfo::exists(paths.edt + QStringLiteral("-journal")))
        return; // a journal still to be rolled back may need its master
    const QFileInfo edb(paths.edb);
    const QStringList leftovers = edb.dir().entryList({edb.fileName() + QStringLiteral("-mj*")},
                                                      QDir::Files | QDir::Hidden | QDir::System);
    for (const QString& name : leftovers)
        QFile::remove(edb.dir().filePath(name));
}

bool isRegularFile(const QString& path) {
    struct stat info {};
    return ::stat(QFile::encodeName(path).constData(), &info) == 0 && S_ISREG(info.st_mode);
}

bool exists(const TablePaths& paths) {
    // Only regular files: a pipe or a device in their place would block every read.
    return isRegularFile(paths.edb) && isRegularFile(paths.edt);
}

namespace {

// The pair id a file carries when it opens with the key as that part of one of our tables.
QString pairIdOf(const QString& file, const QByteArray& key, const char* part) {
    if (!isRegularFile(file))
        return QString();
    SqlConnection conn;
    if (!conn.open(file, false, key))
        return QString();
    if (infoValue(conn, "main", "format") != QLatin1String("quelmora-table") ||
        infoValue(conn, "main", "part") != QLatin1String(part))
        return QString();
    return infoValue(conn, "main", "pair");
}

QString oldCopyOf(const QString& file) {
    return file + QStringLiteral("~old");
}

QString markerDraftOf(const TablePaths& paths) {
    return paths.swapMarker() + QStringLiteral("~tmp");
}

} // namespace

Recovery recover(const TablePaths& paths, const QByteArray& key, QString* inTheWay) {
    const TablePaths staging = paths.staging();
    for (const QString& side : {paths.swapMarker(), paths.edb + QStringLiteral("-journal"),
                                paths.edt + QStringLiteral("-journal"), staging.edb, staging.edt}) {
        if (!isAbsentOrRegular(side)) {
            if (inTheWay)
                *inTheWay = side;
            return Recovery::SideFileInTheWay;
        }
    }
    // A marker holds a pair id and nothing else. It is written whole under a temporary name
    // and renamed (older versions wrote it in place, before any file was moved), so an empty
    // one is from a replacement that never began.
    const bool marked = isRegularFile(paths.swapMarker());
    const std::optional<QByteArray> marker =
        marked ? readSideFile(paths.swapMarker(), 64) : std::nullopt;
    if (marked && !marker)
        return Recovery::Unverified;
    const QString expected = marked ? QString::fromLatin1(*marker).trimmed() : QString();
    if (!expected.isEmpty()) {
        // Each part is either still staged or already moved in; both must be the new pair.
        auto incoming = [](const QString& staged, const QString& real) {
            return isRegularFile(staged) ? staged : real;
        };
        const QString edbId = pairIdOf(incoming(staging.edb, paths.edb), key, "edb");
        const QString edtId = pairIdOf(incoming(staging.edt, paths.edt), key, "edt");
        // Without the id in the marker any pair could be moved in: another database's too.
        if (edbId != expected || edtId != expected)
            return Recovery::Unverified;
        for (const auto& [from, to] :
             {std::pair(staging.edt, paths.edt), std::pair(staging.edb, paths.edb)}) {
            if (isRegularFile(from)) {
                removeJournals(to);
                if (::rename(QFile::encodeName(from).constData(),
                             QFile::encodeName(to).constData()) != 0)
                    return Recovery::Unverified;
            }
        }
        syncFile(QFileInfo(paths.edb).absolutePath());
    } else {
        QFile::remove(staging.edb);
        QFile::remove(staging.edt);
    }
    QFile::remove(paths.swapMarker());
    QFile::remove(markerDraftOf(paths));
    removeJournals(staging.edb);
    removeJournals(staging.edt);
    QFile::remove(oldCopyOf(paths.edt)); // a replacement's spare name, never needed now
    return Recovery::Done;
}

bool replaceWith(const TablePaths& target, const TablePaths& staging, const QString& pairId,
                 Flush flush) {
    const QString dir = QFileInfo(target.edb).absolutePath();
    const auto syncFile = [flush](const QString& path) {
        return flush == Flush::Never || tablefiles::syncFile(path);
    };
    if (!syncFile(staging.edb) || !syncFile(staging.edt))
        return false;
    // A second name for the old .edt, to put it back should the .edb refuse to be replaced.
    const QString backup = oldCopyOf(target.edt);
    QFile::remove(backup);
    const bool hasBackup =
        isRegularFile(target.edt) && (::link(QFile::encodeName(target.edt).constData(),
                                             QFile::encodeName(backup).constData()) == 0 ||
                                      QFile::copy(target.edt, backup));
    if (isRegularFile(target.edt) && !hasBackup)
        return false;
    // The marker is written whole under another name and renamed into place: whoever finds it
    // finds the complete pair id.
    const QString draft = markerDraftOf(target);
    QFile::remove(draft);
    {
        QFile marker(draft);
        const QByteArray id = pairId.toLatin1();
        const bool written = privatefiles::createEmpty(draft) &&
                             marker.open(QIODevice::WriteOnly) && marker.write(id) == id.size() &&
                             marker.flush();
        marker.close();
        if (!written || !syncFile(draft) ||
            ::rename(QFile::encodeName(draft).constData(),
                     QFile::encodeName(target.swapMarker()).constData()) != 0 ||
            !syncFile(dir)) {
            QFile::remove(draft);
            QFile::remove(target.swapMarker()); // nothing was moved yet
            QFile::remove(backup);
            return false;
        }
    }
    // The old pair's journals belong to the old content; left behind they would be "rolled
    // back" into the new files.
    removeJournals(target.edb);
    removeJournals(target.edt);
    auto move = [](const QString& from, const QString& to) {
        return ::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) ==
               0;
    };
    if (!move(staging.edt, target.edt)) {
        QFile::remove(target.swapMarker()); // nothing was moved
        QFile::remove(backup);
        return false;
    }
    if (!move(staging.edb, target.edb)) {
        // The .edb cannot be replaced (immutable, say): the old .edt goes back, so the pair
        // stays whole under its old key instead of half new.
        if (!hasBackup || !move(backup, target.edt))
            return false; // the marker stays: the next open finishes the new pair
        QFile::remove(target.swapMarker());
        syncFile(dir);
        return false;
    }
    syncFile(dir);
    QFile::remove(target.swapMarker());
    QFile::remove(backup);
    syncFile(dir);
    return true;
}

void remove(const TablePaths& paths) {
    for (const QString& file : {paths.edb, paths.edt}) {
        QFile::remove(file);
        removeJournals(file);
    }
}

PairWriter::~PairWriter() {
    abandon();
}

bool PairWriter::begin(const TablePaths& target, const QByteArray& key, const FieldList& fields,
                       const QList<std::pair<QString, QString>>& carried, Flush flush) {
    abandon();
    target_ = target;
    flush_ = flush;
    staging_ = target.staging();
    if (recover(target, key) != Recovery::Done)
        return false;
    remove(staging_);
    if (!QDir().mkpath(QFileInfo(target.edb).absolutePath()))
        return false;
    active_ = true;
    pairId_ = QUuid::createUuid().toString(QUuid::WithoutBraces);
    const QString& pairId = pairId_;

    QString fixedColumns, memoColumns, blobColumns, fixedParams, memoParams, blobParams;
    for (int i = 0; i < fields.size(); ++i) {
        const QString column = QStringLiteral(", ") + columnName(i + 1);
        const QString param = QStringLiteral(", ?");
        if (fields[i].type == FieldType::Memo) {
            memoColumns += column;
            memoParams += param;
        } else if (fields[i].type == FieldType::Bytes) {
            blobColumns += column;
            blobParams += param;
        } else {
            fixedColumns += column;
            fixedParams += param;
        }
    }

    // One transaction per file, without a journal: nothing refers to a staged file before
    // replaceWith has flushed it and named it in its marker, and one cut short is deleted.
    auto prepareFile = [&](SqlConnection& conn, const QString& path, const char* part) {
        if (!conn.open(path, true, key) || !conn.exec("PRAGMA journal_mode=OFF") ||
            !conn.exec("PRAGMA synchronous=OFF") || !conn.exec("BEGIN") || !conn.exec(schemaSql))
            return false;
        SqlStatement info(conn.handle(), QStringLiteral("INSERT INTO info VALUES(?, ?)"));
        const std::pair<const char*, QString> rows[] = {
            {"format", QStringLiteral("quelmora-table")},
            {"version", QString::number(formatVersion)},
            {"pair", pairId},
            {"part", QString::fromLatin1(part)}};
        for (const auto& [k, v] : rows) {
            info.reset();
            info.bindText(1, QString::fromLatin1(k));
            info.bindText(2, v);
            if (info.step() != SQLITE_DONE)
                return false;
        }
        if (qstrcmp(part, "edb") == 0)
            for (const auto& [k, v] : carried) {
                if (isFileInfoKey(k))
                    continue;
                info.reset();
                info.bindText(1, k);
                info.bindText(2, v);
                if (info.step() != SQLITE_DONE)
                    return false;
            }
        return true;
    };
    if (!prepareFile(edb_, staging_.edb, "edb") || !prepareFile(edt_, staging_.edt, "edt")) {
        abandon();
        return false;
    }
    if (!edb_.exec("CREATE TABLE fields(pos INTEGER PRIMARY KEY, name TEXT NOT NULL, "
                   "type INTEGER NOT NULL, width INTEGER NOT NULL, role INTEGER NOT NULL "
                   "DEFAULT 0)") ||
        !edb_.exec(QStringLiteral("CREATE TABLE records(seq INTEGER PRIMARY KEY, ord REAL NOT NULL "
                                  "DEFAULT 0, del INTEGER NOT NULL DEFAULT 0, lmask INTEGER NOT "
                                  "NULL DEFAULT 0, pref INTEGER%1)")
                       .arg(fixedColumns)) ||
        !edt_.exec(
            QStringLiteral("CREATE TABLE memos(seq INTEGER PRIMARY KEY%1)").arg(memoColumns)) ||
        !edt_.exec(
            QStringLiteral("CREATE TABLE blobs(seq INTEGER PRIMARY KEY%1)").arg(blobColumns))) {
        abandon();
        return false;
    }
    SqlStatement field(edb_.handle(), QStringLiteral("INSERT INTO fields VALUES(?, ?, ?, ?, ?)"));
    for (int i = 0; i < fields.size(); ++i) {
        field.reset();
        field.bindInt(1, i + 1);
        field.bindText(2, fields[i].name);
        field.bindInt(3, static_cast<int>(fields[i].type));
        field.bindInt(4, fields[i].width);
        field.bindInt(5, static_cast<int>(fields[i].role));
        if (field.step() != SQLITE_DONE) {
            abandon();
            return false;
        }
    }
    fixedInsert_ = SqlStatement(
        edb_.handle(),
        QStringLiteral("INSERT INTO records(seq, ord, del, lmask, pref%1) VALUES(?, ?, ?, ?, ?%2)")
            .arg(fixedColumns, fixedParams));
    memoInsert_ = SqlStatement(
        edt_.handle(),
        QStringLiteral("INSERT INTO memos(seq%1) VALUES(?%2)").arg(memoColumns, memoParams));
    blobInsert_ = SqlStatement(
        edt_.handle(),
        QStringLiteral("INSERT INTO blobs(seq%1) VALUES(?%2)").arg(blobColumns, blobParams));
    if (!fixedInsert_.isValid() || !memoInsert_.isValid() || !blobInsert_.isValid()) {
        abandon();
        return false;
    }
    return true;
}

bool PairWriter::insert(SqlStatement& statement) {
    const bool ok = statement.step() == SQLITE_DONE;
    statement.reset();
    return ok;
}

bool PairWriter::commitStaged() {
    if (!active_ || staged_)
        return active_;
    fixedInsert_ = SqlStatement();
    memoInsert_ = SqlStatement();
    blobInsert_ = SqlStatement();
    const bool committed = edb_.exec("COMMIT") && edt_.exec("COMMIT");
    edb_.close();
    edt_.close();
    if (!committed) {
        abandon();
        return false;
    }
    staged_ = true;
    return true;
}

bool PairWriter::moveIntoPlace() {
    if (!active_ || !staged_)
        return false;
    active_ = false;
    staged_ = false;
    if (!replaceWith(target_, staging_, pairId_, flush_)) {
        // Once the marker stands, a part may be moved already: the next open finishes it.
        if (!QFile::exists(target_.swapMarker()))
            remove(staging_);
        return false;
    }
    return true;
}

void PairWriter::abandon() {
    fixedInsert_ = SqlStatement();
    memoInsert_ = SqlStatement();
    blobInsert_ = SqlStatement();
    edb_.close();
    edt_.close();
    if (active_)
        remove(staging_);
    active_ = false;
    staged_ = false;
}

} // namespace tablefiles
