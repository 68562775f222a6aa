// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QObject>
#include <QStringList>

class ContactDatabase;
class QWidget;
class RecordStore;
class SettingsStore;

// What a database session needs of the window that shows the database: the shown person's
// edits, the chooser window and what the window does around an open and a close.
class SessionWindow {
public:
    virtual ~SessionWindow() = default;

    virtual bool isEditing() const = 0;
    virtual bool editsChanged() const = 0;
    virtual void discardEdits() = 0;
    // Saves the edits; the window is still editing afterwards when the save failed.
    virtual void saveEdits() = 0;

    // ChooseActionWindow: offered (made when needed), hidden for a file dialog (true when it was
    // visible), shown again after a command that came to nothing, closed after an open.
    virtual void offerChooser() = 0;
    virtual bool hideChooser() = 0;
    virtual void showChooserAgain() = 0;
    virtual void closeChooser() = 0;

    // Around the close of the open database: what belongs to it goes before, the pages are
    // emptied after.
    virtual void closingDatabase() = 0;
    virtual void databaseClosed() = 0;
    // The next database's file, named before it opens.
    virtual void databaseChosen(const QString& shownPath) = 0;
    virtual void databaseOpened() = 0;
    // A database made by 新建, after its open.
    virtual void databaseCreated() = 0;
    virtual void setStatus(int part, const QString& text) = 0;
    // Restores the window from the tray (or the hidden state) or brings it to the front; false
    // when the password was not given.
    virtual bool comeForward() = 0;
    // The parent of the window shown while a database loads.
    virtual QWidget* loadingParent() = 0;
};

// The open database of the window: new, open and close, the password of a hidden window, the
// files handed over by a second start, and the edits settled before anything drops them.
class DatabaseSession : public QObject {
    Q_OBJECT
public:
    DatabaseSession(RecordStore& store, ContactDatabase& database, SettingsStore& settings,
                    SessionWindow& window, QObject* parent = nullptr);

    bool isOpen() const;

    void newDatabase();
    void openDatabase();
    // 打开 with this file instead of the dialog's choice (the recent list, the command line):
    // a missing file or one not ours is said, and nothing else changes. With `askToReplace`, a
    // different database still open is closed only when the user agrees.
    void openDatabaseFile(const QString& path, bool askToReplace);
    // A file named by a second start; while a dialog or a database command is under way, or
    // before the window started, it waits.
    void receiveFile(const QString& path);
    // The window has started: files handed over meanwhile are opened.
    void acceptFiles();
    void dropReceivedFiles();

    // Before anything that would drop the edits of the shown person: asks whether to save them
    // when anything was changed (an unchanged edit just ends). Yes saves, No discards; either
    // way the window is back in view mode. False when the save failed (said already) or the
    // user chose 取消: the edits stay and the caller stops.
    bool settleEdits();
    // Before a command on the open database: without one the chooser is offered; false when
    // there is none or its edits were not settled.
    bool readyForCommand();
    // Before another person replaces the shown one: false without a database or when its edits
    // were not settled.
    bool mayReplaceShown();
    // A hidden window's database asks for its password before it shows again (an empty entry
    // passes for a database without one); true without a database.
    bool unlock();

    // The program ends: nothing more is opened, the database is shut.
    void end();
    bool hasEnded() const { return ended_; }

    QStringList defaultGroups() const;
    // The file dialogs' folder, and the recent list kept.
    QString dialogDirectory() const;
    void rememberDatabase(const QString& path);

private:
    // The new/open dialog with ChooseActionWindow out of the way; empty when cancelled.
    QString askDatabasePath(bool forNew);
    // The open step of 打开 for a chosen file, after the previous database was closed.
    void openChosenDatabase(const QString& path);
    void closeDatabase();
    // After a create or open: ChooseActionWindow closes on success, comes back on failure.
    void finishDatabaseCommand(bool opened);
    void takeReceivedFile();

    // A database command under way: a file handed over meanwhile waits until the last one ended.
    class CommandScope;

    RecordStore& store_;
    ContactDatabase& database_;
    SettingsStore& settings_;
    SessionWindow& window_;
    bool chooseWasOpen_ = false;
    bool started_ = false;
    bool ended_ = false;
    int commandDepth_ = 0; // a database command is under way (its dialogs may run event loops)
    QStringList receivedFiles_;
};
