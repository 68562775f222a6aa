// SPDX-License-Identifier: GPL-3.0-or-later
#include "mail/MailConfigDialog.h"

#include "mail/MailConfig.h"
#include "mail/PasswordVault.h"
#include "platform/Dialogs.h"
#include "store/SettingsStore.h"

#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// Shows the outgoing account in a modal form and writes it back when the user confirms. The
// constructor builds the controls and then fills them, the account from the settings and the
// password from the vault under the account's address. While the form is open, moving into the
// password box can fill in the server from the mailbox. Confirming normalises the typed fields
// first, so that the settings and the vault both use the same form of the address; cancelling
// writes nothing.
QLineEdit* box(const char16_t* name, QWidget* parent) {
    auto* edit = new QLineEdit(parent);
    edit->setObjectName(QString::fromUtf16(name));
    edit->setMinimumWidth(200); // a whole mailbox address stays readable
    return edit;
}

} // namespace

// The settings and the vault are kept by reference and must outlive the dialog.
MailConfigDialog::MailConfigDialog(SettingsStore& settings, PasswordVault& vault, QWidget* parent)
    : QDialog(parent), settings_(settings), vault_(vault) {
    setObjectName(QStringLiteral("发件箱配置窗口"));
    setWindowTitle(QStringLiteral("发件箱配置"));
    setModal(true);
    name_ = box(u"称谓编辑框", this);
    mailbox_ = box(u"邮箱编辑框", this);
    password_ = box(u"邮密编辑框", this);
    password_->setEchoMode(QLineEdit::Password);
    // Focus events of the password box pass through eventFilter() first, which uses them as the
    // moment to look at the mailbox.
    password_->installEventFilter(this);
    port_ = box(u"端口编辑框", this);
    server_ = box(u"邮服编辑框", this);
    caFile_ = box(u"CA证书编辑框", this);
    caFile_->setPlaceholderText(QStringLiteral("可不填：公司或自建的证书颁发机构"));

    auto* grid = new QGridLayout;
    // The order here gives grid rows 0 to 4. The hints placed below at rows 0 and 3 and the
    // certificate line at row 5 rely on it.
    const std::pair<const char16_t*, QLineEdit*> rows[] = {{u"我的称谓：", name_},
                                                           {u"我的邮箱：", mailbox_},
                                                           {u"登录密码：", password_},
                                                           {u"SMTP端口号：", port_},
                                                           {u"发信服务器：", server_}};
    for (int i = 0; i < 5; ++i) {
        grid->addWidget(new QLabel(QString::fromUtf16(rows[i].first), this), i, 0);
        grid->addWidget(rows[i].second, i, 1);
    }
    grid->addWidget(new QLabel(QStringLiteral("(让收信人看到的称呼)"), this), 0, 2);
    grid->addWidget(new QLabel(QStringLiteral("默认：25"), this), 3, 2);
    // A company or self-made certificate authority, trusted besides the system's own.
    grid->addWidget(new QLabel(QStringLiteral("CA证书文件："), this), 5, 0);
    grid->addWidget(caFile_, 5, 1);
    auto* browse = new QPushButton(QStringLiteral("浏览…"), this);
    browse->setObjectName(QStringLiteral("CA证书浏览按钮"));
    grid->addWidget(browse, 5, 2);
    connect(browse, &QPushButton::clicked, this, &MailConfigDialog::chooseCaFile);
    auto* ok = new QPushButton(QStringLiteral("确定"), this);
    ok->setObjectName(QStringLiteral("确定配置按钮"));
    // Enter in one of the boxes confirms the form.
    ok->setDefault(true);
    auto* cancel = new QPushButton(QStringLiteral("取消"), this);
    cancel->setObjectName(QStringLiteral("取消配置按钮"));
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    auto* column = new QVBoxLayout(this);
    column->addLayout(grid);
    column->addStretch(1);
    column->addLayout(buttons);
    resize(440, 280);
    connect(ok, &QPushButton::clicked, this, &MailConfigDialog::confirm);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);

    const MailAccount account = settings_.mailAccount();
    name_->setText(account.senderName);
    mailbox_->setText(account.address);
    port_->setText(account.port);
    server_->setText(account.server);
    caFile_->setText(account.caFile);
    // Passwords are filed under the address, so without one there is nothing to look up and no
    // hint to show.
    if (!account.address.isEmpty()) {
        password_->setText(vault_.read(account.address).value_or(QString()));
        // Without a keyring the password of an earlier run is gone: the user is told here.
        if (password_->text().isEmpty() && !vault_.keyringAnswered()) {
            auto* hint = new QLabel(noPasswordHint, this);
            hint->setObjectName(QStringLiteral("密码提示标签"));
            hint->setWordWrap(true);
            // Index 1 lies between the grid (0) and the stretch, which puts the hint directly
            // below the fields.
            column->insertWidget(1, hint);
        }
    }
}

// A known domain replaces whatever the server box holds; other domains leave it as it is. The
// event is passed on afterwards, so the password box still takes the focus normally.
bool MailConfigDialog::eventFilter(QObject* watched, QEvent* event) {
    // Coming to the password, the mailbox is known: a large provider's server is filled in.
    if (watched == password_ && event->type() == QEvent::FocusIn)
        if (const std::optional<QString> host = mail::suggestedServer(mailbox_->text()))
            server_->setText(*host);
    return QDialog::eventFilter(watched, event);
}

void MailConfigDialog::chooseCaFile() {
    const QString path =
        dialogs().openFileName(QStringLiteral("选择CA证书文件"), QString(),
                               QStringLiteral("证书文件 (*.pem *.crt *.cer);;所有文件 (*)"));
    // An empty path means that no file was chosen, and the present entry stays.
    if (!path.isEmpty())
        caFile_->setText(path);
}

void MailConfigDialog::confirm() {
    // The values follow the field order of TypedAccount. All five are QString, so two swapped ones
    // would still compile and end up in the wrong setting.
    const MailAccount account = mail::normalisedAccount(
        {name_->text(), mailbox_->text(), port_->text(), server_->text(), caFile_->text()});
    // A failed save is reported but does not stop the rest: the password is still written and the
    // dialog still closes.
    if (!settings_.setMailAccount(account))
        dialogs().showMessage(unsavedSettingsMessage(settings_), infoCaption());
    // The password is kept as typed (case and all): it goes to the keyring, not to a file.
    if (!vault_.write(account.address, password_->text()))
        dialogs().showMessage(QStringLiteral("没有可用的系统密钥环，登录密码只在本次运行中保留，"
                                             "下次启动程序后需要重新填写。"),
                              infoCaption());
    accept();
}
