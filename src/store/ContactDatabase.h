// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "store/RecordStore.h"

#include <QHash>
#include <QString>
#include <QStringList>
#include <vector>

// The one open contacts database: its file, its password, the work tables beside the program
// and the rewrite of the table in tree order. The dialogs around these steps belong to the
// window; this class does what happens to the tables.
class ContactDatabase {
public:
    ContactDatabase(RecordStore& store, QString programDirectory);

    static QString alias() { return QStringLiteral("人际库"); }
    static QString workAlias() { return QStringLiteral("临时库"); }
    // The last deleted branch, kept so that the delete can be taken back.
    static QString undoAlias() { return QStringLiteral("撤销库"); }

    RecordStore& store() { return store_; }
    // The 项目编号 for a new person or group: above every number in the table and in the
    // clipboard, so that a number freed by a cut is not handed out while it may be pasted back.
    // Leaves 人际库 selected.
    int nextItemNumber();
    // Selects 人际库 and moves to the first record of the person or group; false when none.
    bool goToPerson(int itemNumber);
    // Writes `values` to every record of the person or group, only the fields that differ from
    // what they hold. Leaves 人际库 selected.
    [[nodiscard]] bool writeItem(int itemNumber, const QList<Assignment>& values);
    // 人际库 for reading: neither the current table nor any current record moves.
    TableReader contacts() const { return store_.table(alias()); }
    // The record numbers (1-based) of the person or group in 人际库, in table order, from an
    // index rebuilt after the table changed; selects nothing.
    std::vector<int> recordsOf(int itemNumber);
    // The tree positions (项目索引) of every record of the person or group, in table order.
    std::vector<int> positionsOf(int itemNumber);
    bool isOpen() const { return open_; }
    const QString& path() const { return path_; }
    const QString& password() const { return password_; }
    const QString& programDirectory() const { return programDirectory_; }
    // Initial directory of the new/open dialogs as configured (may be empty).
    const QString& defaultDirectory() const { return defaultDirectory_; }
    void setDefaultDirectory(const QString& directory) { defaultDirectory_ = directory; }
    // 临时库.edb while no database is open; with one open, a clipboard of that database's own
    // (临时库-<id of its path>.edb), so that a cut branch can outlive a crash.
    QString workTablePath() const;
    // `path` is a file of the open database or of its work table: no output may go there.
    bool ownsFile(const QString& path) const;
    static QString ownFileMessage(const QString& path);
    QString sortTablePath() const; // 排序库.edb
    // 撤销库-<id of its path>.edb: the last deleted branch of the open database.
    QString undoTablePath() const;
    // Opens 撤销库 under the database's key, made once a run (later deletions reuse it: they
    // empty it in the write that fills it); false leaves it closed.
    [[nodiscard]] bool createUndoTable();
    // Closes 撤销库 and deletes its files: the deletion can no longer be taken back.
    void dropUndoTable();

    // Creates 临时库 afresh (empty) and opens it under its alias, under the key of the database
    // it serves, so that nothing copied from an encrypted database is ever stored in the clear.
    // A clipboard still holding a cut branch of this database is opened as it is instead.
    [[nodiscard]] bool createWorkTables(const QString& password = QString());

    // The clipboard holds a cut branch that is not pasted yet: it may be the only copy, so the
    // clipboard is kept beyond the end of the program. Marked before the branch is deleted.
    bool cutPending() const;
    [[nodiscard]] bool markCutPending();
    // Best effort: a mark left behind is checked against the table at the next open.
    void clearCutPending();

    // True when the last open or create failed because another process has the file open.
    bool lastFailureWasInUse() const;
    // The last open failed for a reason worth telling (in use, damaged, a replacement cut short,
    // a side file in the way, mismatched files) rather than on a wrong password.
    bool lastFailureHasReason() const;
    // The tree found the table's structure broken: the open is refused as for a damaged file.
    void refuseAsDamaged();
    static QString inUseMessage(const QString& path);
    // What the user is told when a table file could not be opened, by the store's reason.
    static QString openFailureMessage(RecordStore::OpenFailure failure, const QString& path,
                                      const QString& inTheWay = {});
    // What the user is told about a failed open or create of `path`.
    QString openFailureMessage(const QString& path) const;

    // Closes 人际库; no database is open afterwards.
    void close();
    // A new, empty database at `path` (the tree seeds it). False leaves none open.
    bool createNew(const QString& path);
    // Opens `path` with `password`, upgrades an old layout and rewrites it in tree order.
    // False (wrong password, unreadable file) leaves none open.
    bool open(const QString& path, const QString& password);
    // The first half of open: the table as it is on disk, nothing written yet, so that its
    // structure can be checked before an upgrade or a re-sort changes the files.
    bool openAsStored(const QString& path, const QString& password);
    // The second half: the old layout upgraded and the rows in tree order, as one action.
    // False closes the database.
    bool bringUpToDate();

    bool upgradeOldTable();
    // Rewrites 人际库 in ascending 项目索引; the password stays.
    bool resortTable();

    enum class PasswordChange { WrongOldPassword, Mismatch, Changed, Failed };
    PasswordChange changePassword(const QString& oldPassword, const QString& newPassword,
                                  const QString& repeated);
    // Sets (or with an empty text removes) the password of the open database.
    bool setPassword(const QString& password);

    // Exit: every item but the top one collapsed (open-group icons back to closed), all tables
    // closed, the work files deleted (but a clipboard holding a cut branch).
    void shutdown();
    bool collapseStoredTree();
    void deleteWorkFiles();

private:
    // recordsOf with 人际库 selected.
    std::vector<int> rowsOf(int itemNumber);

    RecordStore& store_;
    bool damaged_ = false;
    QHash<int, int> firstRow_;   // 项目编号 → its first row (0-based)
    std::vector<int> nextRow_;   // row → the next row with the same 项目编号, −1 at the end
    std::vector<int> positions_; // row → 项目索引
    quint64 indexedStamp_ = 0;
    QString programDirectory_;
    bool open_ = false;
    QString path_;
    QString password_;
    QString defaultDirectory_;
};

// The default directory of the database dialogs, with the folder decoration written into it.
struct DataFolder {
    QString directory;        // what the dialogs start in (Documents/Quelmora when none is set)
    QString defaultDirectory; // the configured value without a trailing separator, may be empty
};
// Gives the configured directory, or Documents/Quelmora (created when missing) when none is
// configured, the program's icon the freedesktop way: a .directory file naming quelmora.png.
DataFolder decorateDataFolder(const QString& configured, const QString& programDirectory,
                              const QString& documentsFolder);
