#include "store/ContactDatabase.h"

#include "store/ContactSchema.h"
#include "store/RecordStore.h"
#include "store/TableFiles.h"
#include "store/TextCodec.h"
#include "tree/TreeTable.h"

#include <QDir>
#include <QFile>

ContactDatabase::ContactDatabase(RecordStore& store, QString programDirectory)
    : store_(store), programDirectory_(std::move(programDirectory)) {}

QString ContactDatabase::workTablePath() const {
    return QDir(programDirectory_).filePath(QStringLiteral("临时库.edb"));
}

QString ContactDatabase::sortTablePath() const {
    return QDir(programDirectory_).filePath(QStringLiteral("排序库.edb"));
}

bool ContactDatabase::createWorkTables() {
    store_.closeTable(workAlias());
    return createContactTable(store_, workTablePath()) &&
           store_.openTable(workTablePath(), workAlias());
}

void ContactDatabase::close() {
    store_.closeTable(alias());
    open_ = false;
}

bool ContactDatabase::createNew(const QString& path, const QStringList& groups) {
    close();
    path_ = path;
    password_.clear();
    if (!createContactTable(store_, path) || !store_.openTable(path, alias()))
        return false;
    RecordStore::Action action(store_);
    open_ = true;
    store_.selectTable(alias());
    if (!treetable::addRootRecord(store_) || !addDefaultGroups(0, groups)) {
        close();
        return false;
    }
    return true;
}

bool ContactDatabase::open(const QString& path, const QString& password,
                           const QStringList& groups) {
    close();
    path_ = path;
    password_ = password;
    if (!store_.openTable(path, alias(), password))
        return false;
    RecordStore::Action action(store_);
    if (!upgradeOldTable() || !resortTable()) {
        close();
        return false;
    }
    open_ = true;
    store_.selectTable(alias());
    if (store_.recordCount() == 0 &&
        (!treetable::addRootRecord(store_) || !addDefaultGroups(0, groups))) {
        close();
        return false;
    }
    return true;
}

bool ContactDatabase::upgradeOldTable() {
    store_.selectTable(alias());
    if (store_.fieldName(QStringLiteral("职务")) == QStringLiteral("职务") &&
        !store_.renameField(QStringLiteral("职务"), QStringLiteral("职位")))
        return false;
    if (!store_.fieldName(QStringLiteral("客户类别")).isEmpty())
        return true;
    // The copy carries the database's password from the start, so that no part of an
    // encrypted database is ever written in the clear.
    const QString sortPath = sortTablePath();
    store_.closeTable(sortPath);
    if (!createContactTable(store_, sortPath) || !store_.openTable(sortPath) ||
        !store_.setPassword(password_) || !store_.appendFrom(alias())) {
        store_.closeTable(sortPath);
        return false;
    }
    store_.closeTable(alias());
    store_.selectTable(sortPath);
    const bool copied = store_.copyInto(path_);
    store_.closeTable(sortPath);
    return copied && store_.openTable(path_, alias(), password_);
}

bool ContactDatabase::resortTable() {
    return store_.selectTable(alias()) && store_.reorderBy(contact::itemIndex);
}

bool ContactDatabase::addDefaultGroups(int item, const QStringList& groups) {
    RecordStore::Action action(store_);
    store_.selectTable(alias());
    return treetable::addDefaultGroups(store_, item, groups) && resortTable();
}

ContactDatabase::PasswordChange ContactDatabase::changePassword(const QString& oldPassword,
                                                                const QString& newPassword,
                                                                const QString& repeated) {
    if (oldPassword != password_)
        return PasswordChange::WrongOldPassword;
    if (newPassword != repeated)
        return PasswordChange::Mismatch;
    return setPassword(newPassword) ? PasswordChange::Changed : PasswordChange::Failed;
}

bool ContactDatabase::setPassword(const QString& password) {
    if (!open_ || !store_.selectTable(alias()) || !store_.setPassword(password))
        return false;
    password_ = password;
    return true;
}

void ContactDatabase::collapseStoredTree() {
    if (!open_ || !store_.selectTable(alias()))
        return;
    // Only the records that change are written: at 100,000 persons most are already closed.
    store_.replaceWhere(
        [](const RecordView& r) {
            return r.integer(contact::itemIndex) != 0 &&
                   (r.logical(contact::expanded) || r.integer(contact::iconIndex) == 6);
        },
        {Assignment(contact::expanded, QVariant(false)),
         Assignment(contact::iconIndex, Expression([](const RecordView& r) {
                        const int icon = r.integer(contact::iconIndex);
                        return icon == 6 ? 4 : icon;
                    })),
         Assignment(contact::selectedIconIndex, Expression([](const RecordView& r) {
                        return r.integer(contact::iconIndex) == 6
                                   ? 5
                                   : r.integer(contact::selectedIconIndex);
                    }))});
}

void ContactDatabase::deleteWorkFiles() {
    for (const QString& name : {QStringLiteral("排序库.edb"), QStringLiteral("排序库.edt"),
                                QStringLiteral("临时库.edb"), QStringLiteral("临时库.edt")}) {
        const QString file = QDir(programDirectory_).filePath(name);
        QFile::remove(file);
        QFile::remove(file + QStringLiteral("-journal"));
    }
}

void ContactDatabase::shutdown() {
    collapseStoredTree();
    store_.closeAllTables();
    open_ = false;
    deleteWorkFiles();
}

DataFolder decorateDataFolder(const QString& configured, const QString& programDirectory,
                              const QString& documentsFolder) {
    QString directory = configured;
    while (directory.size() > 1 && (directory.endsWith(u'/') || directory.endsWith(u'\\')))
        directory.chop(1);
    DataFolder result;
    result.defaultDirectory = directory;
    if (directory.isEmpty()) {
        directory = QDir(documentsFolder).filePath(QStringLiteral("Quelmora"));
        QDir().mkpath(directory);
    }
    result.directory = directory;
    QFile ini(QDir(directory).filePath(QStringLiteral("desktop.ini")));
    if (ini.open(QIODevice::WriteOnly | QIODevice::Truncate))
        ini.write(QByteArray("[.ShellClassInfo]\r\nIconFile=") +
                  textcodec::encodeGbk(programDirectory) + QByteArray("\\ICON.DLL\r\nIconIndex=0"));
    return result;
}
