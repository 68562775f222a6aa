// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QDialog>

class ContactDatabase;
class QLineEdit;
class QRadioButton;

// "是否为新数据库设置密码": offered once after a database was created. It sets the password of
// that database only: once another one is open it does nothing (and the window closes it).
class NewPasswordWindow : public QDialog {
    Q_OBJECT
public:
    NewPasswordWindow(ContactDatabase& database, QWidget* parent = nullptr);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void confirm();

    ContactDatabase& database_;
    QString path_; // the database this window was offered for
    QRadioButton* noPassword_;
    QRadioButton* withPassword_;
    QLineEdit* first_;
    QLineEdit* second_;
};
