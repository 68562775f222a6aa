// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/DatabaseSession.h"

#include "platform/ProgramDirectory.h"
#include "store/ContactDatabase.h"
#include "store/RecordStore.h"
#include "store/SettingsStore.h"
#include "support/ScriptedDialogs.h"
#include "support/TestFiles.h"
#include "tree/TreeEditing.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <gtest/gtest.h>
#include <optional>
#include <utility>

namespace {

// The window's side, as a log of what the session asked of it.
class LoggingWindow final : public SessionWindow {
public:
    // Holds the requests in the order they came, so a test can compare whole sequences. The two
    // questions isEditing and editsChanged leave no entry.
    QStringList log;
    bool editing = false;
    bool changed = false;
    // Makes saveEdits leave the window in edit mode, which is how the session can tell that saving
    // did not succeed.
    bool saveFails = false;
    bool chooserVisible = false;
    // The answer comeForward gives; false stands for a window that stayed in the background.
    bool forward = true;

    bool isEditing() const override { return editing; }
    bool editsChanged() const override { return changed; }
    void discardEdits() override {
        log << "discard";
        editing = false;
    }
    void saveEdits() override {
        log << "save";
        editing = saveFails;
    }
    void offerChooser() override { log << "offer chooser"; }
    bool hideChooser() override {
        log << "hide chooser";
        // Reports whether the chooser was showing and marks it hidden in one step, so a second
        // call returns false until a test sets the flag again.
        return std::exchange(chooserVisible, false);
    }
    void showChooserAgain() override { log << "show chooser"; }
    void closeChooser() override { log << "close chooser"; }
    void closingDatabase() override { log << "closing"; }
    void databaseClosed() override { log << "closed"; }
    void databaseChosen(const QString& shownPath) override { log << "chosen " + shownPath; }
    void databaseOpened() override { log << "opened"; }
    void databaseCreated() override { log << "created"; }
    void setStatus(int part, const QString& text) override {
        log << QStringLiteral("status %1:%2").arg(part).arg(text);
    }
    bool comeForward() override {
        log << "come forward";
        return forward;
    }
    QWidget* loadingParent() override { return nullptr; }
};

const QStringList groups = {"亲人", "朋友", "同事"};

// Wires a real store, database and settings to the logging window and the scripted dialogs.
// Members are built in the order they are declared, so session has to stay below the four objects
// it is constructed from. Tests queue answers in dialogs, call the session and then compare
// window.log and messages() with what they expect.
class DatabaseSessionTest : public testing::Test {
protected:
    RecordStore store;
    ContactDatabase database{store, programDirectory()};
    SettingsStore settings{programDirectory()};
    LoggingWindow window;
    DatabaseSession session{store, database, settings, window};
    ScriptedDialogs dialogs;

    // A database file on disk, closed again; with a password it is encrypted.
    QString makeDatabase(const QString& name, const QString& password = QString()) {
        const QString path = testfiles::homePath(name);
        // EXPECT is used because the ASSERT macros return without a value and so do not compile in
        // a function that returns a QString.
        EXPECT_TRUE(treeedit::createDatabase(database, path, groups));
        if (!password.isEmpty()) {
            // The password is set while the new database is still open, before the close below.
            EXPECT_TRUE(store.setPassword(password));
        }
        database.close();
        return path;
    }
    // Flattens each dialog to "kind: text", so one list comparison checks their number, order,
    // kind and wording.
    QStringList messages() const {
        QStringList out;
        for (const auto& shown : dialogs.shown)
            out << shown.kind + ": " + shown.text;
        return out;
    }
};

TEST_F(DatabaseSessionTest, CommandsWaitForADatabaseAndForTheEditsToBeSettled) {
    // No database: the chooser is offered and nothing is asked.
    EXPECT_FALSE(session.readyForCommand());
    // Both calls refuse, yet the log compared next holds a single offer, so only one of the two
    // brings up the chooser.
    EXPECT_FALSE(session.mayReplaceShown());
    EXPECT_EQ(window.log, QStringList{"offer chooser"});
    EXPECT_TRUE(dialogs.shown.isEmpty());

    // From here on a database is open, so the cases below depend on the state of the edits alone.
    ASSERT_TRUE(treeedit::createDatabase(database, testfiles::homePath("人际.edb"), groups));
    struct Case {
        const char* name;
        bool editing, changed, saveFails;
        std::optional<Dialogs::Answer> answer; // none: no question is asked
        bool ready;
        QStringList log;
    };
    // A question is expected only when the window is editing and something changed; an unchanged
    // edit is discarded silently. In the last case the answer is yes, but saveEdits leaves editing
    // true, so the session must answer not ready.
    const Case cases[] = {
        {"viewing", false, false, false, std::nullopt, true, {}},
        {"unchanged edit", true, false, false, std::nullopt, true, {"discard"}},
        {"cancel", true, true, false, Dialogs::Answer::Cancel, false, {}},
        {"no", true, true, false, Dialogs::Answer::No, true, {"discard"}},
        {"yes", true, true, false, Dialogs::Answer::Yes, true, {"save"}},
        {"yes, save fails", true, true, true, Dialogs::Answer::Yes, false, {"save"}},
    };
    for (const Case& c : cases) {
        // Both entry points have to settle edits alike, so every case runs through each of them.
        for (const bool replacing : {false, true}) {
            // Log, dialogs and window flags are set afresh for each run, since the previous one
            // may have changed them.
            window.log.clear();
            dialogs.shown.clear();
            window.editing = c.editing;
            window.changed = c.changed;
            window.saveFails = c.saveFails;
            if (c.answer)
                dialogs.choiceAnswers.enqueue(*c.answer);
            EXPECT_EQ(replacing ? session.mayReplaceShown() : session.readyForCommand(), c.ready)
                << c.name;
            EXPECT_EQ(window.log, c.log) << c.name;
            // Without an expected answer the list must be empty, which proves that no question was
            // shown.
            EXPECT_EQ(messages(),
                      c.answer ? QStringList{"choice: 是否保存对当前资料的修改？"} : QStringList())
                << c.name;
            // Whatever was answered, a session that goes on leaves the window viewing.
            EXPECT_EQ(window.editing, !c.ready) << c.name;
        }
    }
}

TEST_F(DatabaseSessionTest, NewDatabaseIsMadeOpenedAndRemembered) {
    const QString folder = testfiles::homePath("库");
    ASSERT_TRUE(QDir().mkpath(folder));
    // The default folder appears in the first log entry expected below, as the status text with a
    // slash added.
    database.setDefaultDirectory(folder);
    window.chooserVisible = true;
    dialogs.fileAnswers.enqueue(folder + "/新库"); // the suffix is added
    session.newDatabase();

    const QString path = folder + "/新库.edb";
    EXPECT_TRUE(database.isOpen());
    EXPECT_EQ(QFileInfo(database.path()).absoluteFilePath(), QFileInfo(path).absoluteFilePath());
    EXPECT_TRUE(QFileInfo::exists(path));
    EXPECT_EQ(messages(), QStringList{"save: 新建人际数据库"});
    // The order matters: the chooser is hidden before the dialog's result is acted on, the old
    // state is closed before the new path is announced, and "created" follows "opened".
    EXPECT_EQ(window.log,
              (QStringList{"status 0: 默认目录：" + QDir::toNativeSeparators(folder) + "/",
                           "hide chooser", "closing", "closed",
                           "chosen " + QDir::toNativeSeparators(path), "close chooser", "opened",
                           "created"}));
    EXPECT_EQ(settings.recentDatabases(), QStringList{QFileInfo(path).absoluteFilePath()});

    // A cancelled dialog closes nothing and brings the chooser back.
    window.log.clear();
    // hideChooser reset this flag during newDatabase; without setting it again there would be no
    // chooser to bring back.
    window.chooserVisible = true;
    session.openDatabase();
    EXPECT_TRUE(database.isOpen());
    // The first entry is left out, and the rest must show neither "closing" nor "closed".
    EXPECT_EQ(window.log.mid(1), (QStringList{"hide chooser", "show chooser"}));
}

TEST_F(DatabaseSessionTest, OpeningAFileSaysWhatStandsInTheWay) {
    const QString first = makeDatabase("甲.edb");
    // Only this one has a password, so the password dialogs further down belong to it.
    const QString second = makeDatabase("乙.edb", "钥匙");

    // Missing: said, nothing else happens.
    session.openDatabaseFile(testfiles::homePath("无.edb"), false);
    EXPECT_EQ(messages(), QStringList{"message: 找不到数据库文件：" +
                                      QDir::toNativeSeparators(testfiles::homePath("无.edb"))});
    EXPECT_TRUE(window.log.isEmpty());

    session.openDatabaseFile(first, true);
    ASSERT_TRUE(database.isOpen());
    EXPECT_EQ(window.log.last(), "opened");

    // Another file while one is open: declining keeps the first; the same file is not asked for.
    dialogs.shown.clear();
    window.log.clear();
    // One answer is queued for two calls. The second call names the file that is already open and
    // must not ask, which the count of one dialog confirms.
    dialogs.questionAnswers.enqueue(false);
    session.openDatabaseFile(second, true);
    session.openDatabaseFile(first, true);
    EXPECT_EQ(database.path(), QFileInfo(first).absoluteFilePath());
    ASSERT_EQ(dialogs.shown.size(), 1);
    EXPECT_EQ(dialogs.shown[0].text,
              "已打开人际数据库：" + QDir::toNativeSeparators(QFileInfo(first).absoluteFilePath()) +
                  "\n是否关闭它，改为打开：" +
                  QDir::toNativeSeparators(QFileInfo(second).absoluteFilePath()) + "？");
    // Declining happens before the window is involved, so it is told nothing.
    EXPECT_TRUE(window.log.isEmpty());

    // Agreed: a wrong password is said and asked again, the right one opens it.
    dialogs.shown.clear();
    dialogs.questionAnswers.enqueue(true);
    // The answers are used in the order they are queued: the wrong password first, then the right
    // one.
    dialogs.passwords.enqueue(QString("错"));
    dialogs.passwords.enqueue(QString("钥匙"));
    session.openDatabaseFile(second, true);
    EXPECT_EQ(database.path(), QFileInfo(second).absoluteFilePath());
    // The first dialog is the question about closing the open database, whose wording was checked
    // above, so the comparison starts after it.
    EXPECT_EQ(messages().mid(1),
              (QStringList{"password: 数据库密码", "message: 密码错误，数据库没有打开。",
                           "password: 数据库密码"}));
    // The failed attempt leaves no trace here: the window sees one change of database, however
    // many passwords were tried.
    EXPECT_EQ(
        window.log,
        (QStringList{"hide chooser", "closing", "closed",
                     "chosen " + QDir::toNativeSeparators(QFileInfo(second).absoluteFilePath()),
                     "close chooser", "opened"}));

    // The hidden window's password: only the database's own passes.
    dialogs.passwords.enqueue(QString("错"));
    // The second database is still the open one, so its password is the one that counts.
    EXPECT_FALSE(session.unlock());
    dialogs.passwords.enqueue(QString("钥匙"));
    EXPECT_TRUE(session.unlock());
}

TEST_F(DatabaseSessionTest, AReceivedFileWaitsForTheStartAndNeedsTheWindowForward) {
    const QString path = makeDatabase("收到.edb");
    session.receiveFile(path);
    // Running the event loop shows that the file is really held back and not just waiting for its
    // turn in the queue.
    QCoreApplication::processEvents();
    EXPECT_FALSE(database.isOpen()); // not before the window started
    EXPECT_TRUE(window.log.isEmpty());

    session.acceptFiles();
    EXPECT_FALSE(database.isOpen()); // queued for the event loop
    QCoreApplication::processEvents();
    EXPECT_TRUE(database.isOpen());
    // The window comes forward before anything else is asked of it, ahead of the opening itself.
    EXPECT_EQ(window.log.first(), "come forward");

    // Without the window forward (its password not given) the file is dropped.
    database.close();
    window.log.clear();
    window.forward = false;
    session.receiveFile(path);
    QCoreApplication::processEvents();
    // Nothing may follow the refusal: no chooser is hidden and no database is announced.
    EXPECT_EQ(window.log, QStringList{"come forward"});
    EXPECT_FALSE(database.isOpen());

    // Once the program ends nothing more is opened.
    session.end();
    session.receiveFile(path);
    QCoreApplication::processEvents();
    EXPECT_FALSE(database.isOpen());
}

} // namespace
