// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/DatabaseSession.h"

#include "app/LoadingWindow.h"
#include "platform/Dialogs.h"
#include "platform/Shell.h"
#include "store/ContactDatabase.h"
#include "store/DatabaseFile.h"
#include "store/RecordStore.h"
#include "store/SettingsStore.h"
#include "tree/TreeEditing.h"
#include "tree/TreeTable.h"
#include "ui/WaitCursor.h"

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QFileInfo>
#include <QMenu>

namespace {

// Swaps one open database for another on command, and queues files passed in while it cannot take
// them. A command first settles the unsaved edits, then hides the chooser, closes the old database
// and opens the next; finishDatabaseCommand decides what becomes of the chooser. The questions
// asked on the way run event loops that let other events in. CommandScope therefore counts the
// commands under way, and ended_ marks a program that stopped meanwhile; takeReceivedFile heeds
// both before it opens a queued file.
const QString databaseFilter = QStringLiteral("数据库文件（*.edb 、*.edt）|*.edb");

// Gives the directory in native form with a separator at its end: on Linux "/home/a" becomes
// "/home/a/", while "/" stays as it is.
QString withSeparator(const QString& directory) {
    const QString native = QDir::toNativeSeparators(directory);
    return native.endsWith(QDir::separator()) ? native : native + QDir::separator();
}

// Compares the files behind the paths, so a symbolic link and its target count as the same.
// canonicalFilePath is empty for a file that does not exist; without the first test two missing
// files would compare equal.
bool sameFile(const QString& a, const QString& b) {
    const QString canonical = QFileInfo(a).canonicalFilePath();
    return !canonical.isEmpty() && canonical == QFileInfo(b).canonicalFilePath();
}

} // namespace

// Held on the stack by the database commands. The depth goes from 0 to 1 on entry, and a command
// inside another makes it 2; the received files are tried again when the last scope brings it back
// to 0.
class DatabaseSession::CommandScope {
public:
    explicit CommandScope(DatabaseSession& session) : session_(session) {
        ++session_.commandDepth_;
    }
    ~CommandScope() {
        // Queued, so the next file is taken from the event loop after the finished command has
        // returned, not from inside this destructor.
        if (--session_.commandDepth_ == 0)
            QMetaObject::invokeMethod(&session_, &DatabaseSession::takeReceivedFile,
                                      Qt::QueuedConnection);
    }
    CommandScope(const CommandScope&) = delete;
    CommandScope& operator=(const CommandScope&) = delete;

private:
    DatabaseSession& session_;
};

DatabaseSession::DatabaseSession(RecordStore& store, ContactDatabase& database,
                                 SettingsStore& settings, SessionWindow& window, QObject* parent)
    : QObject(parent), store_(store), database_(database), settings_(settings), window_(window) {}

bool DatabaseSession::isOpen() const {
    return database_.isOpen();
}

QStringList DatabaseSession::defaultGroups() const {
    return treetable::defaultGroupList(settings_.groups());
}

bool DatabaseSession::settleEdits() {
    if (!database_.isOpen() || !window_.isEditing())
        return true;
    // Nothing was changed: there is nothing to save or lose, editing just ends.
    if (!window_.editsChanged()) {
        window_.discardEdits();
        return true;
    }
    // 取消 stays in the edit: nothing is saved, nothing thrown away, nothing closed.
    switch (
        dialogs().askYesNoCancel(QStringLiteral("是否保存对当前资料的修改？"), questionCaption())) {
    case Dialogs::Answer::Cancel:
        return false;
    case Dialogs::Answer::No:
        window_.discardEdits();
        return true;
    case Dialogs::Answer::Yes:
        break;
    }
    // saveEdits returns nothing; a failed save shows in the window still being in edit mode, which
    // makes the result false.
    window_.saveEdits();
    return !window_.isEditing();
}

bool DatabaseSession::readyForCommand() {
    if (!database_.isOpen()) {
        window_.offerChooser();
        return false;
    }
    return settleEdits();
}

bool DatabaseSession::mayReplaceShown() {
    return database_.isOpen() && settleEdits();
}

bool DatabaseSession::unlock() {
    // Asked also for a database without a password, where an empty entry passes: whoever finds
    // the window hidden confirms before it shows the records.
    return !database_.isOpen() || store_.promptPassword() == database_.password();
}

// The flag goes up before the shutdown, so a command still unwinding finds it in
// finishDatabaseCommand and leaves the window alone.
void DatabaseSession::end() {
    ended_ = true;
    database_.shutdown();
}

// Falls back to a Quelmora folder under the user's documents when no default directory is set; the
// folder is not created here.
QString DatabaseSession::dialogDirectory() const {
    const QString directory = database_.defaultDirectory();
    return directory.isEmpty()
               ? QDir(shell().documentsFolder()).filePath(QStringLiteral("Quelmora"))
               : directory;
}

void DatabaseSession::rememberDatabase(const QString& path) {
    const QStringList recent =
        SettingsStore::withRecent(settings_.recentDatabases(), QFileInfo(path).absoluteFilePath());
    // A convenience only: a SET.INI that cannot be written is said without a question in the way.
    if (!settings_.setRecentDatabases(recent))
        window_.setStatus(0, unsavedSettingsMessage(settings_));
}

// closingDatabase has to run while the database is still open, since the window then carries its
// clipboard over; databaseClosed empties the views afterwards.
void DatabaseSession::closeDatabase() {
    window_.closingDatabase();
    database_.close();
    window_.databaseClosed();
}

// On an empty result the caller just returns: either the edits stayed open and nothing was
// touched, or the dialog was cancelled and the chooser has already been brought back here. The old
// database is closed after a path was chosen, not before.
QString DatabaseSession::askDatabasePath(bool forNew) {
    if (!settleEdits())
        return QString();
    const QString directory = dialogDirectory();
    window_.setStatus(0, QStringLiteral(" 默认目录：") + withSeparator(directory));
    chooseWasOpen_ = window_.hideChooser();
    QString path = forNew ? dialogs().saveFileName(QStringLiteral("新建人际数据库"), directory,
                                                   QString(), databaseFilter)
                          : dialogs().openFileName(QStringLiteral("打开人际数据库"), directory,
                                                   databaseFilter);
    if (path.isEmpty()) {
        finishDatabaseCommand(false);
        return path;
    }
    // "friends" becomes "friends.edb", and "friends.EDB" stays as typed.
    if (forNew && !path.endsWith(QStringLiteral(".edb"), Qt::CaseInsensitive))
        path += QStringLiteral(".edb");
    closeDatabase();
    window_.databaseChosen(QDir::toNativeSeparators(path));
    return path;
}

// Relies on chooseWasOpen_, which the command set when it hid the chooser; a chooser that was not
// visible then is not brought up by a failure.
void DatabaseSession::finishDatabaseCommand(bool opened) {
    if (ended_)
        return; // a signal ended the program while the command asked
    if (!opened) {
        if (chooseWasOpen_)
            window_.showChooserAgain();
        return;
    }
    window_.closeChooser();
    window_.databaseOpened();
}

void DatabaseSession::newDatabase() {
    const CommandScope command(*this);
    const QString path = askDatabasePath(true);
    if (path.isEmpty())
        return;
    const bool created = treeedit::createDatabase(database_, path, defaultGroups());
    if (!created && database_.lastFailureWasInUse())
        dialogs().showMessage(database_.openFailureMessage(path), infoCaption());
    finishDatabaseCommand(created);
    if (created) {
        rememberDatabase(path);
        window_.databaseCreated();
    }
}

void DatabaseSession::openDatabase() {
    const CommandScope command(*this);
    const QString path = askDatabasePath(false);
    if (!path.isEmpty())
        openChosenDatabase(path);
}

void DatabaseSession::openDatabaseFile(const QString& path, bool askToReplace) {
    const CommandScope command(*this);
    const QString file = QFileInfo(path).absoluteFilePath();
    const QString shown = QDir::toNativeSeparators(file);
    // The kind is checked before any question or close, so a wrong path leaves the current
    // database as it is.
    switch (databasefile::kindOf(file)) {
    case databasefile::Kind::Missing:
        dialogs().showMessage(QStringLiteral("找不到数据库文件：%1").arg(shown), infoCaption());
        return;
    case databasefile::Kind::Foreign:
        dialogs().showMessage(
            QStringLiteral("这个文件不是 Quelmora 人际数据库（或已损坏），没有打开，"
                           "文件未作任何改动：%1")
                .arg(shown),
            infoCaption());
        return;
    case databasefile::Kind::Plain:
    case databasefile::Kind::Encrypted:
        break;
    }
    if (askToReplace && database_.isOpen()) {
        // Asked for again: the window already shows it.
        if (sameFile(database_.path(), file))
            return;
        if (!dialogs().askQuestion(QStringLiteral("已打开人际数据库：%1\n"
                                                  "是否关闭它，改为打开：%2？")
                                       .arg(QDir::toNativeSeparators(database_.path()), shown),
                                   questionCaption(), Dialogs::Buttons::YesNo))
            return;
    }
    if (!settleEdits())
        return;
    chooseWasOpen_ = window_.hideChooser();
    closeDatabase();
    window_.databaseChosen(shown);
    openChosenDatabase(file);
}

void DatabaseSession::openChosenDatabase(const QString& path) {
    // Another process's database is refused before any password is asked for.
    if (RecordStore::isInUse(path)) {
        dialogs().showMessage(ContactDatabase::inUseMessage(path), infoCaption());
        finishDatabaseCommand(false);
        return;
    }
    auto* loading = new LoadingWindow(window_.loadingParent());
    loading->show();
    const bool encrypted = RecordStore::isEncrypted(path);
    bool opened = false;
    for (;;) {
        const QString password = encrypted ? store_.promptPassword() : QString();
        if (encrypted && password.isEmpty())
            break; // the prompt was cancelled
        {
            WaitCursor wait;
            opened = treeedit::openDatabase(database_, path, password, defaultGroups());
        }
        // Only an encrypted file that failed without a stated reason goes round again; that is
        // taken as a wrong password.
        if (opened || !encrypted || database_.lastFailureHasReason())
            break;
        // A wrong password is said, and the prompt comes again.
        dialogs().showMessage(QStringLiteral("密码错误，数据库没有打开。"), infoCaption());
    }
    // A file in use, damaged or otherwise refused is named with the reason.
    if (!opened && database_.lastFailureHasReason())
        dialogs().showMessage(database_.openFailureMessage(path), infoCaption());
    finishDatabaseCommand(opened);
    loading->close();
    if (opened)
        rememberDatabase(path);
}

void DatabaseSession::receiveFile(const QString& path) {
    receivedFiles_ << path;
    takeReceivedFile();
}

void DatabaseSession::acceptFiles() {
    started_ = true;
    // A file handed over while start-up still asked waits for the event loop.
    if (!receivedFiles_.isEmpty())
        QMetaObject::invokeMethod(this, &DatabaseSession::takeReceivedFile, Qt::QueuedConnection);
}

void DatabaseSession::dropReceivedFiles() {
    receivedFiles_.clear();
}

// Takes at most one file per call. A file turned away gets another try from acceptFiles after
// start-up, from the last CommandScope after a command, or from the connections below for a dialog
// or menu. After end() the queue is left alone.
void DatabaseSession::takeReceivedFile() {
    if (receivedFiles_.isEmpty() || ended_ || !started_ || commandDepth_ > 0)
        return;
    // A question or menu still open belongs to something under way: the file waits for it.
    if (QWidget* modal = QApplication::activeModalWidget()) {
        // Both signals are watched because a dialog may be finished and hidden without being
        // destroyed. An extra call just tests the conditions afresh.
        connect(modal, &QObject::destroyed, this, &DatabaseSession::takeReceivedFile,
                Qt::QueuedConnection);
        if (auto* dialog = qobject_cast<QDialog*>(modal))
            connect(dialog, &QDialog::finished, this, &DatabaseSession::takeReceivedFile,
                    Qt::QueuedConnection);
        return;
    }
    if (auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget())) {
        connect(menu, &QMenu::aboutToHide, this, &DatabaseSession::takeReceivedFile,
                Qt::QueuedConnection);
        return;
    }
    // Removed before comeForward, whose password prompt may run an event loop; otherwise a call
    // made meanwhile could take the same file. The next file follows when openDatabaseFile's scope
    // ends.
    const QString path = receivedFiles_.takeFirst();
    if (window_.comeForward())
        openDatabaseFile(path, true);
    else
        receivedFiles_.clear(); // without the password nothing is opened
}
