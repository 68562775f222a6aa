// SPDX-License-Identifier: GPL-3.0-or-later
#include "store/ContactDatabase.h"

#include "platform/PrivateFiles.h"
#include "store/SyncStatePath.h"

#include "store/ContactSchema.h"
#include "store/RecordStore.h"
#include "store/TableFiles.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <algorithm>

// Manages one contact database in a RecordStore: its main table, a work table for the clipboard,
// an undo table for a deleted branch and a short-lived sort table for upgrades. open goes through
// openAsStored and then bringUpToDate, which upgrades and sorts the table; close and shutdown
// remove the work files, except a work table that a pending cut still needs. path_, password_ and
// open_ describe the current database, and work file names follow from them. The store has one
// selected table at a time, so most methods select the table they need first, and many select the
// main table again before returning.
ContactDatabase::ContactDatabase(RecordStore& store, QString programDirectory)
    : store_(store), programDirectory_(std::move(programDirectory)) {}

namespace {

// A work file of the database at `path`, named by a digest of its path.
QString workFileOf(const QString& programDirectory, const QString& prefix, const QString& path) {
    // The first 16 hex digits, 8 bytes of the digest, go into the name. The same path gives the
    // same name in every run, so a work table left by an earlier run is found again, while two
    // databases do not share one.
    const QByteArray id =
        QCryptographicHash::hash(TablePaths::of(path).edb.toUtf8(), QCryptographicHash::Sha256)
            .toHex()
            .left(16);
    return QDir(programDirectory)
        .filePath(prefix + QStringLiteral("-%1.edb").arg(QString::fromLatin1(id)));
}

} // namespace

// The name depends on open_: a closed database gets the shared 临时库.edb, an open one its own file.
// Code that wants the database's own work file must ask while open_ is still true.
QString ContactDatabase::workTablePath() const {
    if (!open_)
        return QDir(programDirectory_).filePath(QStringLiteral("临时库.edb"));
    return workFileOf(programDirectory_, QStringLiteral("临时库"), path_);
}

// Unlike the work table's path, this one ignores open_ and follows path_ alone, so callers check
// one of the two first.
QString ContactDatabase::undoTablePath() const {
    return workFileOf(programDirectory_, QStringLiteral("撤销库"), path_);
}

bool ContactDatabase::createUndoTable() {
    if (!open_)
        return false;
    // Made once a run, under the database's key from its first byte: a deleted branch is never
    // stored in the clear. No later run reads it (dropped at the next open), so nothing of it
    // is flushed to the disk.
    if (store_.isOpen(undoAlias())) {
        store_.selectTable(alias());
        return true;
    }
    const QString path = undoTablePath();
    if (createContactTable(store_, path, password_, RecordStore::Keeping::ThisRunOnly) &&
        store_.openTable(path, undoAlias(), password_) && store_.keepForThisRunOnly()) {
        store_.selectTable(alias());
        return true;
    }
    dropUndoTable();
    return false;
}

// May be called when there is no undo table. The table is closed before its files are removed, and
// an empty path_ means there is no database to derive a file name from.
void ContactDatabase::dropUndoTable() {
    store_.closeTable(undoAlias());
    if (!path_.isEmpty())
        tablefiles::remove(TablePaths::of(undoTablePath()));
    store_.selectTable(alias());
}

namespace {

// The marker lies beside the work table, with "~cut" after the full file name. While it exists,
// close, deleteWorkFiles and createWorkTables keep that work table.
QString cutMarkerOf(const QString& workTable) {
    return workTable + QStringLiteral("~cut");
}

} // namespace

// Takes the larger of the two tables' next numbers, so that persons in the clipboard and in the
// database do not collide: 12 from the main table and 15 from the work table give 15. Without a
// work table the 1 gives way to the main table's number.
int ContactDatabase::nextItemNumber() {
    int next = 1;
    if (store_.selectTable(workAlias()))
        next = ::nextItemNumber(store_);
    store_.selectTable(alias());
    return std::max(next, ::nextItemNumber(store_));
}

bool ContactDatabase::cutPending() const {
    return open_ && QFile::exists(cutMarkerOf(workTablePath()));
}

bool ContactDatabase::markCutPending() {
    if (!open_)
        return false;
    const QString marker = cutMarkerOf(workTablePath());
    if (!privatefiles::writeFile(marker, QByteArray()))
        return false;
    // On disk before the branch is deleted from the database.
    return tablefiles::syncFile(marker) && tablefiles::syncFile(programDirectory_);
}

void ContactDatabase::clearCutPending() {
    if (open_)
        QFile::remove(cutMarkerOf(workTablePath()));
}

QString ContactDatabase::sortTablePath() const {
    return QDir(programDirectory_).filePath(QStringLiteral("排序库.edb"));
}

bool ContactDatabase::createWorkTables(const QString& password) {
    dropUndoTable(); // a deletion kept by an earlier run (ended by a crash) is not offered
    store_.closeTable(workAlias());
    const QString path = workTablePath();
    if (cutPending()) {
        if (tablefiles::exists(TablePaths::of(path)))
            return store_.openTable(path, workAlias(), password);
        clearCutPending();
    }
    // Made under the key from its first byte: nothing is ever written under another one.
    return createContactTable(store_, path, password) &&
           store_.openTable(path, workAlias(), password);
}

std::vector<int> ContactDatabase::rowsOf(int itemNumber) {
    if (!open_ || !store_.selectTable(alias()))
        return {};
    return recordsOf(itemNumber);
}

// A click must not scan 100,000 records: the index is rebuilt from two columns after the table
// changed.
std::vector<int> ContactDatabase::recordsOf(int itemNumber) {
    const TableReader table = contacts();
    if (!open_ || !table.isOpen())
        return {};
    if (table.stamp() != indexedStamp_) {
        const std::vector<int> numbers = table.readIntColumn(contact::itemNumber);
        positions_ = table.readIntColumn(contact::itemIndex);
        firstRow_.clear();
        firstRow_.reserve(static_cast<qsizetype>(numbers.size()));
        nextRow_.assign(numbers.size(), -1);
        for (int row = static_cast<int>(numbers.size()) - 1; row >= 0; --row) {
            const auto found = firstRow_.find(numbers[static_cast<std::size_t>(row)]);
            if (found == firstRow_.end()) {
                firstRow_.insert(numbers[static_cast<std::size_t>(row)], row);
            } else {
                nextRow_[static_cast<std::size_t>(row)] = *found;
                *found = row;
            }
        }
        indexedStamp_ = table.stamp();
    }
    std::vector<int> rows;
    for (int row = firstRow_.value(itemNumber, -1); row >= 0;
         row = nextRow_[static_cast<std::size_t>(row)])
        rows.push_back(row + 1);
    return rows;
}

// When a number occurs more than once, the first record in table order is chosen.
bool ContactDatabase::goToPerson(int itemNumber) {
    const std::vector<int> rows = rowsOf(itemNumber);
    return !rows.empty() && store_.goToRecord(rows.front());
}

bool ContactDatabase::writeItem(int itemNumber, const QList<Assignment>& values) {
    const std::vector<int> rows = rowsOf(itemNumber);
    return store_.selectTable(alias()) && store_.replaceChanged(rows, values);
}

std::vector<int> ContactDatabase::positionsOf(int itemNumber) {
    std::vector<int> positions;
    // rowsOf runs before the loop body and refreshes positions_ if needed, so both come from the
    // same state of the table. Its record numbers are 1-based, hence the minus one.
    for (int row : rowsOf(itemNumber))
        positions.push_back(positions_[static_cast<std::size_t>(row - 1)]);
    return positions;
}

bool ContactDatabase::lastFailureWasInUse() const {
    return store_.lastOpenFailure() == RecordStore::OpenFailure::InUse;
}

// None and Unreadable do not count as a reason; for them openFailureMessage has only its general
// text.
bool ContactDatabase::lastFailureHasReason() const {
    const RecordStore::OpenFailure failure = store_.lastOpenFailure();
    return damaged_ || (failure != RecordStore::OpenFailure::None &&
                        failure != RecordStore::OpenFailure::Unreadable);
}

// The flag survives close and holds until createNew or openAsStored clears it. Meanwhile
// openFailureMessage reports damage, whatever the store's last failure was.
void ContactDatabase::refuseAsDamaged() {
    close();
    damaged_ = true;
}

// close leaves path_ set, so the files of the last database still count as its own afterwards.
bool ContactDatabase::ownsFile(const QString& path) const {
    return !path_.isEmpty() && (tablefiles::belongsTo(TablePaths::of(path_), path) ||
                                tablefiles::belongsTo(TablePaths::of(workTablePath()), path));
}

QString ContactDatabase::ownFileMessage(const QString& path) {
    return QStringLiteral("“%1”是数据库自己的文件，不能写到这里，请另选一个文件名。")
        .arg(QDir::toNativeSeparators(path));
}

QString ContactDatabase::inUseMessage(const QString& path) {
    return QStringLiteral("数据库文件正被另一个程序使用：%1").arg(QDir::toNativeSeparators(path));
}

QString ContactDatabase::openFailureMessage(RecordStore::OpenFailure failure, const QString& path,
                                            const QString& inTheWay) {
    const QString shown = QDir::toNativeSeparators(path);
    switch (failure) {
    case RecordStore::OpenFailure::InUse:
        return inUseMessage(path);
    case RecordStore::OpenFailure::Damaged:
        return QStringLiteral("数据库文件已损坏，没有打开，文件未作任何改动：%1").arg(shown);
    case RecordStore::OpenFailure::SideFileInTheWay:
        // Both places are filled in one pass, so a path that itself contains "%1" or "%2" is shown
        // unchanged. %1 is the database and %2 the file named by inTheWay.
        return QStringLiteral("数据库旁的工作文件“%2”不是普通文件（可能是管道、链接或文件夹），"
                              "没有打开，文件未作任何改动。请移走它再打开：%1")
            .arg(shown, QDir::toNativeSeparators(inTheWay));
    case RecordStore::OpenFailure::ForeignCompanion:
        return QStringLiteral("数据库的两个文件不属于同一个数据库（.edt 文件来自另一个数据库），"
                              "没有打开，文件未作任何改动：%1")
            .arg(shown);
    case RecordStore::OpenFailure::MismatchedHalves:
        return QStringLiteral("数据库的两个文件不是同一次保存的（“%2”较旧，可能是从备份中恢复的"
                              "或只同步了一个文件），没有打开，文件未作任何改动。请把两个文件"
                              "一起恢复：%1")
            .arg(shown, QDir::toNativeSeparators(inTheWay));
    case RecordStore::OpenFailure::NewerFormat:
        return QStringLiteral("数据库是由较新版本的本程序保存的，这个版本不能读取它，没有打开，"
                              "文件未作任何改动。请用新版本打开：%1")
            .arg(shown);
    case RecordStore::OpenFailure::UpgradeFailed:
        return QStringLiteral("数据库是旧的文件格式，需要先升级为新格式，但升级没有完成（磁盘空间"
                              "不足或不能写入），没有打开，原文件未作任何改动：%1")
            .arg(shown);
    case RecordStore::OpenFailure::UnfinishedReplacement:
        return QStringLiteral("数据库有一次未完成的文件替换，新文件无法用此密码核实，没有打开，"
                              "文件未作任何改动：%1")
            .arg(shown);
    default:
        return QStringLiteral("无法打开数据库：%1").arg(shown);
    }
}

QString ContactDatabase::openFailureMessage(const QString& path) const {
    return openFailureMessage(damaged_ ? RecordStore::OpenFailure::Damaged
                                       : store_.lastOpenFailure(),
                              path, store_.lastSideFileInTheWay());
}

// The undo and work tables are dealt with while open_ is still true, because workTablePath and
// cutPending depend on it. A pending cut keeps its work table on disk for the next
// createWorkTables. path_, password_ and damaged_ are left alone.
void ContactDatabase::close() {
    if (open_) {
        dropUndoTable();
        store_.closeTable(workAlias());
        if (!cutPending())
            tablefiles::remove(TablePaths::of(workTablePath()));
    }
    store_.closeTable(alias());
    open_ = false;
}

bool ContactDatabase::createNew(const QString& path) {
    close();
    damaged_ = false;
    path_ = path;
    // A new database starts without a password; setPassword gives it one later.
    password_.clear();
    if (!createContactTable(store_, path) || !store_.openTable(path, alias()))
        return false;
    open_ = true;
    store_.selectTable(alias());
    return true;
}

bool ContactDatabase::open(const QString& path, const QString& password) {
    return openAsStored(path, password) && bringUpToDate();
}

// Opens the table without upgrading or sorting it. path_ and password_ are set even when opening
// fails; open_ tells whether they belong to an open database.
bool ContactDatabase::openAsStored(const QString& path, const QString& password) {
    close();
    damaged_ = false;
    path_ = path;
    password_ = password;
    if (!store_.openTable(path, alias(), password))
        return false;
    open_ = true;
    store_.selectTable(alias());
    return true;
}

// Upgrade, sort and commit run in this order and stop at the first failure. A failure closes the
// database, so callers never go on with a partly updated one.
bool ContactDatabase::bringUpToDate() {
    if (!open_)
        return false;
    RecordStore::Action action(store_);
    if (!upgradeOldTable() || !resortTable() || !action.commit()) {
        close();
        return false;
    }
    store_.selectTable(alias());
    return true;
}

// Handles two older layouts: a field still named 职务 is renamed in place, while a table without
// 客户类别 is copied through a new table that has the current fields.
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
    // The sort table has no alias and is addressed by its path. One still open from before is
    // closed so that it can be created anew.
    store_.closeTable(sortPath);
    if (!createContactTable(store_, sortPath) || !store_.openTable(sortPath) ||
        !store_.setPassword(password_) || !store_.appendFrom(alias())) {
        store_.closeTable(sortPath);
        return false;
    }
    // The main table must be closed before copyInto writes to its path.
    store_.closeTable(alias());
    store_.selectTable(sortPath);
    // The result is held back so that the sort table is closed and removed in either case. After a
    // failed copy the main table stays closed, and bringUpToDate turns that into a failed open.
    const bool copied = store_.copyInto(path_);
    store_.closeTable(sortPath);
    // The copy holds every record: it does not stay behind.
    tablefiles::remove(TablePaths::of(sortPath));
    return copied && store_.openTable(path_, alias(), password_);
}

bool ContactDatabase::resortTable() {
    return store_.selectTable(alias()) && store_.reorderBy(contact::itemIndex);
}

ContactDatabase::PasswordChange ContactDatabase::changePassword(const QString& oldPassword,
                                                                const QString& newPassword,
                                                                const QString& repeated) {
    // The old password is checked first, so a wrong one is reported even if the two new entries
    // differ as well. Nothing has changed at either of these returns.
    if (oldPassword != password_)
        return PasswordChange::WrongOldPassword;
    if (newPassword != repeated)
        return PasswordChange::Mismatch;
    return setPassword(newPassword) ? PasswordChange::Changed : PasswordChange::Failed;
}

bool ContactDatabase::setPassword(const QString& password) {
    if (!open_ || !store_.selectTable(alias()))
        return false;
    // The sync state is under a key the database keeps inside itself, so the database's new
    // key takes it along; a state still under the old password is put under that key first.
    if (tablefiles::exists(TablePaths::of(syncstate::pathOf(path_))) &&
        !syncstate::keyState(store_, alias(), path_, password_))
        return false;
    if (!store_.selectTable(alias()) || !store_.setPassword(password))
        return false;
    password_ = password;
    // A deletion kept under the old key is not taken back any more.
    dropUndoTable();
    // What the clipboard holds goes under the database's key too. The database has its new
    // key already, so a clipboard that cannot follow is made anew, or else left closed (copy
    // and paste then say they failed) — never reported as a failed password change.
    if (store_.selectTable(workAlias()) && !store_.setPassword(password) &&
        !createWorkTables(password))
        store_.closeTable(workAlias());
    store_.selectTable(alias());
    return true;
}

// Returns true when there is no open table, as there is then nothing to collapse.
bool ContactDatabase::collapseStoredTree() {
    if (!open_ || !store_.selectTable(alias()))
        return true;
    // Only the records that change are written: at 100,000 persons most are already closed.
    return store_.replaceWhere(
        [](const RecordView& r) {
            // The record with index 0 keeps its state. Another is picked if it is marked expanded
            // or shows icon 6: expanded with icon 6 becomes closed with icons 4 and 5, while
            // expanded with icon 2 loses only the mark.
            return r.integer(contact::itemIndex) != 0 &&
                   (r.logical(contact::expanded) || r.integer(contact::iconIndex) == 6);
        },
        {Assignment(contact::expanded, QVariant(false)),
         Assignment(contact::iconIndex, Expression([](const RecordView& r) {
                        const int icon = r.integer(contact::iconIndex);
                        return icon == 6 ? 4 : icon;
                    })),
         Assignment(contact::selectedIconIndex, Expression([](const RecordView& r) {
                        // This tests iconIndex, which the assignment above rewrites, so it relies
                        // on seeing the value from before that change.
                        return r.integer(contact::iconIndex) == 6
                                   ? 5
                                   : r.integer(contact::selectedIconIndex);
                    }))});
}

// Call this only after the tables are closed and while open_ is still true, since the database's
// own work and undo files are found through it. The names in the list are the shared ones, removed
// whether or not a database is open.
void ContactDatabase::deleteWorkFiles() {
    for (const QString& name : {QStringLiteral("排序库.edb"), QStringLiteral("排序库.edt"),
                                QStringLiteral("临时库.edb"), QStringLiteral("临时库.edt")}) {
        const QString file = QDir(programDirectory_).filePath(name);
        QFile::remove(file);
        QFile::remove(file + QStringLiteral("-journal"));
    }
    if (open_ && !cutPending())
        tablefiles::remove(TablePaths::of(workTablePath()));
    if (open_)
        tablefiles::remove(TablePaths::of(undoTablePath()));
}

void ContactDatabase::shutdown() {
    // A collapse that cannot be written leaves the expansion as it was stored; nothing is lost.
    const bool collapsed = collapseStoredTree();
    Q_UNUSED(collapsed);
    // Collapsing needs the open table, so it comes before this; deleting needs closed files and
    // open_, so it comes after, and open_ is cleared last.
    store_.closeAllTables();
    deleteWorkFiles();
    open_ = false;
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
        privatefiles::makeFolder(directory);
    }
    result.directory = directory;
    // File managers that show folder icons read .directory; nothing Windows-only is written.
    // A folder that takes no entry only goes without its icon.
    const bool decorated = privatefiles::writeFile(
        QDir(directory).filePath(QStringLiteral(".directory")),
        QByteArray("[Desktop Entry]\nIcon=") +
            QDir(programDirectory).filePath(QStringLiteral("quelmora.png")).toUtf8() +
            QByteArray("\n"));
    Q_UNUSED(decorated);
    return result;
}
