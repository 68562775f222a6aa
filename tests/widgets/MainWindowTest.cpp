// SPDX-License-Identifier: GPL-3.0-or-later
#include "WindowFixture.h"

#include "app/ChooseActionWindow.h"
#include "app/NewPasswordWindow.h"
#include "app/SingleInstance.h"
#include "store/ContactSchema.h"
#include "support/Settle.h"
#include "tree/SelectionTreeView.h"
#include "tree/TreeEditing.h"

#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QLocalSocket>
#include <QMenu>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QStatusBar>
#include <QThread>
#include <QTimer>
#include <QToolBar>

namespace {

using MainWindowStart = WindowFixture;

// No database is opened here, so the window is checked as it stands right after a start: the offer
// of actions is up, only the everyday pages have tabs, and the work table is already open in the
// store.
TEST_F(MainWindowStart, FreshStartOffersChooseActionAndHidesTheOptionalPages) {
    startWindow();
    ChooseActionWindow* choose = window->chooseActionWindow();
    ASSERT_NE(choose, nullptr);
    EXPECT_TRUE(choose->isVisible());
    EXPECT_EQ(choose->windowTitle(), "请选择一项操作");
    EXPECT_FALSE(choose->dontShowBox()->isChecked());
    EXPECT_EQ(window->windowTitle(), "Quelmora V2.2");
    QTabWidget* pages = window->tabs();
    ASSERT_EQ(pages->count(), 11);
    const QStringList captions = {"一般信息", "个人信息", "职业信息", "相关资料",
                                  "人际处理", "客户处理", "搜索",     "设置",
                                  "打印",     "工具",     "导出"};
    // The index ties captions to tabs: 0 to 5, 一般信息 to 客户处理, are visible at the start, and 6 to
    // 10, 搜索 to 导出, are hidden. A page inserted in between shifts the fixed indexes used further
    // down.
    for (int i = 0; i < 11; ++i) {
        EXPECT_EQ(pages->tabText(i), captions[i]);
        EXPECT_EQ(pages->isTabVisible(i), i <= 5) << i;
    }
    EXPECT_FALSE(QFile::exists(testfiles::homePath("ICON.DLL"))); // nothing Windows-only
    EXPECT_TRUE(QFile::exists(testfiles::homePath("quelmora.png")));
    EXPECT_TRUE(QFile::exists(testfiles::homePath("临时库.edb")));
    EXPECT_TRUE(QDir(testfiles::homePath("相关工具")).exists());
    EXPECT_TRUE(store.isOpen(ContactDatabase::workAlias()));

    // A toolbar button shows its page; the others keep their stored state.
    window->showOptionalPage(PageId::Settings);
    EXPECT_EQ(pages->currentIndex(), 7);
    EXPECT_TRUE(pages->isTabVisible(7));
    window->showOptionalPage(PageId::Search);
    // 搜索 is index 6 and 设置 index 7. Going on to 搜索 takes the tab of 设置 away again, so the two
    // optional pages do not pile up.
    EXPECT_FALSE(pages->isTabVisible(7));
    EXPECT_TRUE(pages->isTabVisible(6));

    const QToolBar* toolbar = window->findChild<QToolBar*>("工具条1");
    ASSERT_NE(toolbar, nullptr);
    QStringList texts;
    // Separators are actions too; written as "|" they let one comparison cover texts, order and
    // grouping.
    for (QAction* action : toolbar->actions())
        texts << (action->isSeparator() ? "|" : action->text());
    EXPECT_EQ(texts, QStringList({"|", "新建", "打开", "隐藏", "|", "搜索", "设置", "打印", "工具",
                                  "|", "帮助", "退出"}));
    QStringList fileItems;
    for (QAction* action : window->fileMenu()->actions())
        fileItems << (action->isSeparator() ? "|" : action->text());
    // The positions matter beyond this test: counting separators, 导出EXCEL 、CSV文件 is entry 10, and
    // the export page test triggers it by that number. An entry added above it breaks both tests.
    EXPECT_EQ(fileItems, QStringList({"新建人际数据库", "打开人际数据库", "最近打开", "|",
                                      "隐藏到托盘", "搜索联系人", "今日提醒", "|", "导入CSV通讯簿",
                                      "导入Excel名单", "导出EXCEL 、CSV文件", "导入vCard名片",
                                      "导出iCalendar日历", "查找重复人员", "同步…", "|", "退出"}));
}

// A SIGTERM that arrives while start-up still asks (before the event loop runs) ends the start:
// no window is left behind without a loop to end it.
TEST_F(MainWindowStart, ASignalDuringStartUpEndsTheStart) {
    // Window and settings are built by hand because exitOnSignal() has to come before start(), and
    // because the result of start() is what the test reads: false means that the start was given
    // up.
    settings = std::make_unique<SettingsStore>(programDirectory());
    window = std::make_unique<MainWindow>(store, database, *settings);
    dialogs.questionAnswers.enqueue(true);
    window->exitOnSignal();
    EXPECT_FALSE(window->start());
    EXPECT_FALSE(window->isVisible());
}

// A signal while a question is open calls the question off and ends the program at once.
TEST_F(MainWindowStart, ASignalCallsOffAnOpenQuestion) {
    startWindow();
    QMessageBox question(QMessageBox::Question, "询问", "请问是否继续？",
                         QMessageBox::Yes | QMessageBox::No, window.get());
    // A zero timer fires only when an event loop runs, and the next one to run is the nested loop
    // of exec(). The signal therefore arrives while the question is open, not before it.
    QTimer::singleShot(0, window.get(), [this] { window->exitOnSignal(); });
    // Only so that a failure does not hang the run.
    QTimer::singleShot(30000, &question, [&question] { question.done(-1); });
    const int answer = question.exec();
    EXPECT_NE(answer, -1);               // called off, not ended by the guard
    EXPECT_NE(answer, QMessageBox::Yes); // and never taken for a yes
    EXPECT_FALSE(window->isVisible());
}

TEST_F(MainWindowStart, NewDatabaseShowsMeAndTheDefaultGroups) {
    startWindow();
    const QString path = createDatabase("我的人脉.edb");
    EXPECT_TRUE(database.isOpen());
    EXPECT_EQ(treeTexts(), QStringList({"我", "亲人", "朋友", "同事"}));
    EXPECT_TRUE(window->tree()->isExpandedAt(0));
    EXPECT_EQ(window->chooseActionWindow(), nullptr);
    EXPECT_EQ(window->statusText(0), " 当前资料人物路径：我");
    EXPECT_NE(find<NewPasswordWindow>("NewPasswordWindow"), nullptr);
    ASSERT_EQ(dialogs.shown.last().kind, "save");
    EXPECT_EQ(dialogs.shown.last().text, "新建人际数据库");
    store.selectTable(ContactDatabase::alias());
    QStringList numbers;
    // Each record is read as number/index. Numbers count from 1 and tree positions from 0, so 朋友
    // is "3/2". The store works on a selected table, which is why the contact table is selected
    // before the walk.
    for (store.goToFirst(); !store.atEnd(); store.skipRecord())
        numbers << QStringLiteral("%1/%2")
                       .arg(store.readInt(contact::itemNumber))
                       .arg(store.readInt(contact::itemIndex));
    EXPECT_EQ(numbers, QStringList({"1/0", "2/1", "3/2", "4/3"}));

    // A cancelled dialog changes nothing.
    window->openDatabase();
    // No file answer was queued for this openDatabase(), which counts as a cancelled dialog. The
    // database that was open has to stay open under the same path.
    EXPECT_TRUE(database.isOpen());
    EXPECT_EQ(database.path(), path);
}

// The test goes through two sessions. In the first, two different entries must leave the file
// unencrypted and two equal ones encrypt it. In the second, the file is opened from disk with a
// wrong password and then with the right one.
TEST_F(MainWindowStart, PasswordFromTheNewPasswordWindowThenWrongAndRightOpen) {
    startWindow();
    const QString path = createDatabase("加密.edb");
    auto* passwordWindow = find<NewPasswordWindow>("NewPasswordWindow");
    ASSERT_NE(passwordWindow, nullptr);
    passwordWindow->findChild<QLineEdit*>("输入密码编辑框")->setText("秘密");
    passwordWindow->findChild<QLineEdit*>("确认密码编辑框")->setText("别的");
    for (QRadioButton* radio : passwordWindow->findChildren<QRadioButton*>())
        if (radio->text() == "我要设置密码")
            radio->click();
    passwordWindow->findChild<QPushButton*>("确定按钮")->click();
    EXPECT_FALSE(RecordStore::isEncrypted(path)); // different entries: emptied, still open
    EXPECT_EQ(passwordWindow->findChild<QLineEdit*>("输入密码编辑框")->text(), "");
    passwordWindow->findChild<QLineEdit*>("输入密码编辑框")->setText("秘密");
    passwordWindow->findChild<QLineEdit*>("确认密码编辑框")->setText("秘密");
    passwordWindow->findChild<QPushButton*>("确定按钮")->click();
    EXPECT_TRUE(RecordStore::isEncrypted(path));
    // Ending the program and destroying the window makes the next open start from the file alone,
    // with nothing carried over from the window that set the password.
    window->exitProgram();
    window.reset();

    startWindow();
    dialogs.fileAnswers.enqueue(path);
    // Only one password is queued. The prompt that follows the wrong one finds the queue empty and
    // counts as cancelled, so the message comes once and the open ends.
    dialogs.passwords.enqueue(QString("错的"));
    window->openDatabase();
    EXPECT_FALSE(database.isOpen());
    EXPECT_EQ(window->tree()->itemCount(), 0);
    EXPECT_EQ(window->tabs()->currentIndex(), 0);
    // Said, then asked again (and cancelled here).
    EXPECT_EQ(messages(), QStringList({"密码错误，数据库没有打开。|提示"}));

    dialogs.fileAnswers.enqueue(path);
    dialogs.passwords.enqueue(QString("秘密"));
    window->openDatabase();
    EXPECT_TRUE(database.isOpen());
    EXPECT_EQ(treeTexts(), QStringList({"我", "亲人", "朋友", "同事"}));
}

// The offer to protect a new database goes away when another database is opened, and never
// sets a password on a database it was not offered for.
TEST_F(MainWindowStart, ThePasswordOfferStaysWithItsDatabase) {
    startWindow();
    const QString existing = createDatabase("已有.edb");
    // The restart drops the offer made for 已有.edb. The one found in the second session can then
    // only belong to 新的.edb.
    window->exitProgram();
    window.reset();
    startWindow();
    const QString fresh = createDatabase("新的.edb");
    // A QPointer turns null when its window is deleted, so the check below can accept either
    // outcome, a deleted offer or a hidden one, without touching a dead object.
    QPointer<NewPasswordWindow> offer = find<NewPasswordWindow>("NewPasswordWindow");
    ASSERT_FALSE(offer.isNull());
    dialogs.fileAnswers.enqueue(existing);
    window->openDatabase();
    ASSERT_EQ(database.path(), existing);
    EXPECT_TRUE(offer.isNull() || !offer->isVisible());
    if (offer) { // should it still be around, its 确定 must not reach the open database
        offer->findChild<QLineEdit*>("输入密码编辑框")->setText("锁");
        offer->findChild<QLineEdit*>("确认密码编辑框")->setText("锁");
        for (QRadioButton* radio : offer->findChildren<QRadioButton*>())
            if (radio->text() == "我要设置密码")
                radio->click();
        offer->findChild<QPushButton*>("确定按钮")->click();
    }
    // Neither file may be encrypted: 已有.edb was not the one the offer was made for, and 新的.edb is
    // no longer the open one.
    EXPECT_FALSE(RecordStore::isEncrypted(existing));
    EXPECT_FALSE(RecordStore::isEncrypted(fresh));
}

TEST_F(MainWindowStart, OpeningAnEmptyTableAddsMeAndTheGroups) {
    const QString path = testfiles::homePath("空表.edb");
    // The table is made before the window starts and gets no records, so the four items seen after
    // opening must have been added by the open itself.
    ASSERT_TRUE(createContactTable(store, path));
    startWindow();
    dialogs.fileAnswers.enqueue(path);
    window->openDatabase();
    EXPECT_EQ(treeTexts(), QStringList({"我", "亲人", "朋友", "同事"}));
}

TEST_F(MainWindowStart, ExitCollapsesTheStoredTreeAndDeletesTheWorkFiles) {
    startWindow();
    const QString path = createDatabase("树.edb");
    window->tree()->setExpanded(window->treeModel()->indexAt(2), true); // 朋友 opened by the user
    store.selectTable(ContactDatabase::alias());
    // Records count from 1 while the tree counts from 0: position 2, 朋友, is record 3. Expanding it
    // in the view is written to the record at once, both the flag and the icon.
    store.goToRecord(3);
    EXPECT_TRUE(store.readBool(contact::expanded));
    EXPECT_EQ(store.readInt(contact::iconIndex), 6);
    window->exitProgram();
    for (const char* name : {"排序库.edb", "排序库.edt", "临时库.edb", "临时库.edt"})
        EXPECT_FALSE(QFile::exists(testfiles::homePath(name))) << name;
    // The file is opened again under an alias of its own, so what is read is the state that
    // exitProgram() left on disk.
    ASSERT_TRUE(store.openTable(path, "x"));
    QStringList state;
    for (store.goToFirst(); !store.atEnd(); store.skipRecord())
        state << QStringLiteral("%1:%2")
                     .arg(store.readBool(contact::expanded))
                     .arg(store.readInt(contact::iconIndex));
    // Each entry is expanded:icon. 朋友 had the flag set and icon 6 before the exit and is back to
    // "0:4" like the other groups, while 我 stays expanded.
    EXPECT_EQ(state, QStringList({"1:0", "0:4", "0:4", "0:4"}));
}

TEST_F(MainWindowStart, RestoringAsksForTheDatabasePassword) {
    startWindow();
    createDatabase("托盘.edb");
    ASSERT_TRUE(database.setPassword("对的"));
    window->hide(); // as if in the tray
    dialogs.passwords.enqueue(QString("错的"));
    window->restoreFromTray();
    EXPECT_FALSE(window->isVisible());
    dialogs.passwords.enqueue(QString("对的"));
    window->restoreFromTray();
    EXPECT_TRUE(window->isVisible());
}

// A second start of the program while the window is hidden with a protected database open is a
// click on the tray icon: a cancelled or wrong password shows nothing.
TEST_F(MainWindowStart, ASecondStartCannotBypassThePassword) {
    startWindow();
    createDatabase("二次.edb");
    ASSERT_TRUE(database.setPassword("对的"));
    window->hide();
    SingleInstance first(programDirectory());
    ASSERT_TRUE(first.claim());
    QObject::connect(&first, &SingleInstance::activationRequested, window.get(),
                     &MainWindow::activateFromSecondStart);
    auto secondStart = [&] {
        const qsizetype asked = dialogs.shown.size();
        SingleInstance second(programDirectory());
        EXPECT_FALSE(second.claim());
        // the password was asked for
        EXPECT_TRUE(settle::until([&] { return dialogs.shown.size() > asked; }));
    };
    for (const std::optional<QString>& answer :
         {std::optional<QString>(), std::optional<QString>("错的")}) {
        dialogs.passwords.enqueue(answer);
        secondStart();
        EXPECT_FALSE(window->isVisible());
    }
    dialogs.passwords.enqueue(QString("对的"));
    secondStart();
    EXPECT_TRUE(window->isVisible());
}

// A wrong password at open is said and asked again; a cancelled prompt ends the open quietly.
TEST_F(MainWindowStart, AWrongPasswordIsSaidAndAskedAgain) {
    const QString path = testfiles::homePath("有密码.edb");
    {
        // A store and database of their own make the protected file and are gone at the end of the
        // block, so the window under test meets it as a closed file.
        RecordStore otherStore;
        ContactDatabase other(otherStore, programDirectory());
        ASSERT_TRUE(treeedit::createDatabase(other, path, {}));
        ASSERT_TRUE(other.setPassword("对的"));
        other.close();
    }
    startWindow();
    // Without the right password queued, the second prompt is cancelled; with it, the same prompt
    // succeeds. The failing round runs first because its isOpen() check needs a program with no
    // database open yet.
    for (const bool right : {false, true}) {
        SCOPED_TRACE(right);
        dialogs.shown.clear();
        dialogs.passwords.enqueue(QString("错的"));
        if (right)
            dialogs.passwords.enqueue(QString("对的"));
        dialogs.fileAnswers.enqueue(path);
        window->openDatabase();
        EXPECT_EQ(messages(), QStringList({"密码错误，数据库没有打开。|提示"}));
        // Both rounds ask twice: once for the wrong password, then once more for the cancelled or
        // the right one. The list is cleared at the start of a round so that earlier prompts are
        // not counted.
        qsizetype prompts = 0;
        for (const auto& shown : dialogs.shown)
            prompts += shown.kind == "password" ? 1 : 0;
        EXPECT_EQ(prompts, 2);
        EXPECT_EQ(database.isOpen(), right);
    }
}

TEST_F(MainWindowStart, AClosedChooseActionWindowStaysClosed) {
    startWindow();
    window->chooseActionWindow()->close();
    // Objects given to deleteLater() go only when their DeferredDelete event is delivered. No
    // event loop runs here, so it is delivered by hand; otherwise the window could still be found.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(window->chooseActionWindow(), nullptr);
    window->hide();
    window->restoreFromTray(); // no database: no question
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(window->chooseActionWindow(), nullptr);
    EXPECT_TRUE(dialogs.shown.isEmpty() || dialogs.shown.last().kind != "password");
}

TEST_F(MainWindowStart, EditingOrAddingFilesWithoutADatabaseOffersOne) {
    startWindow();
    // The choose window is closed and deleted before each click, so finding one afterwards proves
    // that the button brought it up. The ASSERT also makes sure that the next round has a window
    // to close.
    for (const char* button : {"开始修改2", "添加资料文件按钮"}) {
        window->chooseActionWindow()->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        window->findChild<QPushButton*>(button)->click();
        ASSERT_NE(window->chooseActionWindow(), nullptr) << button;
        EXPECT_TRUE(window->chooseActionWindow()->isVisible());
    }
    EXPECT_FALSE(window->shown().editing());
    for (const auto& shown : dialogs.shown)
        EXPECT_NE(shown.kind, "openMany"); // no file dialog
}

TEST_F(MainWindowStart, AboutNamesTheVersion) {
    startWindow();
    window->showAbout();
    auto* version = find<QLabel>("版本标签");
    ASSERT_NE(version, nullptr);
    // The pattern fixes the form, three numbers with dots, and not the value, so a new version
    // number does not break the test.
    EXPECT_TRUE(QRegularExpression("^版本 \\d+\\.\\d+\\.\\d+$").match(version->text()).hasMatch())
        << version->text().toStdString();
}

TEST_F(MainWindowStart, HelpIsWrittenBesideTheProgramAndOpened) {
    startWindow();
    window->openHelp();
    const QString help = testfiles::homePath("Quelmora使用帮助.html");
    ASSERT_TRUE(QFile::exists(help));
    EXPECT_TRUE(QString::fromUtf8(testfiles::readAll(help)).contains("Quelmora 使用帮助"));
    EXPECT_EQ(shell.opened, QStringList({help}));
}

TEST_F(MainWindowStart, MinimumSizeAndFolding) {
    startWindow();
    window->showNormal();
    // Below the smallest usable size the window stops shrinking; the pages scroll inside it.
    window->resize(500, 300);
    EXPECT_EQ(window->size(), screenfit::minimumWindowSize());
    // On a 1024×768 screen the tree, the pages and the fold button lie whole inside the window,
    // between the tool bar and the status bar, the tree beside the pages.
    window->resize(1024, 768);
    ASSERT_EQ(window->size(), QSize(1024, 768));
    QWidget* pages = window->tabs();
    QWidget* tree = window->tree();
    auto* fold = window->findChild<QPushButton*>("开合按钮");
    auto* status = window->findChild<QStatusBar*>("状态条1");
    ASSERT_NE(fold, nullptr);
    ASSERT_NE(status, nullptr);
    auto inWindow = [&](const QWidget* w) {
        return QRect(w->mapTo(window.get(), QPoint()), w->size());
    };
    const QRect area = window->rect();
    for (const QWidget* w : {pages, static_cast<QWidget*>(tree), static_cast<QWidget*>(fold),
                             static_cast<QWidget*>(status)}) {
        SCOPED_TRACE(w->objectName().toStdString());
        EXPECT_TRUE(w->isVisible());
        EXPECT_FALSE(w->size().isEmpty());
        EXPECT_TRUE(area.contains(inWindow(w)));
    }
    const QRect treeAt = inWindow(tree), pagesAt = inWindow(pages), foldAt = inWindow(fold);
    EXPECT_LT(treeAt.right(), pagesAt.left());
    EXPECT_GT(foldAt.left(), treeAt.right());
    EXPECT_LE(foldAt.left(), pagesAt.left());
    EXPECT_GT(pagesAt.width(), treeAt.width());
    const int statusTop = inWindow(status).top();
    EXPECT_LE(pagesAt.bottom(), statusTop);
    EXPECT_LE(treeAt.bottom(), statusTop);
    // A larger window gives its room to the pages; the tree keeps its width.
    window->resize(1100, 800);
    EXPECT_EQ(inWindow(pages).size(), pagesAt.size() + QSize(1100 - 1024, 800 - 768));
    EXPECT_EQ(inWindow(tree).width(), treeAt.width());
    window->resize(1024, 768);
    // Folded, the tree takes the pages' room and the button goes to the right edge.
    window->toggleFold();
    EXPECT_TRUE(window->pagesFolded());
    EXPECT_FALSE(pages->isVisible());
    EXPECT_TRUE(area.contains(inWindow(tree)));
    EXPECT_TRUE(area.contains(inWindow(fold)));
    EXPECT_EQ(inWindow(tree).left(), treeAt.left());
    EXPECT_GT(inWindow(tree).right(), pagesAt.center().x());
    EXPECT_GT(inWindow(fold).left(), pagesAt.center().x());
    window->toggleFold();
    EXPECT_TRUE(pages->isVisible());
    EXPECT_EQ(inWindow(tree), treeAt);
    EXPECT_EQ(inWindow(pages), pagesAt);
    EXPECT_EQ(inWindow(fold), foldAt);
}

TEST(SingleInstance, ASecondStartBringsTheFirstForward) {
    SingleInstance first(programDirectory());
    ASSERT_TRUE(first.claim());
    int activations = 0;
    QObject::connect(&first, &SingleInstance::activationRequested, [&] { ++activations; });
    SingleInstance second(programDirectory());
    EXPECT_FALSE(second.claim());
    EXPECT_TRUE(settle::until([&] { return activations > 0; }));
    EXPECT_EQ(activations, 1);
}

// A request longer than the limit is dropped whole, never carried out cut short (a cut path
// may still name a file); a request within it arrives.
TEST(SingleInstance, ARequestLongerThanTheLimitIsDropped) {
    SingleInstance first(programDirectory());
    ASSERT_TRUE(first.claim());
    QStringList handed;
    QObject::connect(&first, &SingleInstance::fileHandedOver,
                     [&](const QString& file) { handed << file; });
    const QString shortPath = "/tmp/" + QString(100, u'短') + ".edb";
    const QString longPath = "/tmp/" + QString(60000, 'x') + ".edb";
    for (const QString& path : {longPath, shortPath}) {
        QLocalSocket client;
        client.connectToServer(first.socketName());
        ASSERT_TRUE(client.waitForConnected(2000));
        client.write("open " + path.toUtf8().toBase64() + '\n');
        ASSERT_TRUE(client.waitForBytesWritten(2000));
        // one request a connection
        EXPECT_TRUE(settle::until([&] {
            client.waitForDisconnected(1);
            return client.state() == QLocalSocket::UnconnectedState;
        }));
    }
    EXPECT_TRUE(settle::until([&] { return !handed.isEmpty(); }));
    QCoreApplication::processEvents(); // a second request, if any, would follow the first
    EXPECT_EQ(handed, QStringList({shortPath}));
}

// The socket lies in a folder only this user can enter, never at a name any local user could
// take first in the shared temporary folder.
TEST(SingleInstance, TheSocketLiesInAPrivateFolder) {
    SingleInstance instance(programDirectory());
    ASSERT_TRUE(instance.claim());
    const QFileInfo folder(QFileInfo(instance.socketName()).absolutePath());
    EXPECT_NE(folder.absoluteFilePath(), QDir::tempPath());
    // Masking with the six group and other bits must leave nothing. A folder of mode 0700 passes;
    // 0750 would leave read and execute for the group and fail.
    EXPECT_EQ(folder.permissions() & (QFile::ReadGroup | QFile::WriteGroup | QFile::ExeGroup |
                                      QFile::ReadOther | QFile::WriteOther | QFile::ExeOther),
              QFile::Permissions());
    EXPECT_TRUE(QFileInfo::exists(instance.socketName()));
}

} // namespace

// Page 导出 shows 树型框2 in the tree's place: the same items with check boxes of its own;
// leaving the page brings 树型框1 back and empties 树型框2.
TEST_F(MainWindowStart, ExportPageShowsTheCheckableSelectionTree) {
    startWindow();
    createPlainDatabase("选择.edb");
    SelectionTreeView* selection = window->selectionTree();
    EXPECT_FALSE(selection->isFilled());
    // Entry 10 is a position in the file menu, separators included; the page it leads to has index
    // 10 among the tabs only by coincidence.
    window->fileMenu()->actions().at(10)->trigger(); // 导出EXCEL 、CSV文件
    ASSERT_EQ(window->tabs()->currentIndex(), 10);
    EXPECT_TRUE(window->tabs()->isTabVisible(10));
    EXPECT_FALSE(window->tree()->isVisible());
    EXPECT_TRUE(selection->isVisible());
    CheckableTreeModel* checks = selection->checkableModel();
    // The selection tree's model sits on top of the main tree's model, so an index has to be
    // mapped before it is used there. Ticks are addressed by tree position, here 2 for 朋友.
    const QModelIndex friends = checks->mapFromSource(window->treeModel()->indexAt(2));
    EXPECT_EQ(friends.data().toString(), "朋友");
    EXPECT_TRUE(checks->flags(friends) & Qt::ItemIsUserCheckable);
    checks->setChecked(2, true);
    EXPECT_EQ(checks->checkedPositions(), QList<int>({2}));
    window->tabs()->setCurrentIndex(0);
    EXPECT_TRUE(window->tree()->isVisible());
    EXPECT_FALSE(selection->isFilled());
    EXPECT_FALSE(window->tabs()->isTabVisible(10));
    // The model object is still there after the page is left; it is its ticks that must be gone,
    // so that a later visit starts with none.
    EXPECT_TRUE(checks->checkedPositions().isEmpty());
}
