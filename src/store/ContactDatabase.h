#pragma once

#include <QString>
#include <QStringList>

class RecordStore;

// The one open contacts database: its file, its password, the work tables beside the program
// and the rewrite of the table in tree order. The dialogs around these steps belong to the
// window; this class does what happens to the tables.
class ContactDatabase {
public:
    ContactDatabase(RecordStore& store, QString programDirectory);

    static QString alias() { return QStringLiteral("人际库"); }
    static QString workAlias() { return QStringLiteral("临时库"); }

    RecordStore& store() { return store_; }
    bool isOpen() const { return open_; }
    const QString& path() const { return path_; }
    const QString& password() const { return password_; }
    const QString& programDirectory() const { return programDirectory_; }
    // Initial directory of the new/open dialogs as configured (may be empty).
    const QString& defaultDirectory() const { return defaultDirectory_; }
    void setDefaultDirectory(const QString& directory) { defaultDirectory_ = directory; }
    QString workTablePath() const; // 临时库.edb
    QString sortTablePath() const; // 排序库.edb

    // Creates 临时库 afresh and opens it under its alias.
    bool createWorkTables();

    // Closes 人际库; no database is open afterwards.
    void close();
    // A new database at `path`: "我" and the groups below it. False leaves none open.
    bool createNew(const QString& path, const QStringList& groups);
    // Opens `path` with `password`, upgrades an old layout, rewrites it in tree order and gives
    // an empty table "我" and the groups. False (wrong password, unreadable file) leaves none open.
    bool open(const QString& path, const QString& password, const QStringList& groups);

    bool upgradeOldTable();
    // Rewrites 人际库 in ascending 项目索引; the password stays.
    bool resortTable();
    // The default groups as children of item i, then the rewrite in tree order.
    bool addDefaultGroups(int item, const QStringList& groups);

    enum class PasswordChange { WrongOldPassword, Mismatch, Changed, Failed };
    PasswordChange changePassword(const QString& oldPassword, const QString& newPassword,
                                  const QString& repeated);
    // Sets (or with an empty text removes) the password of the open database.
    bool setPassword(const QString& password);

    // Exit: every item but the top one collapsed (open-group icons back to closed), all tables
    // closed, the work files deleted.
    void shutdown();
    void collapseStoredTree();
    void deleteWorkFiles();

private:
    RecordStore& store_;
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
// Writes desktop.ini (the folder's icon) into the configured directory, or into
// Documents/Quelmora (created when missing) when none is configured.
DataFolder decorateDataFolder(const QString& configured, const QString& programDirectory,
                              const QString& documentsFolder);
