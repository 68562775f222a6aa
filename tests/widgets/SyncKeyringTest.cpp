// SPDX-License-Identifier: GPL-3.0-or-later
#include "RadicaleServer.h"

#include "app/SyncWindow.h"
#include "mail/PasswordVault.h"
#include "platform/ProgramDirectory.h"
#include "store/ContactDatabase.h"
#include "store/ContactSchema.h"
#include "store/RecordStore.h"
#include "store/SettingsStore.h"
#include "support/PlaintextScan.h"
#include "support/ScriptedDialogs.h"
#include "support/TestFiles.h"
#include "sync/SyncSession.h"
#include "tree/TreeEditing.h"

#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalSpy>

// The server password of the 同步 window: in the desktop keyring, or for the session only where
// no keyring answers; never in a file of ours. Run with a keyring of its own (with-keyring.sh)
// and without any D-Bus session.
class SyncKeyring : public RadicaleTest {
protected:
    ScriptedDialogs dialogs;
    RecordStore store;
    ContactDatabase db{store, programDirectory()};
    SettingsStore settings{programDirectory()};
    const QString path = testfiles::homePath(QStringLiteral("密钥环.edb"));
    const QString password = QString::fromLatin1(RadicaleServer::password);

    void SetUp() override {
        RadicaleTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        ASSERT_TRUE(server().makeAddressBook(QStringLiteral("/alice/book/"), QStringLiteral("书")));
        ASSERT_TRUE(treeedit::createDatabase(db, path, {}));
        ASSERT_TRUE(db.setPassword(QStringLiteral("库密码")));
        const treeedit::Placement place = treeedit::lastChildOf(db, 0);
        ASSERT_GT(treeedit::insertItemRecord(db, QStringLiteral("张三"), place.position,
                                             place.parent, contact::MaleIcon, true),
                  0);
    }

    QString url() { return server().url(QStringLiteral("/alice/")).toString(); }

    // One sync through a fresh window with the password typed (or, when empty, as kept).
    void syncOnce(const QString& typed, bool keyringExpected) {
        SyncWindow w(db, settings);
        auto* passwordBox = w.findChild<QLineEdit*>(QStringLiteral("同步密码编辑框"));
        w.findChild<QLineEdit*>(QStringLiteral("服务器地址编辑框"))->setText(url());
        w.findChild<QLineEdit*>(QStringLiteral("同步用户名编辑框"))
            ->setText(QString::fromLatin1(RadicaleServer::user));
        if (!typed.isEmpty())
            passwordBox->setText(typed);
        ASSERT_EQ(passwordBox->text(), password);
        QSignalSpy ended(&w, &SyncWindow::runEnded);
        w.findChild<QPushButton*>(QStringLiteral("开始同步按钮"))->click();
        ASSERT_TRUE(ended.wait(300000));
        const QString result =
            w.findChild<QPlainTextEdit*>(QStringLiteral("同步结果框"))->toPlainText();
        EXPECT_TRUE(result.startsWith(QStringLiteral("up "))) << result.toStdString();
        auto* note = w.findChild<QLabel*>(QStringLiteral("密钥环提示标签"));
        EXPECT_EQ(note->isVisibleTo(&w), !keyringExpected) << note->text().toStdString();
        if (!keyringExpected) {
            EXPECT_TRUE(note->text().contains(QStringLiteral("只在本次运行中保留")));
        }
    }

    // The program folder holds the database, its sync state and the settings.
    void expectInNoFile() {
        EXPECT_EQ(plaintext::filesHolding(password, programDirectory()).join(u' ').toStdString(),
                  "");
    }
};

TEST_F(SyncKeyring, KeptInTheKeyring) {
    syncOnce(password, true);
    PasswordVault vault(SyncWindow::keyringService());
    EXPECT_EQ(vault.read(davsync::vaultKey(url(), QString::fromLatin1(RadicaleServer::user))),
              std::optional<QString>(password));
    EXPECT_TRUE(vault.keyringAnswered());
    // The next window finds it there.
    syncOnce({}, true);
    expectInNoFile();
}

TEST_F(SyncKeyring, SessionOnlyWithoutAKeyring) {
    syncOnce(password, false);
    syncOnce({}, false);
    expectInNoFile();
}
