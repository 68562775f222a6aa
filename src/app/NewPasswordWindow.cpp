// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/NewPasswordWindow.h"

#include "platform/Dialogs.h"
#include "store/ContactDatabase.h"

#include <QEvent>
#include <QFormLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

// Offers the owner of a newly created database the choice between no password and a password typed
// twice. The path is captured here, and confirm() compares it with the path of the database then
// open, so the password cannot land on another one. Clicking either field selects the password
// option through eventFilter(). The window deletes itself when closed, so it must be created with
// new and not used after close().
NewPasswordWindow::NewPasswordWindow(ContactDatabase& database, QWidget* parent)
    : QDialog(parent), database_(database), path_(database.path()) {
    setObjectName(QStringLiteral("NewPasswordWindow"));
    setWindowTitle(QStringLiteral("是否为新数据库设置密码"));
    // Wide enough for the whole title next to the window buttons.
    setMinimumWidth(fontMetrics().horizontalAdvance(windowTitle()) * 2 + 120);
    setAttribute(Qt::WA_DeleteOnClose);
    auto* layout = new QVBoxLayout(this);
    noPassword_ = new QRadioButton(QStringLiteral("不设登录密码"), this);
    withPassword_ = new QRadioButton(QStringLiteral("我要设置密码"), this);
    noPassword_->setChecked(true);
    layout->addWidget(noPassword_);
    layout->addWidget(withPassword_);
    auto* form = new QFormLayout;
    first_ = new QLineEdit(this);
    second_ = new QLineEdit(this);
    first_->setObjectName(QStringLiteral("输入密码编辑框"));
    second_->setObjectName(QStringLiteral("确认密码编辑框"));
    for (QLineEdit* edit : {first_, second_}) {
        edit->setEchoMode(QLineEdit::Password);
        edit->installEventFilter(this);
    }
    form->addRow(QStringLiteral("输入密码："), first_);
    form->addRow(QStringLiteral("再次确认："), second_);
    layout->addLayout(form);
    auto* ok = new QPushButton(QStringLiteral("确定"), this);
    ok->setObjectName(QStringLiteral("确定按钮"));
    layout->addWidget(ok, 0, Qt::AlignRight);
    connect(ok, &QPushButton::clicked, this, &NewPasswordWindow::confirm);
    connect(withPassword_, &QRadioButton::clicked, first_, [this] { first_->setFocus(); });
    ok->setFocus();
}

bool NewPasswordWindow::eventFilter(QObject* watched, QEvent* event) {
    // The press is only observed and still goes on to the field, which places its cursor as usual.
    // Reaching a field with the keyboard does not select the option.
    if (event->type() == QEvent::MouseButtonPress && (watched == first_ || watched == second_))
        withPassword_->setChecked(true);
    return QDialog::eventFilter(watched, event);
}

void NewPasswordWindow::confirm() {
    if (noPassword_->isChecked()) {
        close();
        return;
    }
    // A mismatch keeps the window open and empties both fields, as hidden text cannot be compared
    // by eye.
    if (first_->text() != second_->text()) {
        first_->clear();
        second_->clear();
        first_->setFocus();
        return;
    }
    // The database may have been closed or replaced while this window stood open.
    if (!database_.isOpen() || database_.path() != path_) {
        close();
        return;
    }
    // A failed attempt is reported, and the window closes all the same.
    if (!database_.setPassword(first_->text()))
        dialogs().showMessage(QStringLiteral("数据库密码设置失败，数据库仍然没有密码。"),
                              infoCaption());
    close();
}
