#include "app/MainWindow.h"

#include "app/AboutWindow.h"
#include "app/AppIcons.h"
#include "app/ChooseActionWindow.h"
#include "app/LoadingWindow.h"
#include "app/NewPasswordWindow.h"
#include "app/SettingsPage.h"
#include "app/SettingsStore.h"
#include "editor/RecordEditor.h"
#include "editor/RecordPages.h"
#include "editor/RelatedFilesPage.h"
#include "platform/Dialogs.h"
#include "platform/Shell.h"
#include "store/ContactDatabase.h"
#include "store/ContactSchema.h"
#include "store/RecordStore.h"
#include "tree/ContactTreeController.h"
#include "tree/ContactTreeWidget.h"
#include "tree/StarLevelWidget.h"
#include "tree/TreeEditing.h"
#include "tree/TreeTable.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QScreen>
#include <QStatusBar>
#include <QSystemTrayIcon>
#include <QTabWidget>
#include <QToolBar>
#include <QToolButton>

namespace {

const char16_t* const pageCaptions[MainWindow::pageCount] = {
    u"一般信息", u"个人信息", u"职业信息", u"相关资料", u"人际处理", u"客户处理",
    u"搜索",     u"设置",     u"打印",     u"工具",     u"导出"};

const QString databaseFilter = QStringLiteral("数据库文件（*.edb 、*.edt）|*.edb");
const QString helpFileName = QStringLiteral("Quelmora使用帮助.html");

QString withSeparator(const QString& directory) {
    const QString native = QDir::toNativeSeparators(directory);
    return native.endsWith(QDir::separator()) ? native : native + QDir::separator();
}

QStringList configuredGroups(const SettingsStore& settings) {
    return treetable::defaultGroupList(settings.groups());
}

} // namespace

MainWindow::MainWindow(RecordStore& store, ContactDatabase& database, SettingsStore& settings,
                       QWidget* parent)
    : QWidget(parent), store_(store), database_(database), settings_(settings) {
    Q_INIT_RESOURCE(resources);
    setObjectName(QStringLiteral("MainWindow"));
    setWindowIcon(appicons::programIcon());
    setMinimumSize(1020, 730);

    skin_ = new QLabel(this);
    skin_->setObjectName(QStringLiteral("皮肤标签"));
    skin_->setAutoFillBackground(true);

    focusBox_ = new QLineEdit(this);
    focusBox_->setObjectName(QStringLiteral("焦点框"));
    focusBox_->setGeometry(-300, -300, 20, 20);

    buildToolbars();
    buildMenus();

    tree_ = new ContactTreeWidget(store_, this);
    selectionTree_ = new QTreeWidget(this);
    selectionTree_->setObjectName(QStringLiteral("树型框2"));
    selectionTree_->setHeaderHidden(true);
    selectionTree_->hide();
    connect(tree_, &ContactTreeWidget::itemChosen, this, &MainWindow::showRecord);
    connect(tree_, &ContactTreeWidget::collapsedAroundSelection, this, &MainWindow::showRecord);
    treeController_ = new ContactTreeController(
        tree_, database_, state_, [this] { return configuredGroups(settings_); }, this);
    connect(treeController_, &ContactTreeController::showRecordRequested, this,
            &MainWindow::showRecord);
    connect(treeController_, &ContactTreeController::recordPagesCleared, this,
            &MainWindow::clearRecordPages);
    connect(treeController_, &ContactTreeController::chooseActionRequested, this,
            &MainWindow::openChooseAction);

    foldButton_ = new QPushButton(this);
    foldButton_->setObjectName(QStringLiteral("开合按钮"));
    foldButton_->setToolTip(QStringLiteral("折叠或展开右侧页面"));
    connect(foldButton_, &QPushButton::clicked, this, &MainWindow::toggleFold);

    buildPages();

    statusBar_ = new QStatusBar(this);
    statusBar_->setObjectName(QStringLiteral("状态条1"));
    statusBar_->setSizeGripEnabled(false);
    for (int part = 0; part < 2; ++part) {
        statusParts_[part] = new QLabel(statusBar_);
        statusParts_[part]->setObjectName(QStringLiteral("状态条1分栏%1").arg(part));
    }
    statusBar_->addWidget(statusParts_[0]);
    statusBar_->addPermanentWidget(statusParts_[1], 1);
    buildTray();
    RecordEditor::Hooks hooks;
    hooks.starLevel = [this] {
        return stars_[0]->level();
    };
    hooks.setStarLevel = [this](int level) {
        for (StarLevelWidget* stars : stars_)
            stars->setLevel(level);
    };
    hooks.chooseAction = [this] {
        openChooseAction();
    };
    editor_ = new RecordEditor(pages_, database_, state_, tree_, focusBox_, hooks, this);
    relatedFiles_ = new RelatedFilesPage(pageWidgets_[3], database_, state_, focusBox_,
                                         hooks.chooseAction, this);
    connect(relatedFiles_, &RelatedFilesPage::statusChanged, this,
            [this](const QString& text) { setStatus(0, text); });
    // A load of the previous record's files ends; the same person on page 3 gets a fresh list.
    connect(editor_, &RecordEditor::recordShown, this, [this] {
        relatedFiles_->stopLoading();
        if (pages_->currentIndex() == 3)
            relatedFiles_->loadRelatedFiles();
    });
    layoutWindow();
}

MainWindow::~MainWindow() {
    if (tray_)
        tray_->hide();
    delete chooseAction_.data();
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
    int optionalPage = 6;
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
            const int page = optionalPage++;
            connect(action, &QAction::triggered, this, [this, page] { showOptionalPage(page); });
        }
    }
}

void MainWindow::buildMenus() {
    fileMenu_ = new QMenu(QStringLiteral("文件&F"), this);
    fileMenu_->setObjectName(QStringLiteral("文件菜单"));
    helpMenu_ = new QMenu(QStringLiteral("帮助&H"), this);
    helpMenu_->setObjectName(QStringLiteral("帮助菜单"));
    auto add = [this](QMenu* menu, const QString& text, auto slot) {
        QAction* action = menu->addAction(text);
        connect(action, &QAction::triggered, this, slot);
        return action;
    };
    add(fileMenu_, QStringLiteral("新建人际数据库"), &MainWindow::newDatabase);
    add(fileMenu_, QStringLiteral("打开人际数据库"), &MainWindow::openDatabase);
    fileMenu_->addSeparator();
    add(fileMenu_, QStringLiteral("隐藏到托盘"), &MainWindow::hideToTray);
    add(fileMenu_, QStringLiteral("搜索联系人"), [this] { showOptionalPage(6); });
    fileMenu_->addAction(QStringLiteral("今日提醒"));
    fileMenu_->addSeparator();
    fileMenu_->addAction(QStringLiteral("导入CSV通讯簿"));
    fileMenu_->addAction(QStringLiteral("导入Excel名单"));
    add(fileMenu_, QStringLiteral("导出EXCEL 、CSV文件"), [this] {
        pages_->setTabVisible(10, true);
        pages_->setCurrentIndex(10);
    });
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
    pages_ = new QTabWidget(this);
    pages_->setObjectName(QStringLiteral("操作高级选择夹"));
    pages_->setAutoFillBackground(true);
    settingsPage_ = new SettingsPage(settings_, database_);
    for (int page = 0; page < pageCount; ++page) {
        titles_[page] = QString::fromUtf16(pageCaptions[page]);
        QWidget* widget = page == 7 ? settingsPage_ : new QWidget;
        widget->setObjectName(titles_[page] + QStringLiteral("页"));
        if (page < 6) {
            backgrounds_[page] = new QLabel(widget);
            backgrounds_[page]->setObjectName(QStringLiteral("底色标签%1").arg(page + 1));
            backgrounds_[page]->lower();
            widget->installEventFilter(this);
        }
        pageWidgets_[page] = widget;
        pages_->addTab(widget, titles_[page]);
    }
    recordpages::buildGeneralPage(pageWidgets_[0]);
    recordpages::buildPersonalPage(pageWidgets_[1]);
    recordpages::buildOccupationPage(pageWidgets_[2]);
    // The star rows of pages 0 and 4.
    for (int k = 0; k < 2; ++k) {
        QWidget* page = pageWidgets_[k == 0 ? 0 : 4];
        auto* caption = new QLabel(QStringLiteral("星级："), page);
        caption->move(24, 14);
        stars_[k] = new StarLevelWidget(QStringLiteral("星级图片框"), k == 0 ? 1 : 4, page);
        stars_[k]->move(70, 10);
        connect(stars_[k], &StarLevelWidget::stepRequested, this, &MainWindow::stepStarLevel);
    }
    connect(stars_[0], &StarLevelWidget::hovered, this, [this] {
        setStatus(0, QStringLiteral(" 注：双击此图标可增加星级，右击此图标可减少星级。"));
    });
    pages_->setTabVisible(10, false);
    hidden_[10] = true;
    connect(pages_, &QTabWidget::currentChanged, this, &MainWindow::onPageChanged);
    connect(settingsPage_, &SettingsPage::titleChanged, this, &MainWindow::applyTitle);
    connect(settingsPage_, &SettingsPage::colourChanged, this, &MainWindow::applyColour);
    connect(settingsPage_, &SettingsPage::pageHiddenChanged, this, &MainWindow::applyPageHidden);
    connect(settingsPage_, &SettingsPage::chooseActionRequested, this,
            &MainWindow::openChooseAction);
    connect(settingsPage_, &SettingsPage::loginSettingChanged, this, [this](bool showAtStart) {
        if (chooseAction_)
            chooseAction_->dontShowBox()->setChecked(!showAtStart);
    });
}

void MainWindow::buildTray() {
    trayMenu_ = new QMenu(this);
    trayMenu_->setObjectName(QStringLiteral("托盘"));
    connect(trayMenu_->addAction(QStringLiteral("显示")), &QAction::triggered, this,
            &MainWindow::restoreFromTray);
    connect(trayMenu_->addAction(QStringLiteral("退出")), &QAction::triggered, this,
            &MainWindow::exitFromTray);
    tray_ = new QSystemTrayIcon(appicons::programIcon(), this);
    tray_->setToolTip(QStringLiteral("Quelmora"));
    tray_->setContextMenu(trayMenu_);
    connect(tray_, &QSystemTrayIcon::activated, this,
            [this](QSystemTrayIcon::ActivationReason reason) {
                if (reason == QSystemTrayIcon::Trigger)
                    restoreFromTray();
            });
}

bool MainWindow::start() {
    const QSize screen =
        QGuiApplication::primaryScreen() ? QGuiApplication::primaryScreen()->size() : QSize();
    if (screen.width() < 1024 || screen.height() < 768) {
        if (!dialogs().askQuestion(
                QStringLiteral("屏幕分辩率设置过低，运行本软件需要1024×768像素以上分辩率\r\n"
                               "才能显示全部界面，请问是否继续？"),
                questionCaption(), Dialogs::Buttons::YesNo))
            return false;
    }
    const QDir home(database_.programDirectory());
    if (!QFile::exists(home.filePath(QStringLiteral("ICON.DLL"))))
        appicons::writeIconLibrary(home.filePath(QStringLiteral("ICON.DLL")));
    if (!QFile::exists(home.filePath(QStringLiteral("quelmora.png"))))
        appicons::programIcon().pixmap(128, 128).save(
            home.filePath(QStringLiteral("quelmora.png")));
    QAction* exit = toolBar_->addAction(appicons::toolbarIcon(8), QStringLiteral("退出"));
    exit->setObjectName(QStringLiteral("工具条按钮_退出"));
    exit->setToolTip(QStringLiteral("退出程序"));
    connect(exit, &QAction::triggered, this, &MainWindow::exitProgram);
    showMaximized();
    focusBox_->setFocus();

    // First activation.
    const QString gradient = QStringLiteral("background: qlineargradient(x1:0, y1:0, x2:0, y2:1, "
                                            "stop:0 rgb(252,253,254), stop:1 rgb(248,248,245));");
    for (QLabel* background : backgrounds_)
        background->setStyleSheet(gradient);
    readSettings();
    QDir().mkpath(home.filePath(QStringLiteral("相关工具")));
    database_.createWorkTables();
    settingsPage_->setPasswordCovered(true);
    if (settings_.showChooseAction())
        openChooseAction();
    return true;
}

void MainWindow::readSettings() {
    settingsPage_->applyColourSetting(); // color
    // ZZTcolor goes to the customer chart, which arrives with the customer pages.
    applyTitle(settings_.title()); // name
    settingsPage_->applyLoginAndRemind();
    for (int page : {9, 8, 7, 6, 4, 5}) // tool, print, setup, search, interpersonal, customers
        applyPageHidden(page, settings_.isPageHidden(page));
    settingsPage_->applyPageFlags();
    settingsPage_->applyGroups();
    settingsPage_->applyDefaultDirectory();
}

void MainWindow::applyTitle(const QString& title) {
    setWindowTitle(title);
}

void MainWindow::applyColour(int colour) {
    QWidget* surfaces[] = {skin_, menuBar_, toolBar_, pages_, statusBar_};
    for (QWidget* surface : surfaces) {
        QPalette palette = QApplication::palette(surface);
        if (colour != 0)
            palette.setColor(QPalette::Window,
                             QColor(colour & 0xff, (colour >> 8) & 0xff, (colour >> 16) & 0xff));
        surface->setPalette(palette);
        surface->setAutoFillBackground(true);
    }
}

void MainWindow::applyPageHidden(int page, bool hidden) {
    hidden_[page] = hidden;
    if (page != pages_->currentIndex() || hidden)
        pages_->setTabVisible(page, !hidden);
}

void MainWindow::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    layoutWindow();
}

void MainWindow::layoutWindow() {
    const int cw = width(), ch = height();
    const int a = cw - 258, b = ch - 102;
    constexpr int top = 66;
    skin_->setGeometry(0, 0, cw, ch);
    skin_->lower();
    menuBar_->setGeometry(0, 0, cw + 20, 26);
    toolBar_->setGeometry(0, 26, cw + 20, 40);
    statusBar_->setGeometry(0, ch - 24, cw, 24);
    statusParts_[0]->setFixedWidth(qMax(0, cw - 200));
    if (pagesFolded_) {
        foldButton_->setGeometry(cw - 16, ch / 2 - 50, 8, 100);
        foldButton_->setText(QStringLiteral("◀"));
        for (QTreeWidget* t : {static_cast<QTreeWidget*>(tree_), selectionTree_})
            t->setGeometry(4, top, cw - 14, b);
        pages_->hide();
    } else {
        foldButton_->setGeometry(243, ch / 2 - 50, 8, 100);
        foldButton_->setText(QStringLiteral("▶"));
        for (QTreeWidget* t : {static_cast<QTreeWidget*>(tree_), selectionTree_})
            t->setGeometry(4, top, 236, b);
        pages_->setGeometry(250, top, a, b);
        pages_->show();
        layoutPages(a, b);
    }
    foldButton_->raise();
}

void MainWindow::layoutPages(int, int) {
    // The pages fill the tab control through their own layouts; the backgrounds follow each
    // page's size (eventFilter).
}

bool MainWindow::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::Resize) {
        for (int page = 0; page < 6; ++page)
            if (watched == pageWidgets_[page])
                backgrounds_[page]->setGeometry(pageWidgets_[page]->rect());
    }
    return QWidget::eventFilter(watched, event);
}

void MainWindow::toggleFold() {
    pagesFolded_ = !pagesFolded_;
    layoutWindow();
    tree_->setFocus();
}

void MainWindow::onPageChanged(int page) {
    if (page < 0)
        return;
    setStatus(0, QStringLiteral(" 当前资料人物路径：") + state_.shownPath);
    for (int other = 4; other <= 9; ++other)
        if (other != page)
            pages_->setTabVisible(other, !hidden_[other]);
    if (page != 10)
        pages_->setTabVisible(10, false);
    switch (page) {
    case 3:
        relatedFiles_->pageOpened();
        break;
    case 7:
        settingsPage_->refreshShortcutBoxes();
        if (!database_.isOpen())
            settingsPage_->setPasswordCovered(true);
        break;
    case 10:
        tree_->hide();
        selectionTree_->show();
        break;
    default:
        break;
    }
    if (page != 10) {
        tree_->show();
        selectionTree_->hide();
        selectionTree_->clear();
    }
    layoutPages(width() - 258, height() - 102);
    focusBox_->setFocus();
}

void MainWindow::showOptionalPage(int page) {
    for (int other = 4; other <= 9; ++other)
        if (other != page)
            pages_->setTabVisible(other, !hidden_[other]);
    pages_->setTabVisible(page, true);
    pages_->setCurrentIndex(page);
    tree_->show();
    selectionTree_->hide();
    selectionTree_->clear();
}

void MainWindow::openChooseAction() {
    if (!chooseAction_) {
        chooseAction_ = new ChooseActionWindow(this);
        connect(chooseAction_, &ChooseActionWindow::newRequested, this, &MainWindow::newDatabase);
        connect(chooseAction_, &ChooseActionWindow::openRequested, this, &MainWindow::openDatabase);
        connect(chooseAction_, &ChooseActionWindow::dontShowToggled, this, [this](bool checked) {
            settings_.setValue(QStringLiteral("Login"), checked ? QStringLiteral("1") : QString());
            settingsPage_->setLoginBoxChecked(!checked);
        });
    }
    chooseAction_->dontShowBox()->setChecked(!settings_.showChooseAction());
    chooseAction_->adjustSize();
    chooseAction_->move(geometry().center() - chooseAction_->rect().center());
    chooseAction_->show();
    chooseAction_->raise();
}

void MainWindow::prepareDatabaseDialog(QString& directory) {
    directory = database_.defaultDirectory();
    if (directory.isEmpty())
        directory = QDir(shell().documentsFolder()).filePath(QStringLiteral("Quelmora"));
    setStatus(0, QStringLiteral(" 默认目录：") + withSeparator(directory));
}

void MainWindow::resetAfterClose() {
    database_.close();
    clearRecordPages();
    state_.shownPath.clear();
    pages_->setCurrentIndex(0);
    setStatus(0, QString());
    setStatus(1, QString());
    tree_->clearTree();
    selectionTree_->clear();
    tree_->show();
    selectionTree_->hide();
    settingsPage_->setPasswordCovered(true);
}

QString MainWindow::askDatabasePath(bool forNew) {
    QString directory;
    prepareDatabaseDialog(directory);
    chooseWasOpen_ = chooseAction_ && chooseAction_->isVisible();
    if (chooseAction_)
        chooseAction_->hide();
    QString path = forNew ? dialogs().saveFileName(QStringLiteral("新建人际数据库"), directory,
                                                   QString(), databaseFilter)
                          : dialogs().openFileName(QStringLiteral("打开人际数据库"), directory,
                                                   databaseFilter);
    if (path.isEmpty()) {
        finishDatabaseCommand(false);
        return path;
    }
    if (forNew && !path.endsWith(QStringLiteral(".edb"), Qt::CaseInsensitive))
        path += QStringLiteral(".edb");
    resetAfterClose();
    settingsPage_->setDatabasePath(QDir::toNativeSeparators(path));
    return path;
}

void MainWindow::finishDatabaseCommand(bool opened) {
    if (!opened) {
        if (chooseWasOpen_ && chooseAction_)
            chooseAction_->show();
        return;
    }
    delete chooseAction_.data();
    afterDatabaseOpened();
}

void MainWindow::newDatabase() {
    const QString path = askDatabasePath(true);
    if (path.isEmpty())
        return;
    const bool created = database_.createNew(path, configuredGroups(settings_));
    finishDatabaseCommand(created);
    if (created)
        (new NewPasswordWindow(database_, this))->show();
}

void MainWindow::openDatabase() {
    const QString path = askDatabasePath(false);
    if (path.isEmpty())
        return;
    auto* loading = new LoadingWindow(this);
    loading->show();
    const QString password = RecordStore::isEncrypted(path) ? store_.promptPassword() : QString();
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const bool opened = database_.open(path, password, configuredGroups(settings_));
    QApplication::restoreOverrideCursor();
    finishDatabaseCommand(opened);
    loading->close();
}

void MainWindow::afterDatabaseOpened() {
    tree_->buildTree();
    tree_->selectPosition(0);
    settingsPage_->setPasswordCovered(false);
    showRecord(0);
}

void MainWindow::showRecord(int position) {
    if (!database_.isOpen() || !contact::isPersonIcon(tree_->iconOf(position)) ||
        !editor_->showRecord(position)) {
        setStatus(0, QStringLiteral(" 当前资料人物路径：") + state_.shownPath);
        return; // groups are not shown as records
    }
    state_.shownPath = treetable::treeItemPath(store_, position);
    setStatus(0, QStringLiteral(" 当前资料人物路径：") + state_.shownPath);
}

void MainWindow::clearRecordPages() {
    const QString path = state_.shownPath;
    state_ = ProgramState();
    state_.shownPath = path;
    editor_->clearRecordPages();
    relatedFiles_->clear();
    for (StarLevelWidget* stars : stars_)
        stars->setLevel(0);
}

void MainWindow::stepStarLevel(int delta) {
    if (!database_.isOpen())
        return;
    const int level = stars_[0]->level();
    if ((delta > 0 && level >= 3) || (delta < 0 && level <= -3))
        return;
    for (StarLevelWidget* stars : stars_)
        stars->setLevel(level + delta);
    if (!state_.editing && state_.shownItemNumber != 0)
        treeedit::setStarLevel(database_, state_.shownItemNumber, level + delta);
}

QMenu* MainWindow::itemMenu() const {
    return treeController_->itemMenu();
}

QMenu* MainWindow::emptyTreeMenu() const {
    return treeController_->emptyTreeMenu();
}

void MainWindow::setStatus(int part, const QString& text) {
    statusParts_[part]->setText(text);
}

QString MainWindow::statusText(int part) const {
    return statusParts_[part]->text();
}

void MainWindow::hideToTray() {
    if (chooseAction_)
        chooseAction_->hide();
    if (!QSystemTrayIcon::isSystemTrayAvailable()) {
        // Without a tray the window could not be found again: minimise instead.
        showMinimized();
        return;
    }
    tray_->show();
    hide();
    inTray_ = true;
}

void MainWindow::restoreFromTray() {
    bool passes = true;
    if (database_.isOpen())
        passes = store_.promptPassword() == database_.password();
    if (passes) {
        showMaximized();
        tray_->hide();
        inTray_ = false;
    }
    if (chooseAction_)
        chooseAction_->show();
}

void MainWindow::openHelp() {
    const QString path = QDir(database_.programDirectory()).filePath(helpFileName);
    if (!QFile::exists(path)) {
        QFile::copy(QStringLiteral(":/help/") + helpFileName, path);
        QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup |
                                        QFile::ReadOther);
    }
    shell().openFile(path);
}

void MainWindow::showAbout() {
    auto* about = new AboutWindow(settings_.title(), this);
    about->setAttribute(Qt::WA_DeleteOnClose);
    about->open();
}

void MainWindow::exitCleanup() {
    if (exited_)
        return;
    exited_ = true;
    database_.shutdown();
    if (tray_)
        tray_->hide();
    if (chooseAction_)
        chooseAction_->close();
    QCoreApplication::quit();
}

void MainWindow::exitProgram() {
    exitCleanup();
    close();
}

void MainWindow::exitFromTray() {
    if (database_.isOpen() && state_.editing &&
        dialogs().askQuestion(QStringLiteral("是否保存对当前资料的修改？"), questionCaption(),
                              Dialogs::Buttons::YesNo))
        editor_->toggleEdit();
    exitCleanup();
    close();
}

void MainWindow::closeEvent(QCloseEvent* event) {
    exitCleanup();
    event->accept();
}
