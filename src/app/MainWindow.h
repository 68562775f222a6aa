#pragma once

#include <QPointer>
#include <QWidget>

#include "app/ProgramState.h"

#include "app/ChooseActionWindow.h"
class ContactTreeController;
class RecordEditor;
class RelatedFilesPage;
class StarLevelWidget;
class ContactDatabase;
class ContactTreeWidget;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QStatusBar;
class QSystemTrayIcon;
class QTabWidget;
class QToolBar;
class QTreeWidget;
class RecordStore;
class SettingsPage;
class SettingsStore;

// The program's only main window: menus, toolbar, the contact tree, the eleven pages, the
// status bar and the tray icon, laid out by code on every resize.
class MainWindow : public QWidget {
    Q_OBJECT
public:
    static constexpr int pageCount = 11;

    MainWindow(RecordStore& store, ContactDatabase& database, SettingsStore& settings,
               QWidget* parent = nullptr);
    ~MainWindow() override;

    // Window creation and first activation; false when the user declined to run on too small a
    // screen (the program then ends at once).
    bool start();

    void newDatabase();
    void openDatabase();
    void hideToTray();
    void restoreFromTray();
    void showOptionalPage(int page);
    void openHelp();
    void showAbout();
    void exitProgram();
    void exitFromTray();
    void toggleFold();

    bool pagesFolded() const { return pagesFolded_; }
    bool isInTray() const { return inTray_; }
    QString statusText(int part) const;
    QTabWidget* pages() const { return pages_; }
    ContactTreeWidget* tree() const { return tree_; }
    ChooseActionWindow* chooseActionWindow() const { return chooseAction_; }
    SettingsPage* settingsPage() const { return settingsPage_; }
    QMenu* fileMenu() const { return fileMenu_; }
    QMenu* helpMenu() const { return helpMenu_; }
    QMenu* itemMenu() const;
    QMenu* emptyTreeMenu() const;
    ContactTreeController* treeController() const { return treeController_; }
    RecordEditor* recordEditor() const { return editor_; }
    RelatedFilesPage* relatedFilesPage() const { return relatedFiles_; }
    const ProgramState& state() const { return state_; }
    // Shows the record of the item at `position` (persons only; a group keeps the shown person).
    void showRecord(int position);
    void clearRecordPages();
    void stepStarLevel(int delta);
    QMenu* trayMenu() const { return trayMenu_; }

protected:
    void resizeEvent(QResizeEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildToolbars();
    void buildMenus();
    void buildPages();
    void buildTray();
    void readSettings();
    void applyTitle(const QString& title);
    void applyColour(int colour);
    void applyPageHidden(int page, bool hidden);
    void layoutWindow();
    void layoutPages(int a, int b);
    void onPageChanged(int page);
    void openChooseAction();
    void prepareDatabaseDialog(QString& directory);
    void resetAfterClose();
    // The new/open dialog with ChooseActionWindow out of the way; empty when cancelled.
    QString askDatabasePath(bool forNew);
    // After a create or open: ChooseActionWindow closes on success, comes back on failure.
    void finishDatabaseCommand(bool opened);
    void afterDatabaseOpened();
    void setStatus(int part, const QString& text);
    void exitCleanup();

    RecordStore& store_;
    ContactDatabase& database_;
    SettingsStore& settings_;

    QLabel* skin_;
    QToolBar* menuBar_;
    QToolBar* toolBar_;
    QMenu* fileMenu_;
    QMenu* helpMenu_;
    ContactTreeController* treeController_;
    RecordEditor* editor_ = nullptr;
    RelatedFilesPage* relatedFiles_ = nullptr;
    StarLevelWidget* stars_[2];
    ProgramState state_;
    QMenu* trayMenu_;
    ContactTreeWidget* tree_;
    QTreeWidget* selectionTree_;
    QPushButton* foldButton_;
    QTabWidget* pages_;
    QWidget* pageWidgets_[pageCount];
    QLabel* backgrounds_[6];
    SettingsPage* settingsPage_;
    QStatusBar* statusBar_;
    QLabel* statusParts_[2];
    QLineEdit* focusBox_;
    QSystemTrayIcon* tray_ = nullptr;
    QPointer<ChooseActionWindow> chooseAction_; // gone once the user closed it
    QString titles_[pageCount];
    bool hidden_[pageCount] = {};
    bool pagesFolded_ = false;
    bool inTray_ = false;
    bool exited_ = false;
    bool chooseWasOpen_ = false;
};
