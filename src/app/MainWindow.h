// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "ui/Page.h"

#include "app/ChooseActionWindow.h"
#include "app/DatabaseSession.h"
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
// of their controls. The open database and its commands are the DatabaseSession's.
class MainWindow : public QWidget, private SessionWindow {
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
    // Restores from the tray (or the hidden state); false when the password was not given.
    bool comeForward() override;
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
    void buildKeys();
    QString workTableFailure() const;
    void exitCleanup();

    // The window's side of the database session.
    bool isEditing() const override;
    bool editsChanged() const override;
    void discardEdits() override;
    void saveEdits() override;
    void offerChooser() override { openChooseAction(); }
    bool hideChooser() override;
    void showChooserAgain() override;
    void closeChooser() override;
    void closingDatabase() override;
    void databaseClosed() override;
    void databaseChosen(const QString& shownPath) override;
    void databaseOpened() override;
    void databaseCreated() override;
    void setStatus(int part, const QString& text) override;
    QWidget* loadingParent() override { return this; }

    RecordStore& store_;
    ContactDatabase& database_;
    SettingsStore& settings_;
    ShownPerson* shown_;
    DatabaseSession* session_;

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
};
