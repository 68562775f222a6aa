// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QDialog>

class PasswordVault;
class QLabel;
class QLineEdit;
class SettingsStore;

// The dialog "发件箱配置": who the mails come from and how the outgoing server is reached. The
// account goes to section mail of SET.INI, the password to the keyring.
class MailConfigDialog : public QDialog {
    Q_OBJECT
public:
    MailConfigDialog(SettingsStore& settings, PasswordVault& vault, QWidget* parent = nullptr);

    static inline const QString noPasswordHint = QStringLiteral(
        "没有可用的系统密钥环，上次填写的登录密码没有保存，请在本次运行中重新填写。");

    // 确定: writes the account and the password, then closes.
    void confirm();
    // 浏览: picks the CA certificate file.
    void chooseCaFile();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    SettingsStore& settings_;
    PasswordVault& vault_;
    QLineEdit* name_;
    QLineEdit* mailbox_;
    QLineEdit* password_;
    QLineEdit* port_;
    QLineEdit* server_;
    QLineEdit* caFile_;
};
