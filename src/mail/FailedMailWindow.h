// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "mail/Recipients.h"

#include <QDialog>
#include <vector>

class QLabel;
class QMenu;
class QPushButton;
class QTreeWidget;

// The window "提示：" listing the recipients whose mail was not sent, with 再次发送 for them and
// 不再发送. A row deleted here is not sent again either.
class FailedMailWindow : public QDialog {
    Q_OBJECT
public:
    explicit FailedMailWindow(QWidget* parent = nullptr);

    void showFailed(const std::vector<mail::Recipient>& failed);
    const std::vector<mail::Recipient>& failed() const { return failed_; }
    void setProgress(const QString& text);
    void setResendEnabled(bool enabled);
    // "删除此项": the marked row, from the list and from what 再次发送 sends.
    void deleteMarkedRow();

signals:
    void resendRequested(const std::vector<mail::Recipient>& recipients);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void markRow(int row);

    QTreeWidget* list_;
    QLabel* progress_;
    QPushButton* resend_;
    QMenu* menu_;
    std::vector<mail::Recipient> failed_;
};
