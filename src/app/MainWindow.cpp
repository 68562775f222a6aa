// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/MainWindow.h"

#include "app/AboutWindow.h"
#include "app/ChooseActionWindow.h"
#include "app/DatabaseSession.h"
#include "app/NewPasswordWindow.h"
#include "app/ScreenFit.h"
#include "app/SettingsPage.h"
#include "app/SyncWindow.h"
#include "app/WindowKeys.h"
#include "customers/CustomersPage.h"
#include "editor/RecordEditor.h"
#include "editor/RecordPages.h"
#include "editor/RelatedFilesPage.h"
#include "exchange/ExportPage.h"
#include "exchange/ImportCommand.h"
#include "mail/MailFrame.h"
#include "planning/InterpersonalPage.h"
#include "platform/Clock.h"
#include "platform/Dialogs.h"
#include "platform/PrivateFiles.h"
#include "platform/Shell.h"
#include "printing/PrintingPage.h"
#include "printing/SheetPrinter.h"
#include "reference/ReferencePages.h"
#include "reference/ToolsPage.h"
#include "reminders/CalendarCommand.h"
#include "reminders/PlanPanel.h"
#include "reminders/PlansSection.h"
#include "reminders/ReminderWindow.h"
#include "search/SearchPage.h"
#include "store/ContactDatabase.h"
#include "store/ContactSchema.h"
#include "store/RecordStore.h"
#include "store/SettingsStore.h"
#include "tree/ContactTreeController.h"
#include "tree/ContactTreeModel.h"
#include "tree/ContactTreeView.h"
#include "tree/DuplicatesWindow.h"
#include "tree/SelectionTreeView.h"
#include "tree/TreeTable.h"
#include "ui/AppIcons.h"
#include "ui/ShownPerson.h"

#include <QApplication>
#include <QBuffer>
#include <QCheckBox>
#include <QCloseEvent>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QStatusBar>
#include <QSystemTrayIcon>
#include <QTabWidget>
#include <QToolBar>
#include <QToolButton>
#include <QTreeWidget>

namespace {

// Builds the main window around one open database and routes signals between the tree, the pages,
// the editor and the side windows. The constructor creates and connects the parts; start() then
// shows the window, applies the settings and lets queued files in. Database commands go to
// DatabaseSession, which calls back through the SessionWindow methods here around a close and an
// open. A chosen tree position reaches the pages through showRecord, while shown_ holds the person
// and the edit state the parts share. The session settles unsaved edits before another person
// replaces the shown one, and the exit commands end in exitCleanup.
const QString helpFileName = QStringLiteral("Quelmora使用帮助.html");

// The icon file manager entries name (see decorateDataFolder); a picture that cannot be written
// only leaves the folder without its icon.
void writeProgramPicture(const QString& path) {
    // Encoded in memory first, so the file is touched only after the PNG was produced.
    QByteArray png;
    QBuffer buffer(&png);
    if (buffer.open(QIODevice::WriteOnly) &&
        appicons::programIcon().pixmap(128, 128).save(&buffer, "PNG"))
        privatefiles::writeFile(path, png);
}

} // namespace

// The order matters: wirePages connects objects made by buildTree and buildPages, and layoutWindow
// places the widgets made before it, so it comes last. The session receives this window while it
// is still being built, so its constructor must not call back into it.
MainWindow::MainWindow(RecordStore& store, ContactDatabase& database, SettingsStore& settings,
                       QWidget* parent)
    : QWidget(parent), store_(store), database_(database), settings_(settings),
      shown_(new ShownPerson(this)),
      session_(new DatabaseSession(store, database, settings, *this, this)) {
    // Registers the compiled-in resources by hand, as Qt needs when they are linked from a static
    // library; openHelp reads the help text from them.
    Q_INIT_RESOURCE(resources);
    setObjectName(QStringLiteral("MainWindow"));
    setWindowIcon(appicons::programIcon());
    // Smaller screens are served by the pages scrolling inside the window.
    setMinimumSize(screenfit::minimumWindowSize());

    skin_ = new QLabel(this);
    skin_->setObjectName(QStringLiteral("皮肤标签"));
    skin_->setAutoFillBackground(true);

    // Takes the keyboard focus when a page names no field for it. It is placed outside the visible
    // area instead of being hidden, since a hidden widget does not get the focus.
    focusBox_ = new QLineEdit(this);
    focusBox_->setObjectName(QStringLiteral("焦点框"));
    focusBox_->setGeometry(-300, -300, 20, 20);

    buildToolbars();
    buildMenus();
    buildTree();

    foldButton_ = new QPushButton(this);
    foldButton_->setObjectName(QStringLiteral("开合按钮"));
    foldButton_->setToolTip(QStringLiteral("折叠或展开右侧页面"));
    connect(foldButton_, &QPushButton::clicked, this, &MainWindow::toggleFold);

    statusBar_ = new QStatusBar(this);
    statusBar_->setObjectName(QStringLiteral("状态条1"));
    statusBar_->setSizeGripEnabled(false);
    // Part 0 carries paths and messages, part 1 the reminder mark; setStatus indexes this array
    // directly.
    for (int part = 0; part < 2; ++part) {
        statusParts_[part] = new QLabel(statusBar_);
        statusParts_[part]->setObjectName(QStringLiteral("状态条1分栏%1").arg(part));
    }
    statusBar_->addWidget(statusParts_[0]);
    statusBar_->addPermanentWidget(statusParts_[1], 1);

    buildPages();
    wirePages();
    buildKeys();
    buildTray();
    // Called by hand so that the children have their places before the first resize event arrives.
    layoutWindow();
}

// The save and edit shortcuts both call toggleEdit, whose effect depends on the mode, so one of
// the two is enabled at a time.
void MainWindow::buildKeys() {
    WindowKeys keys(this);
    // Saving and dropping an edit only mean something while editing.
    QAction* save = keys.add(QStringLiteral("快捷键保存"), QKeySequence(Qt::CTRL | Qt::Key_S),
                             [this] { editor_->toggleEdit(); });
    // Escape goes through settleEdits, which asks when something was changed, so a stray key press
    // does not drop the edits.
    QAction* escape = keys.add(QStringLiteral("快捷键取消"), QKeySequence(Qt::Key_Escape),
                               [this] { session_->settleEdits(); });
    QAction* edit = keys.add(QStringLiteral("快捷键开始修改"), QKeySequence(Qt::CTRL | Qt::Key_E),
                             [this] { editor_->toggleEdit(); });
    auto follow = [save, escape, edit](bool editing) {
        save->setEnabled(editing);
        escape->setEnabled(editing);
        edit->setEnabled(!editing);
    };
    // editingChanged reports changes and not the state at the start, so the initial view mode is
    // set by hand.
    follow(false);
    connect(shown_, &ShownPerson::editingChanged, this, follow);
    keys.add(QStringLiteral("快捷键新建"), QKeySequence(Qt::CTRL | Qt::Key_N),
             [this] { newDatabase(); });
    keys.add(QStringLiteral("快捷键打开"), QKeySequence(Qt::CTRL | Qt::Key_O),
             [this] { openDatabase(); });
    keys.add(QStringLiteral("快捷键搜索"), QKeySequence(Qt::CTRL | Qt::Key_F),
             [this] { showOptionalPage(PageId::Search); });
    keys.add(QStringLiteral("快捷键退出"), QKeySequence(Qt::CTRL | Qt::Key_Q),
             [this] { exitProgram(); });
    keys.add(QStringLiteral("快捷键帮助"), QKeySequence(Qt::Key_F1), [this] { openHelp(); });
}

void MainWindow::buildTree() {
    model_ = new ContactTreeModel(this);
    tree_ = new ContactTreeView(model_, this);
    // Both views read the same model and share the same place in the window; showSelectionTree
    // shows one of them at a time.
    selectionTree_ = new SelectionTreeView(model_, this);
    selectionTree_->hide();
    treeController_ = new ContactTreeController(tree_, database_, *shown_, settings_, this);
    connect(tree_, &ContactTreeView::itemChosen, this, &MainWindow::showRecord);
    connect(tree_, &ContactTreeView::collapsedAroundSelection, this, &MainWindow::showRecord);
    connect(treeController_, &ContactTreeController::showRecordRequested, this,
            &MainWindow::showRecord);
    connect(treeController_, &ContactTreeController::recordPagesCleared, this, [this] {
        shown_->setPath(QStringLiteral("无"));
        clearRecordPages();
    });
    connect(treeController_, &ContactTreeController::chooseActionRequested, this,
            &MainWindow::openChooseAction);
    connect(shown_, &ShownPerson::editingChanged, this, &MainWindow::onEditingChanged);
}

MainWindow::~MainWindow() {
    if (tray_)
        tray_->hide();
    // The chooser may not exist at this point; deleting a null pointer does nothing.
    delete chooseAction_.data();
    // The pages and the parts that watch them go first: they refer to the shown person and the
    // tree, which are children of the window too and would otherwise be gone before them.
    delete tabs_;
    delete editor_;
    delete treeController_;
}

void MainWindow::buildToolbars() {
    menuBar_ = new QToolBar(this);
    menuBar_->setObjectName(QStringLiteral("菜单工具条"));
    menuBar_->setMovable(false);
    toolBar_ = new QToolBar(this);
    toolBar_->setObjectName(QStringLiteral("工具条1"));
    toolBar_->setMovable(false);
    toolBar_->setIconSize(QSize(24, 24));
    toolBar_->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);

    // A row without text stands for a separator; a row with text but without an action opens an
    // optional page, chosen by its place in the table.
    struct Button {
        const char16_t* text;
        const char16_t* tip;
        int image;
        void (MainWindow::*action)();
    };
    const Button buttons[] = {
        {u"新建", u"新建一个人际库", 0, &MainWindow::newDatabase},
        {u"打开", u"打开现有人际库", 1, &MainWindow::openDatabase},
        {u"隐藏", u"隐藏到托盘", 2, &MainWindow::hideToTray},
        {nullptr, nullptr, -1, nullptr},
        {u"搜索", u"搜索联系人", 3, nullptr},
        {u"设置", u"自定义设置", 4, nullptr},
        {u"打印", u"打印人际资料", 5, nullptr},
        {u"工具", nullptr, 6, nullptr},
        {nullptr, nullptr, -1, nullptr},
        {u"帮助", u"详细使用帮助", 7, &MainWindow::openHelp},
    };
    toolBar_->addSeparator();
    // Counts up from the search page as the buttons without an action go by. Following the tab
    // order in buildPages, 搜索 gets tab 6, 设置 7, 打印 8 and 工具 9, so those rows and the tabs must
    // keep the same order.
    int optionalPage = pageIndex(PageId::Search);
    for (const Button& b : buttons) {
        if (!b.text) {
            toolBar_->addSeparator();
            continue;
        }
        QAction* action =
            toolBar_->addAction(appicons::toolbarIcon(b.image), QString::fromUtf16(b.text));
        action->setObjectName(QStringLiteral("工具条按钮_") + QString::fromUtf16(b.text));
        action->setToolTip(b.tip ? QString::fromUtf16(b.tip) : QString());
        if (b.action) {
            connect(action, &QAction::triggered, this, b.action);
        } else {
            const PageId page = pageAt(optionalPage++);
            connect(action, &QAction::triggered, this, [this, page] { showOptionalPage(page); });
        }
    }
}

// The lambdas here use tabs_, which does not exist yet when this method runs; it is read when an
// item is chosen, after the constructor has filled it.
void MainWindow::buildMenus() {
    fileMenu_ = new QMenu(QStringLiteral("文件(&F)"), this);
    fileMenu_->setObjectName(QStringLiteral("文件菜单"));
    helpMenu_ = new QMenu(QStringLiteral("帮助(&H)"), this);
    helpMenu_->setObjectName(QStringLiteral("帮助菜单"));
    // Takes a member function or a lambda as the slot, and returns the action so that a caller can
    // name it.
    auto add = [this](QMenu* menu, const QString& text, auto slot) {
        QAction* action = menu->addAction(text);
        connect(action, &QAction::triggered, this, slot);
        return action;
    };
    add(fileMenu_, QStringLiteral("新建人际数据库"), &MainWindow::newDatabase);
    add(fileMenu_, QStringLiteral("打开人际数据库"), &MainWindow::openDatabase);
    recentMenu_ = fileMenu_->addMenu(QStringLiteral("最近打开"));
    recentMenu_->setObjectName(QStringLiteral("最近打开菜单"));
    // Refilled whenever the menu is about to open, so files deleted meanwhile drop out.
    connect(fileMenu_, &QMenu::aboutToShow, this, &MainWindow::fillRecentMenu);
    fileMenu_->addSeparator();
    add(fileMenu_, QStringLiteral("隐藏到托盘"), &MainWindow::hideToTray);
    add(fileMenu_, QStringLiteral("搜索联系人"), [this] { showOptionalPage(PageId::Search); });
    add(fileMenu_, QStringLiteral("今日提醒"), &MainWindow::showTodayReminders);
    fileMenu_->addSeparator();
    add(fileMenu_, QStringLiteral("导入CSV通讯簿"),
        [this] { importContacts(importrules::Source::Csv); });
    add(fileMenu_, QStringLiteral("导入Excel名单"),
        [this] { importContacts(importrules::Source::Excel); });
    // The export tab is normally hidden, so it is made visible before it is chosen;
    // restorePageVisibility hides it again when another page is opened.
    add(fileMenu_, QStringLiteral("导出EXCEL 、CSV文件"), [this] {
        tabs_->setTabVisible(pageIndex(PageId::Export), true);
        tabs_->setCurrentIndex(pageIndex(PageId::Export));
    });
    // After the older import and export items, so that their places in the menu stay.
    add(fileMenu_, QStringLiteral("导入vCard名片"), &MainWindow::importVcard);
    add(fileMenu_, QStringLiteral("导出iCalendar日历"), &MainWindow::exportCalendar);
    // Beside the imports, which are what brings a person in twice.
    add(fileMenu_, QStringLiteral("查找重复人员"), &MainWindow::openDuplicatesWindow);
    add(fileMenu_, QStringLiteral("同步…"), &MainWindow::openSyncWindow)
        ->setObjectName(QStringLiteral("同步菜单项"));
    fileMenu_->addSeparator();
    add(fileMenu_, QStringLiteral("退出"), &MainWindow::exitProgram);
    add(helpMenu_, QStringLiteral("使用帮助"), &MainWindow::openHelp);
    add(helpMenu_, QStringLiteral("关于"), &MainWindow::showAbout);

    for (QMenu* menu : {fileMenu_, helpMenu_}) {
        auto* button = new QToolButton(menuBar_);
        button->setText(menu->title());
        button->setObjectName(menu->objectName() + QStringLiteral("按钮"));
        button->setMenu(menu);
        button->setPopupMode(QToolButton::InstantPopup);
        button->setToolButtonStyle(Qt::ToolButtonTextOnly);
        menuBar_->addWidget(button);
    }
}

void MainWindow::buildPages() {
    tabs_ = new QTabWidget(this);
    tabs_->setObjectName(QStringLiteral("操作高级选择夹"));
    tabs_->setAutoFillBackground(true);
    // One set of record controls goes to the three record pages and then to the editor, so the
    // editor is built after them.
    RecordControls controls;
    relatedFiles_ = new RelatedFilesPage(database_, *shown_);
    settingsPage_ = new SettingsPage(settings_, database_);
    interpersonal_ = new InterpersonalPage(database_, *shown_);
    // The list order is the tab order and must match the page ids, because pageIndex and pageAt
    // turn one into the other throughout this class. The assertion in the loop below checks it in
    // debug builds.
    pages_ = {new GeneralPage(controls, database_, *shown_),
              new PersonalPage(controls),
              new OccupationPage(controls),
              relatedFiles_,
              interpersonal_,
              customers_ = new CustomersPage(settings_, *shown_),
              search_ = new SearchPage(database_),
              settingsPage_,
              printing_ = new PrintingPage(database_, *shown_),
              tools_ = new ToolsPage(database_.programDirectory()),
              export_ = new ExportPage(database_)};
    mailFrame_ = new MailFrame(store_, settings_);
    tools_->setMailFrame(mailFrame_);
    connect(mailFrame_, &MailFrame::exitReady, this, &MainWindow::exitProgram);
    editor_ = new RecordEditor(controls, database_, *shown_, this);
    editor_->addSection(interpersonal_);
    plans_ = new PlansSection(*shown_, this);
    // The plan panels come from the plans section but are handed to the interpersonal page, so
    // this waits until both exist.
    interpersonal_->setPlanPanels(plans_->affairPanel(), plans_->affairPanel()->subjectBox(),
                                  plans_->personPanel(), plans_->personPanel()->subjectBox());
    editor_->addSection(plans_);
    editor_->addSection(customers_);
    for (Page* page : pages_) {
        Q_ASSERT(pageIndex(page->id()) == tabs_->count());
        // A page larger than the room the window leaves it scrolls instead of being cut off.
        auto* scroll = new QScrollArea;
        scroll->setObjectName(page->objectName() + QStringLiteral("滚动区"));
        scroll->setWidgetResizable(true);
        scroll->setFrameShape(QFrame::NoFrame);
        scroll->setWidget(page);
        // The tab's widget is the scroll area and not the page, so code that needs a page goes
        // through pages_ instead of asking the tab control.
        tabs_->addTab(scroll, page->title());
    }
    tabs_->setTabVisible(pageIndex(PageId::Export), false);
    // Marked hidden here because readSettings does not load a flag for this page.
    hidden_[pageIndex(PageId::Export)] = true;
}

void MainWindow::wirePages() {
    // Connected after buildPages has added the tabs: QTabWidget reports the first added tab as
    // current, which would otherwise run onPageChanged before the window is wired.
    connect(tabs_, &QTabWidget::currentChanged, this, &MainWindow::onPageChanged);
    for (Page* page : pages_) {
        connect(page, &Page::statusMessage, this,
                [this](const QString& text) { setStatus(0, text); });
        connect(page, &Page::focusBoxRequested, focusBox_, qOverload<>(&QWidget::setFocus));
        connect(page, &Page::pageRequested, this, &MainWindow::showOptionalPage);
    }
    connect(shown_, &ShownPerson::pathChanged, this, [this](const QString& path) {
        setStatus(0, QStringLiteral(" 当前资料人物路径：") + path);
    });

    connect(editor_, &RecordEditor::chooseActionRequested, this, &MainWindow::openChooseAction);
    connect(editor_, &RecordEditor::focusBoxRequested, focusBox_, qOverload<>(&QWidget::setFocus));
    // Chooses the tab as it is, without making a hidden page visible as showOptionalPage does.
    connect(editor_, &RecordEditor::pageRequested, this,
            [this](PageId id) { tabs_->setCurrentIndex(pageIndex(id)); });
    connect(editor_, &RecordEditor::personSaved, treeController_,
            &ContactTreeController::refreshPerson);
    // A saved plan or birthday may be due today: the mark follows at once.
    connect(editor_, &RecordEditor::personSaved, this, [this] { markReminders(); });
    connect(treeController_, &ContactTreeController::genderChanged, editor_,
            &RecordEditor::showGender);
    // A load of the previous record's files ends; the same person on page 3 gets a fresh list.
    connect(editor_, &RecordEditor::recordShown, this, [this] {
        relatedFiles_->stopLoading();
        if (tabs_->currentIndex() == pageIndex(PageId::Related))
            relatedFiles_->loadRelatedFiles();
    });
    connect(relatedFiles_, &RelatedFilesPage::chooseActionRequested, this,
            &MainWindow::openChooseAction);
    connect(interpersonal_, &InterpersonalPage::editRequested, editor_, &RecordEditor::toggleEdit);
    connect(interpersonal_, &InterpersonalPage::cancelRequested, editor_,
            &RecordEditor::cancelEdit);
    connect(interpersonal_, &InterpersonalPage::personRequested, this,
            &MainWindow::showPersonByNumber);
    // The cast relies on buildPages having put a GeneralPage in that place of the list.
    auto* general = static_cast<GeneralPage*>(page(PageId::General));
    connect(plans_, &PlansSection::reminderDueChanged, general, &GeneralPage::showPlansDue);
    connect(customers_, &CustomersPage::customerShown, general, &GeneralPage::showCustomer);
    connect(search_, &SearchPage::personRequested, this, &MainWindow::showFromSearch);
    connect(customers_, &CustomersPage::editRequested, editor_, &RecordEditor::toggleEdit);
    connect(customers_, &CustomersPage::cancelRequested, editor_, &RecordEditor::cancelEdit);

    connect(
        printing_, &PrintingPage::printRequested, this,
        [this](const sheet::Layout& layout, bool preview) { printSheet(layout, preview, this); });
    connect(tools_, &ToolsPage::mailFrameToggled, this, [this](bool shown) {
        if (shown)
            mailFrame_->prepareShown();
        showSelectionTree(shown);
    });
    connect(selectionTree_, &SelectionTreeView::addressesRequested, mailFrame_,
            &MailFrame::addAddressesOf);
    connect(selectionTree_, &SelectionTreeView::tickToggled, mailFrame_, &MailFrame::tick);
    connect(selectionTree_->checkableModel(), &CheckableTreeModel::checksForgotten, mailFrame_,
            &MailFrame::forgetTicks);
    // The way back of the tick connections above: the mail frame can have a tick taken off in the
    // tree.
    connect(mailFrame_, &MailFrame::untickRequested, this, [this](int position) {
        selectionTree_->checkableModel()->setChecked(position, false);
    });
    connect(selectionTree_, &SelectionTreeView::scopeRequested, this,
            [this](int position, exportscope::Command command) {
                export_->setScope(exportscope::scopeOf(store_, position, command));
            });

    connect(settingsPage_, &SettingsPage::titleChanged, this, &MainWindow::applyTitle);
    connect(settingsPage_, &SettingsPage::colourChanged, this, &MainWindow::applyColour);
    // The settings page counts pages by tab index; pageAt turns that into an id.
    connect(settingsPage_, &SettingsPage::pageHiddenChanged, this,
            [this](int index, bool hidden) { applyPageHidden(pageAt(index), hidden); });
    connect(settingsPage_, &SettingsPage::chooseActionRequested, this,
            &MainWindow::openChooseAction);
    // The setting says whether to show the window and the box says not to, hence the negation.
    // Without a window nothing needs doing, since openChooseAction reads the setting itself.
    connect(settingsPage_, &SettingsPage::loginSettingChanged, this, [this](bool showAtStart) {
        if (chooseAction_)
            chooseAction_->dontShowBox()->setChecked(!showAtStart);
    });
    connect(settingsPage_, &SettingsPage::remindSettingChanged, this, [this](bool remind) {
        if (reminderWindow_)
            reminderWindow_->autoRemindOffBox()->setChecked(!remind);
    });
}

// The tree is disabled during an edit so that no other person can be chosen there while changes
// are unsaved. The white background goes with the enabled state; clearing the sheet gives the
// style back its disabled look.
void MainWindow::onEditingChanged(bool editing) {
    tree_->setEnabled(!editing);
    tree_->setStyleSheet(editing ? QString() : QStringLiteral("QTreeView { background: white; }"));
}

void MainWindow::buildTray() {
    trayMenu_ = new QMenu(this);
    trayMenu_->setObjectName(QStringLiteral("托盘"));
    // Queued, as the tray click below: their questions are asked after the tray's own handlers
    // have returned, since answering one removes the tray icon those handlers belong to.
    connect(trayMenu_->addAction(QStringLiteral("显示")), &QAction::triggered, this,
            &MainWindow::restoreFromTray, Qt::QueuedConnection);
    connect(trayMenu_->addAction(QStringLiteral("退出")), &QAction::triggered, this,
            &MainWindow::exitFromTray, Qt::QueuedConnection);
    // Created without being shown: hideToTray shows the icon and restoreFromTray hides it.
    tray_ = new QSystemTrayIcon(appicons::programIcon(), this);
    tray_->setToolTip(QStringLiteral("Quelmora"));
    tray_->setContextMenu(trayMenu_);
    connect(
        tray_, &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason reason) {
            // Trigger is the plain click; the context menu set above opens without help from here.
            if (reason == QSystemTrayIcon::Trigger)
                QMetaObject::invokeMethod(this, &MainWindow::restoreFromTray, Qt::QueuedConnection);
        });
}

// False means the program is not to run: the user declined the small screen, or a signal ended the
// session during that question. Without a primary screen the size check and the placing are
// skipped.
bool MainWindow::start() {
    const QScreen* screen = QGuiApplication::primaryScreen();
    const QRect available = screen ? screen->availableGeometry() : QRect();
    if (screen && !screenfit::fits(minimumSize(), available) && !screenfit::askToRunOnSmallScreen())
        return false;
    if (session_->hasEnded())
        return false; // a signal ended the program while it asked
    const QDir home(database_.programDirectory());
    // Written when it is missing; an existing picture is left as it is.
    if (!QFile::exists(home.filePath(QStringLiteral("quelmora.png"))))
        writeProgramPicture(home.filePath(QStringLiteral("quelmora.png")));
    // Added after the buttons of buildToolbars, so it stands last in the bar.
    QAction* exit = toolBar_->addAction(appicons::toolbarIcon(8), QStringLiteral("退出"));
    exit->setObjectName(QStringLiteral("工具条按钮_退出"));
    exit->setToolTip(QStringLiteral("退出程序"));
    connect(exit, &QAction::triggered, this, &MainWindow::exitProgram);
    // Un-maximised (or where no window manager maximises), the window still fits the screen.
    if (screen)
        setGeometry(screenfit::normalGeometry(minimumSize(), available));
    showMaximized();
    focusBox_->setFocus();

    // First activation.
    readSettings();
    // A page that cannot be written says so when it is chosen.
    (void)referencepages::writeFolderIfMissing(database_.programDirectory());
    tools_->reset();
    // No database is open yet, so the tables are made without a password; databaseOpened makes
    // them again with that of the database. A failure is reported but does not stop the start.
    if (!database_.createWorkTables())
        dialogs().showMessage(workTableFailure(), infoCaption());
    settingsPage_->setPasswordCovered(true);
    if (settings_.showChooseAction())
        openChooseAction();
    fillRecentMenu();
    // Comes last, so that a waiting file meets a window that has its settings applied and its work
    // tables tried.
    session_->acceptFiles();
    return true;
}

void MainWindow::readSettings() {
    settingsPage_->applyColourSetting(); // color
    // ZZTcolor goes to the customer chart, which arrives with the customer pages.
    applyTitle(settings_.title()); // name
    settingsPage_->applyLoginAndRemind();
    // The stored flags are keyed by tab index, so a change of the tab order would hand them to
    // other pages.
    for (PageId page : {PageId::Tools, PageId::Printing, PageId::Settings, PageId::Search,
                        PageId::Interpersonal, PageId::Customers})
        applyPageHidden(page, settings_.isPageHidden(pageIndex(page)));
    settingsPage_->applyPageFlags();
    settingsPage_->applyGroups();
    settingsPage_->applyDefaultDirectory();
}

void MainWindow::applyTitle(const QString& title) {
    setWindowTitle(title);
}

// The number holds red in its lowest byte: 0xFF8040 gives red 0x40 = 64, green 0x80 = 128 and blue
// 0xFF = 255. Zero means the style's own colours, not black.
void MainWindow::applyColour(int colour) {
    QWidget* surfaces[] = {skin_, menuBar_, toolBar_, tabs_, statusBar_};
    for (QWidget* surface : surfaces) {
        // Starts from the application's palette and not from the widget's current one, so an
        // earlier colour is gone when 0 is set.
        QPalette palette = QApplication::palette(surface);
        if (colour != 0)
            palette.setColor(QPalette::Window,
                             QColor(colour & 0xff, (colour >> 8) & 0xff, (colour >> 16) & 0xff));
        surface->setPalette(palette);
        surface->setAutoFillBackground(true);
    }
    // The style paints tool bars with its own gradient over the palette: a style sheet wins.
    const QString toolBarSheet =
        colour == 0 ? QString()
                    : QStringLiteral("QToolBar { background: rgb(%1, %2, %3); border: none; }")
                          .arg(colour & 0xff)
                          .arg((colour >> 8) & 0xff)
                          .arg((colour >> 16) & 0xff);
    for (QToolBar* bar : {menuBar_, toolBar_})
        bar->setStyleSheet(toolBarSheet);
}

void MainWindow::applyPageHidden(PageId page, bool hidden) {
    // Recorded even when the tab is not touched below, because restorePageVisibility reads it at
    // later page changes.
    hidden_[pageIndex(page)] = hidden;
    // One case is passed over: the current page being un-hidden, whose tab is visible already. A
    // current page that gets hidden does lose its tab, and the tab control moves on to another.
    if (pageIndex(page) != tabs_->currentIndex() || hidden)
        tabs_->setTabVisible(pageIndex(page), !hidden);
}

// Every optional page but `except` takes its stored hidden state; 导出 is shown only while it
// is the current page.
void MainWindow::restorePageVisibility(PageId except) {
    // The exception lets a page that is hidden by its setting stay visible while it is in use; its
    // tab disappears when the user goes to another page.
    for (int index = 0; index < pageCount; ++index)
        if (isOptionalPage(pageAt(index)) && pageAt(index) != except)
            tabs_->setTabVisible(index, !hidden_[index]);
    if (except != PageId::Export)
        tabs_->setTabVisible(pageIndex(PageId::Export), false);
}

void MainWindow::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // No layout manager places the direct children, so their geometry is worked out anew for the
    // new size.
    layoutWindow();
}

// Fixed sizes around a variable middle; top is the height of the two bars, 26 + 40. At 1200 by
// 800, a is 942 and b is 698: the tabs span 250 to 1192 across and 66 to 764 down, above the
// status bar at 776.
void MainWindow::layoutWindow() {
    const int cw = width(), ch = height();
    const int a = cw - 258, b = ch - 102;
    constexpr int top = 66;
    skin_->setGeometry(0, 0, cw, ch);
    skin_->lower();
    menuBar_->setGeometry(0, 0, cw + 20, 26);
    toolBar_->setGeometry(0, 26, cw + 20, 40);
    statusBar_->setGeometry(0, ch - 24, cw, 24);
    // Leaves 200 pixels for the right part; qMax keeps the width from going negative in a narrower
    // window.
    statusParts_[0]->setFixedWidth(qMax(0, cw - 200));
    // The pages fill the tab control through their own layouts.
    const int treeWidth = pagesFolded_ ? cw - 14 : 236;
    // The casts give both entries one type, which the braced list needs.
    for (QWidget* t : {static_cast<QWidget*>(tree_), static_cast<QWidget*>(selectionTree_)})
        t->setGeometry(4, top, treeWidth, b);
    // Folded, the tree takes nearly the full width: at 1200 it spans 4 to 1190, and the button
    // sits at 1184, over its right edge.
    if (pagesFolded_) {
        foldButton_->setGeometry(cw - 16, ch / 2 - 50, 8, 100);
        foldButton_->setText(QStringLiteral("◀"));
        tabs_->hide();
    } else {
        foldButton_->setGeometry(243, ch / 2 - 50, 8, 100);
        foldButton_->setText(QStringLiteral("▶"));
        tabs_->setGeometry(250, top, a, b);
        tabs_->show();
    }
    // The button overlaps the tree when folded and the tabs by one pixel when not (243 + 8 against
    // 250), so it has to lie on top.
    foldButton_->raise();
}

void MainWindow::toggleFold() {
    pagesFolded_ = !pagesFolded_;
    layoutWindow();
    tree_->setFocus();
}

// Runs when the current tab changes, by a click or from code. A negative index means that no tab
// is current, and there is no page to open.
void MainWindow::onPageChanged(int index) {
    if (index < 0)
        return;
    const PageId id = pageAt(index);
    // Replaces a message the previous page may have left in the status line.
    setStatus(0, QStringLiteral(" 当前资料人物路径：") + shown_->path());
    restorePageVisibility(id);
    editor_->setCurrentPage(id);
    Page* current = page(id);
    current->opened();
    showSelectionTree(id == PageId::Export);
    // Asked after opened(), so the page can answer for the state it has just taken on. Without a
    // target the off-screen box takes the focus.
    QWidget* target = current->focusTarget(shown_->editing());
    (target ? target : focusBox_)->setFocus();
}

void MainWindow::showOptionalPage(PageId page) {
    restorePageVisibility(page);
    // Has to follow the restore: if that hides the page being left, the tab control picks another
    // one and runs onPageChanged, which can put this page back to its stored hidden state.
    tabs_->setTabVisible(pageIndex(page), true);
    // Already the current page: it is reset all the same.
    if (tabs_->currentIndex() == pageIndex(page) && page == PageId::Tools)
        tools_->reset();
    // A change of index runs onPageChanged, which opens the page. With the same index no signal
    // comes, hence the separate reset above.
    tabs_->setCurrentIndex(pageIndex(page));
    showSelectionTree(false);
}

void MainWindow::importContacts(importrules::Source source) {
    if (!session_->readyForCommand())
        return;
    // The :: picks the free function; without it the member of the same name would be found. A
    // negative result leaves the tree as it is, zero or more rebuilds it.
    if (::importContacts(database_, source, this) >= 0)
        treeController_->buildTree();
}

void MainWindow::importVcard() {
    if (!session_->readyForCommand())
        return;
    if (importVcardFile(database_, this) >= 0)
        treeController_->buildTree();
}

void MainWindow::exportCalendar() {
    if (!session_->readyForCommand())
        return;
    ::exportCalendar(database_);
}

// Swaps the two trees in their shared place. The purpose is read from the current tab, so the tab
// has to be switched before the call: on the export page the tree serves the export, elsewhere the
// mail frame.
void MainWindow::showSelectionTree(bool shown) {
    if (shown) {
        tree_->hide();
        selectionTree_->fill(tabs_->currentIndex() == pageIndex(PageId::Export)
                                 ? SelectionTreeView::Purpose::Export
                                 : SelectionTreeView::Purpose::Mail);
        selectionTree_->show();
    } else {
        tree_->show();
        selectionTree_->hide();
        selectionTree_->empty();
    }
}

void MainWindow::openChooseAction() {
    // Built on first use and then reused; closeChooser deletes it, after which the next call
    // builds and connects a new one.
    if (!chooseAction_) {
        chooseAction_ = new ChooseActionWindow(this);
        connect(chooseAction_, &ChooseActionWindow::newRequested, this, &MainWindow::newDatabase);
        connect(chooseAction_, &ChooseActionWindow::openRequested, this, &MainWindow::openDatabase);
        connect(chooseAction_, &ChooseActionWindow::dontShowToggled, this, [this](bool checked) {
            if (!settings_.setShowChooseAction(!checked))
                dialogs().showMessage(unsavedSettingsMessage(settings_), infoCaption());
            settingsPage_->setLoginBoxChecked(!checked);
        });
    }
    // Set again at each call, since the setting can change on the settings page while this window
    // is hidden.
    chooseAction_->dontShowBox()->setChecked(!settings_.showChooseAction());
    chooseAction_->adjustSize();
    // At start the window is being maximised and its geometry is not there yet: the screen's
    // work area is where it will be.
    const QRect area = isMaximized() && screen() ? screen()->availableGeometry() : geometry();
    // Centres the window by subtracting its own middle: with a 1920 by 1080 area at the origin and
    // a 400 by 200 window, (959, 539) minus (199, 99) gives (760, 440).
    chooseAction_->move(area.center() - chooseAction_->rect().center());
    chooseAction_->show();
    chooseAction_->raise();
}

bool MainWindow::isEditing() const {
    return shown_->editing();
}

bool MainWindow::editsChanged() const {
    return editor_->isChanged();
}

void MainWindow::discardEdits() {
    editor_->cancelEdit();
}

// toggleEdit is also what begins an edit, so this must be called in edit mode only; settleEdits
// checks the mode first.
void MainWindow::saveEdits() {
    editor_->toggleEdit();
}

// Reports the visibility from before the call, which the session keeps to decide whether a failed
// command shows the window again.
bool MainWindow::hideChooser() {
    const bool wasOpen = chooseAction_ && chooseAction_->isVisible();
    if (chooseAction_)
        chooseAction_->hide();
    return wasOpen;
}

void MainWindow::showChooserAgain() {
    if (chooseAction_)
        chooseAction_->show();
}

// Deletes the window instead of hiding it; the guarded pointer then becomes null, which the tests
// on chooseAction_ elsewhere rely on.
void MainWindow::closeChooser() {
    delete chooseAction_.data();
}

void MainWindow::databaseChosen(const QString& shownPath) {
    settingsPage_->setDatabasePath(shownPath);
}

void MainWindow::databaseCreated() {
    // Shown without blocking, so work with the new database can go on; closingDatabase closes the
    // window if it is still there.
    newPassword_ = new NewPasswordWindow(database_, this);
    newPassword_->show();
}

// Also runs when no database is open, because a first open goes through the same close; hence the
// test before the clipboard is carried.
void MainWindow::closingDatabase() {
    // The offer to protect the previous database must not reach the next one, nor the level
    // window its persons.
    if (newPassword_)
        newPassword_->close();
    interpersonal_->closeLevelWindow();
    if (reminderWindow_)
        reminderWindow_->close();
    if (duplicatesWindow_)
        duplicatesWindow_->close();
    // The hits name items of the database that is going.
    search_->results()->clear();
    // What its clipboard holds may be pasted into the next database.
    if (database_.isOpen())
        treeController_->carryClipboard();
}

// The order keeps the status line empty: the path signal and the tab change can both write to part
// 0, so the parts are cleared after them. The trees are switched by hand because onPageChanged
// does not run when the general page is current already.
void MainWindow::databaseClosed() {
    applyTitle(settings_.title()); // without the read-only mark
    clearRecordPages();
    shown_->setPath(QString());
    tabs_->setCurrentIndex(pageIndex(PageId::General));
    setStatus(0, QString());
    setStatus(1, QString());
    treeController_->clearTree();
    selectionTree_->empty();
    tree_->show();
    selectionTree_->hide();
    settingsPage_->setPasswordCovered(true);
}

// Drops files that no longer exist from the menu and from the stored list, which is written back
// only when something was dropped.
void MainWindow::fillRecentMenu() {
    const QStringList remembered = settings_.recentDatabases();
    QStringList present;
    for (const QString& path : remembered)
        if (QFileInfo::exists(path))
            present << path;
    // The menu is right either way; a list that cannot be written is said where it disturbs
    // nothing.
    if (present != remembered && !settings_.setRecentDatabases(present))
        setStatus(0, unsavedSettingsMessage(settings_));
    recentMenu_->clear();
    for (qsizetype i = 0; i < present.size(); ++i) {
        const QString path = present[i];
        // Numbered from 1, with the number as access key. The path goes in last, so a "%1" inside
        // a file name is not taken for a marker.
        QAction* action = recentMenu_->addAction(
            QStringLiteral("&%1  %2").arg(i + 1).arg(QDir::toNativeSeparators(path)));
        // Choosing an entry counts as consent, so the open database is replaced without the extra
        // question; changed edits are still asked about. The path is captured by value because the
        // list ends with this method.
        connect(action, &QAction::triggered, this, [this, path] { openDatabaseFile(path, false); });
    }
    recentMenu_->menuAction()->setEnabled(!present.isEmpty());
}

void MainWindow::newDatabase() {
    session_->newDatabase();
}

void MainWindow::openDatabase() {
    session_->openDatabase();
}

void MainWindow::openDatabaseFile(const QString& path, bool askToReplace) {
    session_->openDatabaseFile(path, askToReplace);
}

void MainWindow::receiveFile(const QString& path) {
    session_->receiveFile(path);
}

QString MainWindow::workTableFailure() const {
    return QStringLiteral("无法在程序目录中建立工作表“临时库”：%1\n复制、剪切和粘贴暂不可用。")
        .arg(QDir::toNativeSeparators(database_.programDirectory()));
}

// The session calls this inside its command scope, so files received while one of these messages
// is open keep waiting.
void MainWindow::databaseOpened() {
    // A new clipboard for this database, under its key: nothing of another database (or of
    // this one in the clear) is ever pasted here.
    const bool clipboardReady = database_.createWorkTables(database_.password());
    // What closingDatabase carried over is adopted only when the new clipboard could be made.
    if (!clipboardReady)
        dialogs().showMessage(workTableFailure(), infoCaption());
    else
        treeController_->adoptCarried();
    // The tree is built before a position is selected and shown, since showRecord reads the icon
    // at that position from the model.
    treeController_->buildTree();
    tree_->selectPosition(0);
    settingsPage_->setPasswordCovered(false);
    showRecord(0);
    if (store_.isReadOnly()) {
        setWindowTitle(settings_.title() + QStringLiteral("（只读）"));
        dialogs().showMessage(RecordStore::readOnlyMessage(), infoCaption());
    }
    // Without a clipboard there is nothing to look up: cut is then empty and the message is
    // skipped.
    if (const auto cut = clipboardReady ? treeController_->pendingCut() : std::nullopt)
        dialogs().showMessage(
            QStringLiteral("上次剪切的“%1”（共 %2 项）还没有粘贴，仍保存在剪贴板中。"
                           "右击树中的位置，选“粘贴到子项”“粘贴到此项前”或“粘贴到此项后”即可放回。")
                .arg(cut->topName)
                .arg(cut->count),
            infoCaption());
    // With false the window appears only if the setting allows it, while the status mark is set in
    // either case.
    openReminderWindow(false);
}

// A position without a person's icon leaves the shown record alone. The path changes only when the
// editor accepted the record; the status line is rewritten either way, over whatever message stood
// there.
void MainWindow::showRecord(int position) {
    if (database_.isOpen() && contact::isPersonIcon(model_->iconAt(position)) &&
        editor_->showRecord(position))
        shown_->setPath(treetable::treeItemPath(database_.contacts(), position));
    setStatus(0, QStringLiteral(" 当前资料人物路径：") + shown_->path());
}

void MainWindow::showPersonByNumber(int itemNumber) {
    // Another person replaces the shown one: its edits are settled first.
    if (!session_->mayReplaceShown())
        return;
    // One number can stand at several places of the tree; the first is used, and position 0 when
    // the number is not found.
    const std::vector<int> positions = database_.positionsOf(itemNumber);
    const int position = positions.empty() ? 0 : positions.front();
    treeController_->revealPosition(position);
    showRecord(position);
}

DuplicatesWindow* MainWindow::duplicatesWindow() const {
    return duplicatesWindow_.data();
}

void MainWindow::openDuplicatesWindow() {
    // A merge rewrites the shown person: its edits are settled first.
    if (!session_->readyForCommand())
        return;
    if (!duplicatesWindow_) {
        duplicatesWindow_ = new DuplicatesWindow(database_, this);
        duplicatesWindow_->setWindowFlag(Qt::Window);
        // Settled again before a merge, because this window does not block the main one and an
        // edit may have begun since it was opened.
        duplicatesWindow_->setBeforeMerge([this] { return session_->settleEdits(); });
        connect(duplicatesWindow_, &DuplicatesWindow::merged, this, [this](int itemNumber) {
            // A merge can shift positions, so the tree is rebuilt before the person is looked up
            // by number.
            treeController_->buildTree();
            showPersonByNumber(itemNumber);
        });
    }
    // Searched afresh at each call, as a reused window would otherwise still list its earlier
    // result.
    duplicatesWindow_->findGroups();
    duplicatesWindow_->show();
    duplicatesWindow_->raise();
}

void MainWindow::openSyncWindow() {
    // A sync may rewrite the shown person: its edits are settled first.
    if (!session_->readyForCommand())
        return;
    // Made new for each use and deleted on close, so nothing of an earlier sync is reused.
    auto* window = new SyncWindow(database_, settings_, this);
    window->setWindowFlag(Qt::Window);
    window->setAttribute(Qt::WA_DeleteOnClose);
    connect(window, &SyncWindow::databaseChanged, this, [this] {
        // The number is read before the rebuild and looked up after it, whereas a remembered tree
        // position could point at someone else after a sync. Zero or less means that no person is
        // brought back.
        const int shown = shown_->itemNumber();
        treeController_->buildTree();
        if (shown > 0)
            showPersonByNumber(shown);
    });
    window->show();
}

void MainWindow::openReminderWindow(bool onRequest) {
    if (!database_.isOpen())
        return;
    // Each look is a new scan: the previous window goes.
    if (reminderWindow_)
        reminderWindow_->close();
    const reminders::TodayReminders found = reminders::scanToday(store_, Clock::today());
    // The mark is set before the decision below, so it is right even when no window follows.
    setStatus(1, found.any() ? QStringLiteral("有提醒") : QStringLiteral("无提醒"));
    const bool autoRemind = settings_.remindAfterOpen();
    // With reminders found, the window opens if the setting is on or the user asked for it. A scan
    // that found nothing ends here, even on request.
    if (!found.any() || (!autoRemind && !onRequest))
        return;
    reminderWindow_ = new ReminderWindow(this);
    reminderWindow_->autoRemindOffBox()->setChecked(!autoRemind);
    reminderWindow_->showReminders(found);
    connect(reminderWindow_, &ReminderWindow::personRequested, this,
            &MainWindow::showPersonByNumber);
    // The box switches reminding off while the setting stores it as on, so the value is negated.
    // The box on the settings page is kept in step.
    connect(reminderWindow_, &ReminderWindow::autoRemindOffClicked, this, [this](bool off) {
        if (!settings_.setRemindAfterOpen(!off))
            dialogs().showMessage(unsavedSettingsMessage(settings_), infoCaption());
        settingsPage_->setRemindBoxChecked(!off);
    });
    reminderWindow_->move(geometry().center() - reminderWindow_->rect().center());
    reminderWindow_->show();
    reminderWindow_->raise();
}

// Scans without opening a window, after a save and for showTodayReminders. Without a database the
// mark is left untouched.
bool MainWindow::markReminders() {
    if (!database_.isOpen())
        return false;
    const bool any = reminders::scanToday(store_, Clock::today()).any();
    setStatus(1, any ? QStringLiteral("有提醒") : QStringLiteral("无提醒"));
    return any;
}

void MainWindow::showTodayReminders() {
    if (!database_.isOpen())
        return;
    // A new look at today: plans and birthdays entered since the open count too.
    if (!markReminders()) {
        dialogs().showMessage(QStringLiteral("今日没有提醒内容。"), infoCaption());
        return;
    }
    // True opens the window even when automatic reminding is off. The scan is done again there to
    // get the contents.
    openReminderWindow(true);
}

// A hit already names a tree position, so no lookup by number is needed. The general page is
// brought up before the record, so that the user leaves the search page and sees it.
void MainWindow::showFromSearch(int position) {
    if (!session_->mayReplaceShown())
        return;
    treeController_->revealPosition(position);
    tabs_->setCurrentIndex(pageIndex(PageId::General));
    showRecord(position);
}

void MainWindow::clearRecordPages() {
    editor_->clearRecordPages();
    plans_->clear();
    for (Page* page : pages_)
        page->cleared();
}

QMenu* MainWindow::itemMenu() const {
    return treeController_->itemMenu();
}

QMenu* MainWindow::emptyTreeMenu() const {
    return treeController_->emptyTreeMenu();
}

// part is 0 or 1, an index into the two labels made in the constructor.
void MainWindow::setStatus(int part, const QString& text) {
    statusParts_[part]->setText(text);
}

QString MainWindow::statusText(int part) const {
    return statusParts_[part]->text();
}

void MainWindow::hideToTray() {
    // The chooser is a window of its own and is hidden explicitly; restoreFromTray shows it again.
    if (chooseAction_)
        chooseAction_->hide();
    if (!QSystemTrayIcon::isSystemTrayAvailable()) {
        // Without a tray the window could not be found again: minimise instead.
        showMinimized();
        // inTray_ stays false, so comeForward later takes its plain path for this window.
        return;
    }
    tray_->show();
    hide();
    inTray_ = true;
}

// The window changes only after unlock has passed; otherwise it stays hidden, with the tray icon
// still there for another try.
void MainWindow::restoreFromTray() {
    if (session_->unlock()) {
        showMaximized();
        tray_->hide();
        inTray_ = false;
    }
    if (chooseAction_)
        chooseAction_->show();
}

void MainWindow::activateFromSecondStart() {
    comeForward();
}

// restoreFromTray returns nothing, so success is read from the state it left: a refused password
// leaves inTray_ set or the window hidden. A window that was not hidden just comes to the front.
bool MainWindow::comeForward() {
    if (inTray_ || isHidden()) {
        restoreFromTray();
        return !inTray_ && !isHidden();
    }
    showMaximized();
    raise();
    activateWindow();
    return true;
}

// The help is compiled in as a resource, which an outside viewer cannot open, so it is copied into
// the program directory and opened from there. An existing copy is used as it is; if none can be
// written, nothing opens.
void MainWindow::openHelp() {
    const QString path = QDir(database_.programDirectory()).filePath(helpFileName);
    if (!QFile::exists(path)) {
        QFile help(QStringLiteral(":/help/") + helpFileName);
        if (!help.open(QIODevice::ReadOnly) || !privatefiles::writeFile(path, help.readAll()))
            return;
    }
    shell().openFile(path);
}

void MainWindow::showAbout() {
    // open() returns at once, so the window has to outlive this method; the attribute deletes it
    // when it is closed.
    auto* about = new AboutWindow(settings_.title(), this);
    about->setAttribute(Qt::WA_DeleteOnClose);
    about->open();
}

void MainWindow::exitCleanup() {
    // A quit asked for outside the event loop (a signal during a start-up question) is lost:
    // every later exit path asks again, so that the process always ends.
    if (session_->hasEnded()) {
        QCoreApplication::quit();
        return;
    }
    // Sets the flag that closeEvent and the test above look at, so the close() that follows in the
    // callers does not ask the user again.
    session_->end();
    if (tray_)
        tray_->hide();
    if (chooseAction_)
        chooseAction_->close();
    QCoreApplication::quit();
}

// The edits are settled before the mail frame is asked, and a refusal by either keeps the program
// running. The mail frame's exitReady signal leads back here, where both are asked again.
void MainWindow::exitProgram() {
    if (!session_->settleEdits() || !mailFrame_->mayExit())
        return;
    exitCleanup();
    // Runs closeEvent, which finds the session ended and lets the window go.
    close();
}

void MainWindow::exitFromTray() {
    exitProgram();
}

// Goes past settleEdits and mayExit, so the user is not asked anything. The received files are
// dropped first, so that a command unwinding from its closed dialog does not start on the next
// one.
void MainWindow::exitOnSignal() {
    session_->dropReceivedFiles();
    closeOpenDialogs();
    // A running pass ends after its current mail before the program goes.
    mailFrame_->stopForExit();
    exitCleanup();
    close();
}

void MainWindow::closeOpenDialogs() {
    // Each one's event loop ends as if it was cancelled, so what waited on it unwinds; the quit
    // then ends the loops still running (before the main loop runs, the start ends by itself).
    const QWidgetList tops = QApplication::topLevelWidgets();
    // Guarded pointers, because rejecting one dialog can delete others later in the list; those
    // have become null and are skipped.
    QList<QPointer<QWidget>> open(tops.begin(), tops.end());
    for (const QPointer<QWidget>& top : open) {
        if (!top || !top->isVisible())
            continue;
        if (auto* dialog = qobject_cast<QDialog*>(top.data()))
            dialog->reject();
        else if (auto* menu = qobject_cast<QMenu*>(top.data()))
            menu->close();
    }
}

void MainWindow::closeEvent(QCloseEvent* event) {
    // Once the session has ended there is nothing left to ask. Before that, a refusal by the edits
    // or the mail frame ignores the event and the window stays open.
    if (!session_->hasEnded() && (!session_->settleEdits() || !mailFrame_->mayExit())) {
        event->ignore();
        return;
    }
    exitCleanup();
    event->accept();
}
