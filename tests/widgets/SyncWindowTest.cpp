// SPDX-License-Identifier: GPL-3.0-or-later
#include "RadicaleServer.h"
#include "WindowFixture.h"

#include "app/SyncWindow.h"
#include "store/ContactSchema.h"
#include "sync/SyncSession.h"
#include "tree/TreeEditing.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QProcess>
#include <QPushButton>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTcpServer>

namespace {

// The 同步 window of the real main window against a real Radicale on 127.0.0.1.
class SyncWindowTest : public WindowFixture {
protected:
    // Null until startServer() is called. fill() and putCard() dereference it, so a test that uses
    // them has to start the server first; the tests of the time limit and of stopping a run do
    // without it.
    std::unique_ptr<RadicaleServer> server;
    // The .edb file of the open database. Tests that need its .edt companion derive that name by
    // replacing the ending.
    QString path;

    // GTEST_SKIP returns from SetUp at once, so without Radicale no window or database is made and
    // the test body does not run.
    void SetUp() override {
        if (!RadicaleServer::installed())
            GTEST_SKIP() << "radicale is not installed (tools/setup.sh test installs it)";
        startWindow();
        path = createPlainDatabase(QStringLiteral("同步窗口.edb"));
        ASSERT_TRUE(database.isOpen());
    }

    // The server object is stored before its start is checked, so a caller can still print
    // server->log() when this gives false. The chain stops at the first step that fails: the
    // collections are not attempted on a server that did not start.
    bool startServer(bool tls = false) {
        server = std::make_unique<RadicaleServer>(tls);
        return server->started() &&
               server->makeAddressBook(QStringLiteral("/alice/book/"), QStringLiteral("通讯录")) &&
               server->makeCalendar(QStringLiteral("/alice/calendar/"), QStringLiteral("日历"));
    }

    // Adds persons under the top item; gives their 项目编号.
    QList<int> addPersons(const QStringList& names) {
        QList<int> numbers;
        for (const QString& name : names) {
            // The place is looked up again for each name, because the insertion before it has
            // changed which child is the last.
            const treeedit::Placement place = treeedit::lastChildOf(database, 0);
            numbers << treeedit::insertItemRecord(database, name, place.position, place.parent,
                                                  contact::MaleIcon, true);
            EXPECT_GT(numbers.back(), 0);
        }
        // The records went straight into the database, past the window, so the tree is rebuilt to
        // show them.
        window->treeController()->buildTree();
        return numbers;
    }

    // Opens the window through its menu item.
    SyncWindow* open() {
        // Triggering the action hands back no window, so the new one is looked for among the
        // top-level widgets by object name. Gives null when the menu item is missing or no visible
        // window turns up; callers assert on that before they use the pointer.
        QAction* item = window->fileMenu()->findChild<QAction*>(QStringLiteral("同步菜单项"));
        EXPECT_NE(item, nullptr);
        if (!item)
            return nullptr;
        EXPECT_EQ(item->text(), QStringLiteral("同步…"));
        item->trigger();
        // A window closed before may still wait for its deletion.
        for (QWidget* top : QApplication::topLevelWidgets())
            if (top->objectName() == QStringLiteral("同步窗口") && top->isVisible())
                return qobject_cast<SyncWindow*>(top);
        return nullptr;
    }

    // Finds a child widget by its object name, given as UTF-8. A missing or wrongly typed widget
    // is recorded as a failure but does not stop the test: the null pointer is still returned, and
    // callers mostly dereference it directly.
    template <typename T> static T* in(SyncWindow* w, const char* name) {
        T* found = w->findChild<T*>(QString::fromUtf8(name));
        EXPECT_NE(found, nullptr) << name;
        return found;
    }

    // Overwrites all four fields, so leaving out caFile also clears a certificate path that the
    // window had loaded. The address is the user's root /alice/, not an address book; the book is
    // found from there.
    void fill(SyncWindow* w, const QString& password, const QString& caFile = {}) {
        in<QLineEdit>(w, "服务器地址编辑框")
            ->setText(server->url(QStringLiteral("/alice/")).toString());
        in<QLineEdit>(w, "同步用户名编辑框")->setText(QString::fromLatin1(RadicaleServer::user));
        in<QLineEdit>(w, "同步密码编辑框")->setText(password);
        in<QLineEdit>(w, "证书文件编辑框")->setText(caFile);
    }

    // Clicks a button and waits for the discovery or sync it started to end.
    void run(SyncWindow* w, const char* button) {
        dialogs.shown.clear(); // what the run itself asks or says
        // The spy has to exist before the click, or a runEnded sent early would be missed and the
        // wait below would last its full five minutes.
        QSignalSpy ended(w, &SyncWindow::runEnded);
        in<QPushButton>(w, button)->click();
        // The run must already count as running when click() returns. A failed ASSERT here leaves
        // only this helper, and the calling test goes on.
        ASSERT_TRUE(w->running());
        ASSERT_TRUE(ended.wait(300000));
        EXPECT_FALSE(w->running());
    }

    // After a sync that went through, the text begins with one count to a line, such as "up 3",
    // "down 0", "deleted 0", "conflicts 0". Tests compare this beginning, so the order and the
    // line breaks matter.
    static QString result(SyncWindow* w) {
        return in<QPlainTextEdit>(w, "同步结果框")->toPlainText();
    }

    // Puts a card on the server directly over HTTP, past the window and the database, as another
    // device would. The uid also becomes the file name, so it must be usable in a URL path.
    bool putCard(const QString& uid, const QString& name) {
        davsync::DavHttp http(server->account());
        // The whole name goes into the first part of N, the family name; the four semicolons leave
        // the other four parts empty.
        const QByteArray card = "BEGIN:VCARD\r\nVERSION:3.0\r\nUID:" + uid.toUtf8() +
                                "\r\nFN:" + name.toUtf8() + "\r\nN:" + name.toUtf8() +
                                ";;;;\r\nEND:VCARD\r\n";
        const auto answer = http.send({"PUT",
                                       server->url("/alice/book/" + uid + ".vcf"),
                                       card,
                                       "text/vcard; charset=utf-8",
                                       {},
                                       {},
                                       true});
        // ok() is tested first because value is dereferenced after it. The integer division
        // accepts the whole 2xx range: 201 / 100 is 2, while 412 / 100 is 4.
        return answer.ok() && answer.value->status / 100 == 2;
    }
};

TEST_F(SyncWindowTest, FindsTheAddressBookSyncsUpAndBringsNewPersonsIntoTheTree) {
    ASSERT_TRUE(startServer()) << server->log().toStdString();
    addPersons({QStringLiteral("张三"), QStringLiteral("李四"), QStringLiteral("王五")});
    SyncWindow* w = open();
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->windowTitle(), QStringLiteral("同步"));
    EXPECT_TRUE(w->isModal());
    fill(w, QString::fromLatin1(RadicaleServer::password));
    run(w, "查找通讯簿按钮");
    auto* books = in<QComboBox>(w, "通讯簿选择框");
    ASSERT_EQ(books->count(), 1) << result(w).toStdString();
    EXPECT_TRUE(books->currentText().startsWith(QStringLiteral("通讯录")));
    // The box shows the display name given in startServer() but carries the full collection URL as
    // its data, and that URL is what the stored account is compared with below.
    EXPECT_EQ(books->currentData().toString(), server->url("/alice/book/").toString());
    EXPECT_EQ(in<QComboBox>(w, "日历选择框")->count(), 1);

    run(w, "开始同步按钮");
    EXPECT_TRUE(result(w).startsWith(QStringLiteral("up 3\ndown 0\ndeleted 0\nconflicts 0\n")))
        << result(w).toStdString();
    // run() empties the list before its click, so this speaks for the sync alone and not for the
    // discovery before it.
    EXPECT_TRUE(dialogs.shown.isEmpty());

    // The account is the database's: kept with its sync state, shared with the command line.
    const davsync::StoredAccount stored = davsync::storedAccount(database);
    ASSERT_TRUE(stored.account.has_value()) << stored.failure.toStdString();
    EXPECT_EQ(stored.account->url, server->url("/alice/").toString());
    EXPECT_EQ(stored.account->user, QString::fromLatin1(RadicaleServer::user));
    EXPECT_EQ(stored.account->addressBook, server->url("/alice/book/").toString());
    EXPECT_EQ(stored.account->calendar, server->url("/alice/calendar/").toString());
    w->close();

    // A card made by a phone comes down into the tree at the next sync, in 同步新增.
    ASSERT_TRUE(putCard(QStringLiteral("phone-1"), QStringLiteral("赵六")));
    w = open();
    ASSERT_NE(w, nullptr);
    // Nothing has been typed into this window yet: the address and the book come from the account
    // stored by the first sync.
    EXPECT_EQ(in<QLineEdit>(w, "服务器地址编辑框")->text(), server->url("/alice/").toString());
    EXPECT_EQ(in<QComboBox>(w, "通讯簿选择框")->currentData().toString(),
              server->url("/alice/book/").toString());
    in<QLineEdit>(w, "同步密码编辑框")->setText(QString::fromLatin1(RadicaleServer::password));
    run(w, "开始同步按钮");
    // "up 0" shows that the three persons sent before are recognised as unchanged; "down 1" is the
    // card put on the server above.
    EXPECT_TRUE(result(w).startsWith(QStringLiteral("up 0\ndown 1\n"))) << result(w).toStdString();
    EXPECT_TRUE(treeTexts().contains(QStringLiteral("同步新增")));
    EXPECT_TRUE(treeTexts().contains(QStringLiteral("赵六")))
        << treeTexts().join(' ').toStdString();
}

// A failure is said in Chinese, nothing is reported as done and the database stays as it was.
struct FailureCase {
    // Becomes the last part of the test's name through the generator below, so it may hold only
    // letters, digits and underscores and must differ between cases.
    const char* name;
    // The server then uses a certificate of its own while fill() leaves the CA file empty, so the
    // window has no ground to accept it.
    bool tls;
    bool wrongPassword;
    bool serverGone; // stopped before the sync: nothing answers at its address
    // A part of the message text that is expected, not the whole of it.
    const char* said;
};

class SyncWindowFailure : public SyncWindowTest, public testing::WithParamInterface<FailureCase> {};

TEST_P(SyncWindowFailure, IsSaidAndChangesNothing) {
    const FailureCase c = GetParam();
    ASSERT_TRUE(startServer(c.tls)) << server->log().toStdString();
    addPersons({QStringLiteral("张三"), QStringLiteral("李四")});
    // Taken after the persons are added, since that writes to the files, and before the window
    // opens. The digests of .edb and .edt are joined, so a change in either one shows.
    const QByteArray before =
        testfiles::digest(path) +
        testfiles::digest(QString(path).replace(QStringLiteral(".edb"), QStringLiteral(".edt")));
    SyncWindow* w = open();
    ASSERT_NE(w, nullptr);
    fill(w, c.wrongPassword ? QStringLiteral("falsch")
                            : QString::fromLatin1(RadicaleServer::password));
    // The server goes away only after the window has been filled in, so the address was a working
    // one and the failure comes from the connection.
    if (c.serverGone)
        server->stop();
    run(w, "开始同步按钮");
    // run() cleared the list, so this is the one message of the failed sync; a second one for the
    // same failure would break the test.
    ASSERT_EQ(dialogs.shown.size(), 1);
    EXPECT_EQ(dialogs.shown[0].caption, QStringLiteral("提示"));
    EXPECT_TRUE(dialogs.shown[0].text.contains(QString::fromUtf8(c.said)))
        << dialogs.shown[0].text.toStdString();
    EXPECT_FALSE(result(w).contains(QStringLiteral("up ")));
    EXPECT_EQ(w->findChild<QLabel*>(QStringLiteral("同步阶段标签"))->text(),
              QStringLiteral("同步没有完成"));
    EXPECT_EQ(testfiles::digest(path) + testfiles::digest(QString(path).replace(
                                            QStringLiteral(".edb"), QStringLiteral(".edt"))),
              before);
    const davsync::StoredAccount stored = davsync::storedAccount(database);
    ASSERT_TRUE(stored.account.has_value());
    // An account with an empty URL means that reading worked and nothing was stored. A failed
    // first sync must not leave its address behind in the database.
    EXPECT_TRUE(stored.account->url.isEmpty());
}

// Each case changes a single flag, so each message is tied to one cause. The generator turns the
// name field into the test's suffix, for example WrongPassword.
INSTANTIATE_TEST_SUITE_P(
    Cases, SyncWindowFailure,
    testing::Values(FailureCase{"WrongPassword", false, true, false, "服务器拒绝登录"},
                    FailureCase{"UntrustedCertificate", true, false, false, "证书不受信任"},
                    FailureCase{"NoServer", false, false, true, "无法连接到服务器"}),
    [](const testing::TestParamInfo<FailureCase>& info) { return std::string(info.param.name); });

TEST_F(SyncWindowTest, AMassDeletionIsAskedAndHeldWhenDeclined) {
    ASSERT_TRUE(startServer()) << server->log().toStdString();
    const QList<int> numbers = addPersons(
        {QStringLiteral("甲"), QStringLiteral("乙"), QStringLiteral("丙"), QStringLiteral("丁")});
    SyncWindow* w = open();
    ASSERT_NE(w, nullptr);
    fill(w, QString::fromLatin1(RadicaleServer::password));
    // The first sync is needed to make the four persons known as synced; without it, the deletion
    // below would have nothing on the server to remove.
    run(w, "开始同步按钮");
    ASSERT_TRUE(result(w).startsWith(QStringLiteral("up 4\n"))) << result(w).toStdString();
    w->close();

    // One of four deleted here: more than a tenth of the synced persons.
    ASSERT_TRUE(
        treeedit::deleteSubtree(database, database.positionsOf(numbers[0]).front()).has_value());
    window->treeController()->buildTree();
    w = open();
    ASSERT_NE(w, nullptr);
    in<QLineEdit>(w, "同步密码编辑框")->setText(QString::fromLatin1(RadicaleServer::password));
    // The question comes up while the run is going, so its answer has to be queued before the
    // click.
    dialogs.questionAnswers.enqueue(false);
    run(w, "开始同步按钮");
    ASSERT_EQ(dialogs.shown.size(), 1);
    EXPECT_EQ(dialogs.shown[0].kind, QStringLiteral("question"));
    EXPECT_EQ(dialogs.shown[0].caption, QStringLiteral("询问"));
    EXPECT_TRUE(dialogs.shown[0].text.contains(QStringLiteral("服务器上 1 人")))
        << dialogs.shown[0].text.toStdString();
    // Declining does not count as a failure: the run ends with its normal counts, the deletion is
    // held back with "deleted 0", and the result says that permission was not given.
    EXPECT_TRUE(result(w).contains(QStringLiteral("deleted 0\n")));
    EXPECT_TRUE(result(w).contains(QStringLiteral("未得到允许"))) << result(w).toStdString();
}

// A database put back to a copy made before its last sync: asked about first; 否 syncs nothing,
// 是 matches both sides again by UID, brings back the person added since, and says so.
TEST_F(SyncWindowTest, ADatabaseOlderThanItsLastSyncIsAskedAbout) {
    ASSERT_TRUE(startServer()) << server->log().toStdString();
    addPersons({QStringLiteral("甲"), QStringLiteral("乙")});
    const QString edt = QString(path).replace(QStringLiteral(".edb"), QStringLiteral(".edt"));
    // Without an answer nothing is queued, which suits runs where no question is expected. The
    // text is copied before the window closes. EXPECT_NE stands here because the ASSERT macros
    // cannot be used in a function that returns a value.
    const auto syncOnce = [&](std::optional<bool> answer) {
        SyncWindow* w = open();
        EXPECT_NE(w, nullptr);
        fill(w, QString::fromLatin1(RadicaleServer::password));
        if (answer)
            dialogs.questionAnswers.enqueue(*answer);
        run(w, "开始同步按钮");
        const QString text = result(w);
        w->close();
        return text;
    };
    ASSERT_TRUE(syncOnce({}).startsWith(QStringLiteral("up 2\n")));
    // The database is closed before its files are copied, and again before they are put back, so
    // no open handle works on files that change beneath it. The .edb and .edt are saved and
    // restored as a pair.
    database.close();
    const QByteArray oldEdb = testfiles::readAll(path), oldEdt = testfiles::readAll(edt);
    window->openDatabaseFile(path, false);
    ASSERT_TRUE(database.isOpen());
    addPersons({QStringLiteral("丙")});
    ASSERT_TRUE(syncOnce({}).startsWith(QStringLiteral("up 1\n")));
    database.close();
    testfiles::writeAll(path, oldEdb);
    testfiles::writeAll(edt, oldEdt);
    window->openDatabaseFile(path, false);
    ASSERT_TRUE(database.isOpen());
    // The starting point for both answers: 丙 is missing from the restored copy but is still on the
    // server from the second sync.
    ASSERT_FALSE(treeTexts().contains(QStringLiteral("丙")));

    const QString declined = syncOnce(false);
    // The question and then a closing message; syncOnce() goes through run(), so dialogs from
    // earlier syncs are not counted.
    ASSERT_EQ(dialogs.shown.size(), 2);
    EXPECT_EQ(dialogs.shown[0].kind, QStringLiteral("question"));
    EXPECT_TRUE(dialogs.shown[0].text.startsWith(QStringLiteral("数据库比上次同步时旧")))
        << dialogs.shown[0].text.toStdString();
    EXPECT_TRUE(declined.startsWith(QStringLiteral("没有同步"))) << declined.toStdString();
    EXPECT_FALSE(treeTexts().contains(QStringLiteral("丙")));

    const QString rebuilt = syncOnce(true);
    ASSERT_EQ(dialogs.shown.size(), 2);
    EXPECT_TRUE(dialogs.shown[0].text.startsWith(QStringLiteral("数据库比上次同步时旧")));
    EXPECT_TRUE(dialogs.shown[1].text.startsWith(QStringLiteral("同步状态已重建")))
        << dialogs.shown[1].text.toStdString();
    // 甲 and 乙 exist on both sides and are matched, so nothing goes up; 丙 comes down. "deleted 0"
    // is the vital part: the absence of 丙 here must not be taken as a deletion and carried to the
    // server.
    EXPECT_TRUE(rebuilt.startsWith(QStringLiteral("up 0\ndown 1\ndeleted 0\n")))
        << rebuilt.toStdString();
    EXPECT_TRUE(treeTexts().contains(QStringLiteral("丙")));
    // One more sync without a queued answer shows that the rebuilt state holds: nothing moves and
    // the question does not come back.
    EXPECT_TRUE(syncOnce({}).startsWith(QStringLiteral("up 0\ndown 0\ndeleted 0\n")));
    EXPECT_TRUE(dialogs.shown.isEmpty());
}

// A server with a certificate of its own is trusted through the CA file chosen with 浏览….
TEST_F(SyncWindowTest, TheChosenCaFileLetsATlsServerIn) {
    ASSERT_TRUE(startServer(true)) << server->log().toStdString();
    addPersons({QStringLiteral("张三"), QStringLiteral("李四")});
    SyncWindow* w = open();
    ASSERT_NE(w, nullptr);
    fill(w, QString::fromLatin1(RadicaleServer::password));
    // This click does not go through run(), so the list is emptied by hand. The file answer is
    // queued first because the file dialog is asked for during the click.
    dialogs.shown.clear();
    dialogs.fileAnswers.enqueue(server->caFile());
    in<QPushButton>(w, "浏览证书按钮")->click();
    ASSERT_EQ(dialogs.shown.size(), 1);
    EXPECT_EQ(dialogs.shown[0].kind, QStringLiteral("open"));
    EXPECT_EQ(in<QLineEdit>(w, "证书文件编辑框")->text(), server->caFile());
    // With the CA field empty, this same kind of server is refused in the UntrustedCertificate
    // case, so success here rests on the chosen file.
    run(w, "开始同步按钮");
    EXPECT_TRUE(result(w).startsWith(QStringLiteral("up 2\n"))) << result(w).toStdString();
    const davsync::StoredAccount stored = davsync::storedAccount(database);
    ASSERT_TRUE(stored.account.has_value());
    EXPECT_EQ(stored.account->caFile, server->caFile());
}

// A server that takes the connection and never answers: only 取消 or closing ends the run.
// 时限: the run's limit in minutes, kept in the settings as it changes; a setting that cannot be
// written is said.
TEST_F(SyncWindowTest, TheTimeLimitIsASetting) {
    SyncWindow* w = open();
    ASSERT_NE(w, nullptr);
    QSpinBox* limit = in<QSpinBox>(w, "同步时限框");
    ASSERT_NE(limit, nullptr);
    EXPECT_EQ(limit->value(), 10);
    EXPECT_EQ(limit->suffix(), QStringLiteral(" 分钟"));
    limit->setValue(3);
    // A second SettingsStore reads the file afresh, which shows that the value was written as it
    // changed and not when the window closed.
    EXPECT_EQ(SettingsStore(programDirectory()).syncTimeoutMinutes(), 3);
    w->close();
    QApplication::processEvents();
    w = open();
    ASSERT_NE(w, nullptr);
    limit = in<QSpinBox>(w, "同步时限框");
    EXPECT_EQ(limit->value(), 3);

    const QString ini = settings->path();
    // The immutable flag stops writing even for root, which plain file permissions would not.
    // Setting it needs a privilege and a file system that supports it, so the rest is skipped
    // where chattr fails.
    if (QProcess::execute(QStringLiteral("chattr"), {QStringLiteral("+i"), ini}) != 0)
        GTEST_SKIP() << "chattr +i is not supported on this file system";
    dialogs.shown.clear();
    limit->setValue(4);
    // Lifted before the first ASSERT below: a failure there would leave the test at once, and the
    // settings file could then be neither changed nor deleted.
    QProcess::execute(QStringLiteral("chattr"), {QStringLiteral("-i"), ini});
    ASSERT_EQ(dialogs.shown.size(), 1);
    EXPECT_EQ(dialogs.shown.first().text, unsavedSettingsMessage(*settings));
    EXPECT_EQ(SettingsStore(programDirectory()).syncTimeoutMinutes(), 3);
}

TEST_F(SyncWindowTest, TheRunStopsWhenCancelledOrClosed) {
    addPersons({QStringLiteral("张三")});
    // Listening is enough for the system to complete a client's connection. Nothing here accepts
    // or reads it, so the request stays unanswered. Port 0 lets the system pick a free port.
    QTcpServer silent;
    ASSERT_TRUE(silent.listen(QHostAddress::LocalHost, 0));
    const QString url = QStringLiteral("http://127.0.0.1:%1/").arg(silent.serverPort());
    const QByteArray before = testfiles::digest(path);
    for (const bool closing : {false, true}) {
        SCOPED_TRACE(closing ? "closed" : "cancelled");
        SyncWindow* w = open();
        ASSERT_NE(w, nullptr);
        // Turns null by itself when the window is destroyed, so the deletion can be checked
        // without touching a dangling pointer.
        QPointer<SyncWindow> alive(w);
        in<QLineEdit>(w, "服务器地址编辑框")->setText(url);
        in<QLineEdit>(w, "同步用户名编辑框")->setText(QStringLiteral("alice"));
        in<QLineEdit>(w, "同步密码编辑框")->setText(QStringLiteral("secret"));
        dialogs.shown.clear();
        // run() cannot be used here, as it waits for the end, and this run does not end until it
        // is stopped.
        QSignalSpy ended(w, &SyncWindow::runEnded);
        in<QPushButton>(w, "开始同步按钮")->click();
        ASSERT_TRUE(w->running());
        // One button has two roles: it reads 取消 while a run is going and 关闭 once it has ended.
        auto* stop = in<QPushButton>(w, "关闭同步按钮");
        EXPECT_EQ(stop->text(), QStringLiteral("取消"));
        EXPECT_FALSE(in<QPushButton>(w, "开始同步按钮")->isEnabled());
        if (closing) {
            w->close(); // waits for the run to end
            // There is no wait before this check: runEnded must have been sent, exactly once, by
            // the time close() returns.
            EXPECT_EQ(ended.count(), 1);
            // Deferred deletions are otherwise left until control is back in the event loop, so
            // they are sent explicitly here before the pointer is checked.
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            EXPECT_TRUE(alive.isNull());
        } else {
            stop->click();
            // One minute, well below the default limit of ten, so it is the click that ends the
            // run and not the time limit.
            ASSERT_TRUE(ended.wait(60000));
            EXPECT_TRUE(result(w).startsWith(QStringLiteral("同步已取消")))
                << result(w).toStdString();
            EXPECT_EQ(stop->text(), QStringLiteral("关闭"));
            EXPECT_TRUE(w->isVisible());
            w->close();
        }
        // The user stopped it: no message box on top.
        for (const auto& shown : dialogs.shown)
            ADD_FAILURE() << shown.kind.toStdString() << ": " << shown.text.toStdString();
    }
    // The digest was taken before the loop, so it covers the cancelled round and the closed one
    // together.
    EXPECT_EQ(testfiles::digest(path), before);
}

// Persons synced with one server or address book are not synced with another: its cards would
// all be taken for deletions.
TEST(SyncAccountChange, IsRefusedOnlyOnceAnyoneWasSynced) {
    const davsync::Account stored{QStringLiteral("https://a.example/"),
                                  QStringLiteral("u"),
                                  {},
                                  QStringLiteral("https://a.example/u/book/"),
                                  {},
                                  {}};
    struct Case {
        const char* url;
        // Empty when no address book has been chosen.
        const char* book;
        bool anyoneSynced;
        bool refused;
    } cases[] = {
        {"https://a.example/", "https://a.example/u/book/", true, false},
        {"https://a.example/", "", true, false}, // the stored one is taken
        {"https://b.example/", "", true, true},
        {"https://a.example/", "https://a.example/u/other/", true, true},
        {"https://b.example/", "https://b.example/u/other/", false, false},
    };
    for (const Case& c : cases) {
        // Starts as a copy of the stored account, so the user and the other fields agree and just
        // the two addresses under test can differ.
        davsync::Account wanted = stored;
        wanted.url = QString::fromUtf8(c.url);
        wanted.addressBook = QString::fromUtf8(c.book);
        EXPECT_EQ(!davsync::refusedChange(stored, c.anyoneSynced, wanted).isEmpty(), c.refused)
            << c.url << " " << c.book;
    }
}

} // namespace
