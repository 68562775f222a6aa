// SPDX-License-Identifier: GPL-3.0-or-later
#include "mail/MailConfigDialog.h"
#include "mail/PasswordVault.h"
#include "platform/ProgramDirectory.h"
#include "store/SettingsStore.h"
#include "support/ScriptedDialogs.h"
#include "support/TestFiles.h"

#include <QApplication>
#include <QFile>
#include <QFocusEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <gtest/gtest.h>

namespace {

QLineEdit* box(QWidget* dialog, const char* name) {
    return dialog->findChild<QLineEdit*>(QString::fromUtf8(name));
}

// The account as written, the server suggested on the password's focus, and the password kept
// out of SET.INI (the CA file kept in it): with no keyring it lives for the session, and the user
// is told.
TEST(MailConfigDialog, WritesTheAccountAndKeepsThePasswordOutOfFiles) {
    qputenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/bus");
    ScriptedDialogs dialogs;
    SettingsStore settings(programDirectory());
    PasswordVault vault(QStringLiteral("Quelmora test"));
    {
        MailConfigDialog dialog(settings, vault);
        box(&dialog, "称谓编辑框")->setText("陈 明");
        box(&dialog, "邮箱编辑框")->setText(" Chen@163.com");
        box(&dialog, "邮服编辑框")->setText("mail.example.com");
        QFocusEvent focus(QEvent::FocusIn);
        QApplication::sendEvent(box(&dialog, "邮密编辑框"), &focus);
        EXPECT_EQ(box(&dialog, "邮服编辑框")->text(), "smtp.163.com");
        box(&dialog, "邮密编辑框")->setText("Pass Word-9");
        box(&dialog, "端口编辑框")->setText(" ");
        dialogs.fileAnswers.enqueue("/home/chen/公司 CA.pem");
        dialog.findChild<QPushButton*>("CA证书浏览按钮")->click();
        dialog.confirm();
    }
    EXPECT_EQ(dialogs.shown.size(), 2); // the file dialog, then the message
    EXPECT_TRUE(dialogs.shown.value(1).text.contains("密钥环"));
    const MailAccount stored = SettingsStore(programDirectory()).mailAccount();
    EXPECT_EQ(stored.senderName, "陈明");
    EXPECT_EQ(stored.address, "chen@163.com");
    EXPECT_EQ(stored.port, "25");
    EXPECT_EQ(stored.server, "smtp.163.com");
    EXPECT_EQ(stored.password, "");
    EXPECT_EQ(stored.caFile, "/home/chen/公司 CA.pem");
    QFile ini(testfiles::homePath("SET.INI"));
    ASSERT_TRUE(ini.open(QIODevice::ReadOnly));
    const QByteArray text = ini.readAll();
    EXPECT_TRUE(text.contains("pssword="));
    EXPECT_FALSE(text.contains("Pass"));

    // Opened again in this session: the password is there, exactly as typed.
    MailConfigDialog again(settings, vault);
    EXPECT_EQ(box(&again, "邮密编辑框")->text(), "Pass Word-9");
    EXPECT_EQ(box(&again, "称谓编辑框")->text(), "陈明");
    EXPECT_EQ(again.findChild<QLabel*>("密码提示标签"), nullptr);
    // The next run (a vault of its own) has no password: the dialog says it must be typed again.
    PasswordVault nextRun(QStringLiteral("Quelmora test"));
    MailConfigDialog later(settings, nextRun);
    EXPECT_TRUE(box(&later, "邮密编辑框")->text().isEmpty());
    ASSERT_NE(later.findChild<QLabel*>("密码提示标签"), nullptr);
    EXPECT_EQ(later.findChild<QLabel*>("密码提示标签")->text(), MailConfigDialog::noPasswordHint);
    EXPECT_EQ(box(&again, "CA证书编辑框")->text(), "/home/chen/公司 CA.pem");
}

} // namespace
