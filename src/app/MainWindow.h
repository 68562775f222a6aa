// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "ui/Page.h"

#include "app/ChooseActionWindow.h"
#include "exchange/ImportRules.h"
#include "reminders/ReminderWindow.h"

#include <QPointer>
#include <QWidget>
#include <array>

class ContactDatabase;
class CustomersPage;
class DuplicatesWindow;
class ExportPage;
class ContactTreeController;
class ContactTreeModel;
class ContactTreeView;
class InterpersonalPage;
class MailFrame;
class NewPasswordWindow;
class PlansSection;
class PrintingPage;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QStatusBar;
class QSystemTrayIcon;
class QTabWidget;
class QToolBar;
class RecordEditor;
class RelatedFilesPage;
class SearchPage;
class RecordStore;
class SelectionTreeView;
class SettingsPage;
class SettingsStore;
class ShownPerson;
class ToolsPage;

// The program's only main window: menus, toolbar, the contact tree, the eleven pages, the
// status bar and the tray icon. It composes the pages and routes between them; it knows none
// of their controls.
class MainWindow : public QWidget {
    Q_OBJECT
public:
    MainWindow(RecordStore& store, ContactDatabase& database, SettingsStore& settings,
               QWidget* parent = nullptr);
    ~MainWindow() override;

    // Window creation and first activation; false when the user declined to run on too small a
    // screen (the program then ends at once).
    bool start();

    void newDatabase();
    void openDatabase();
    // 打开 with this file instead of the dialog's choice (the recent list, the command line):
    // a missing file or one not ours is said, and nothing else changes. With `askToReplace`, a
    // different database still open is closed only when the user agrees.
    void openDatabaseFile(const QString& path, bool askToReplace);
    // A file named by a second start: the window comes forward as on a second start (a hidden
    // window asks for the open database's password first) and opens it. While a dialog or a
    // database command is under way, the file waits for it to end.
    void receiveFile(const QString& path);
    void hideToTray();
    void restoreFromTray();
    // A second start of the program: what a click on the tray icon does, password included,
    // when the window is hidden; else the window comes to the front.
    void activateFromSecondStart();
    void showOptionalPage(PageId page);
    void openHelp();
    void showAbout();
    void exitProgram();
    void exitFromTray();
    // A signal from outside (logout, kill): the exit without questions; every dialog still
    // waiting is closed unanswered, so that its event loop ends too.
    void exitOnSignal();
    void toggleFold();
    // Shows the record of the item at `position` (persons only; a group keeps the shown person).
    void showRecord(int position);
    // A search result: the item selected and opened, page 一般信息 with its record.
    void showFromSearch(int position);
    void clearRecordPages();
    // The reminder window with a fresh scan of the open database. It shows when there is
    // something to remind of and reminding after an open is on, or when asked for.
    void openReminderWindow(bool onRequest);
    // Scans today's reminders again and sets 有提醒/无提醒; true when there are any.
    bool markReminders();
    // Menu 今日提醒.
    void showTodayReminders();
    // 导入CSV通讯簿 / 导入Excel名单: a new group of the persons in the chosen file.
    void importContacts(importrules::Source source);
    // 导入vCard名片: a new group of the cards in the chosen file.
    void importVcard();
    // 导出iCalendar日历: plans and birthdays for calendar programs.
    void exportCalendar();
    // The person with this 项目编号 selected, expanded to and shown (the root when none has it).
    void showPersonByNumber(int itemNumber);
    // "查找重复人员": the window of candidate groups for the open database.
    void openDuplicatesWindow();
    DuplicatesWindow* duplicatesWindow() const;
    // "同步…": the account of the open database on its CardDAV/CalDAV server, and a sync.
    void openSyncWindow();

    bool pagesFolded() const { return pagesFolded_; }
    bool isInTray() const { return inTray_; }
    QString statusText(int part) const;
    Page* page(PageId id) const { return pages_[static_cast<std::size_t>(pageIndex(id))]; }
    QTabWidget* tabs() const { return tabs_; }
    ContactTreeView* tree() const { return tree_; }
    ContactTreeModel* treeModel() const { return model_; }
    SelectionTreeView* selectionTree() const { return selectionTree_; }
    ContactTreeController* treeController() const { return treeController_; }
    RecordEditor* recordEditor() const { return editor_; }
    const ShownPerson& shown() const { return *shown_; }
    ChooseActionWindow* chooseActionWindow() const { return chooseAction_; }
    ReminderWindow* reminderWindow() const { return reminderWindow_; }
    MailFrame* mailFrame() const { return mailFrame_; }
    QMenu* fileMenu() const { return fileMenu_; }
    QMenu* recentMenu() const { return recentMenu_; }
    QMenu* helpMenu() const { return helpMenu_; }
    QMenu* itemMenu() const;
    QMenu* emptyTreeMenu() const;
    QMenu* trayMenu() const { return trayMenu_; }

protected:
    void resizeEvent(QResizeEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void buildToolbars();
    void buildMenus();
    // 最近打开: the remembered databases that still exist, the others forgotten.
    void fillRecentMenu();
    void rememberDatabase(const QString& path);
    void takeReceivedFile();
    // Restores from the tray (or the hidden state); false when the password was not given.
    bool comeForward();
    // The open step of 打开 for a chosen file, after the previous database was closed.
    void openChosenDatabase(const QString& path);
    // Closes every dialog and menu still waiting for an answer, as if it was cancelled.
    void closeOpenDialogs();
    void buildTree();
    void buildPages();
    void wirePages();
    void buildTray();
    void readSettings();
    void applyTitle(const QString& title);
    void applyColour(int colour);
    void applyPageHidden(PageId page, bool hidden);
    void restorePageVisibility(PageId except);
    void layoutWindow();
    void onPageChanged(int index);
    void onEditingChanged(bool editing);
    // 树型框2 in the place of 树型框1 (filled for the mail frame or the export page), or back.
    void showSelectionTree(bool shown);
    void openChooseAction();
    void prepareDatabaseDialog(QString& directory);
    void resetAfterClose();
    // The new/open dialog with ChooseActionWindow out of the way; empty when cancelled.
    QString askDatabasePath(bool forNew);
    // Before anything that would drop the edits of the shown person: asks whether to save them
    // when anything was changed (an unchanged edit just ends). Yes saves, No discards; either
    // way the window is back in view mode. False when the save
    // failed (said already): the edits stay and the caller stops.
    bool settleEdits();
    void buildKeys();
    // After a create or open: ChooseActionWindow closes on success, comes back on failure.
    void finishDatabaseCommand(bool opened);
    void afterDatabaseOpened();
    QString workTableFailure() const;
    void setStatus(int part, const QString& text);
    void exitCleanup();
    QStringList defaultGroups() const;

    RecordStore& store_;
    ContactDatabase& database_;
    SettingsStore& settings_;
    ShownPerson* shown_;

    QLabel* skin_;
    QToolBar* menuBar_;
    QToolBar* toolBar_;
    QMenu* fileMenu_;
    QMenu* helpMenu_;
    QMenu* recentMenu_;
    QMenu* trayMenu_;
    ContactTreeModel* model_;
    ContactTreeView* tree_;
    SelectionTreeView* selectionTree_;
    ContactTreeController* treeController_;
    RecordEditor* editor_ = nullptr;
    RelatedFilesPage* relatedFiles_ = nullptr;
    SettingsPage* settingsPage_ = nullptr;
    std::array<Page*, pageCount> pages_{};
    QPushButton* foldButton_;
    QTabWidget* tabs_;
    QStatusBar* statusBar_;
    QLabel* statusParts_[2];
    QLineEdit* focusBox_;
    QSystemTrayIcon* tray_ = nullptr;
    QPointer<ChooseActionWindow> chooseAction_; // gone once the user closed it
    QPointer<NewPasswordWindow> newPassword_;   // offered for the database created last
    QPointer<ReminderWindow> reminderWindow_;
    QPointer<DuplicatesWindow> duplicatesWindow_;
    InterpersonalPage* interpersonal_ = nullptr;
    PlansSection* plans_ = nullptr;
    CustomersPage* customers_ = nullptr;
    SearchPage* search_ = nullptr;
    ToolsPage* tools_ = nullptr;
    PrintingPage* printing_ = nullptr;
    ExportPage* export_ = nullptr;
    MailFrame* mailFrame_ = nullptr;
    bool hidden_[pageCount] = {};
    bool pagesFolded_ = false;
    bool inTray_ = false;
    bool exited_ = false;
    bool chooseWasOpen_ = false;
    bool started_ = false;
    int commandDepth_ = 0; // a database command is under way (its dialogs may run event loops)
    QStringList receivedFiles_;
};
