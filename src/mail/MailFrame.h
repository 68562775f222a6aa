// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "mail/MailPass.h"
#include "mail/PasswordVault.h"

#include <QFrame>
#include <QSet>
#include <optional>

class AttachmentList;
class FailedMailWindow;
class MailSender;
class QLabel;
class QLineEdit;
class QMenu;
class QPlainTextEdit;
class QPushButton;
class RecipientList;
class RecordStore;
class SettingsStore;

// 邮件群发外形框: one mail with attachments, written once and sent to every recipient with the
// recipient's name in it, through the user's own account; what failed can be sent again.
class MailFrame : public QFrame {
    Q_OBJECT
public:
    MailFrame(RecordStore& store, SettingsStore& settings, mail::PassSettings passSettings = {},
              QWidget* parent = nullptr);
    ~MailFrame() override;

    // 电子邮件群发 was chosen: the subject and the body are written in 宋体 11.
    void prepareShown();
    // 树型框2's menu: the personal addresses of the person, or of every person of the group.
    void addAddressesOf(int position, bool group, bool both);
    // 树型框2's box: ticked, the person's 个人电邮1 (of every person under a group) is added as
    // the menu's 添加个人主邮箱 adds it; unticked, those rows go again. A box whose rows are all
    // deleted from the list is unticked (`untickRequested`).
    void tick(int position, bool group, bool ticked);
    // The tree's marks are gone (emptied or rebuilt): the rows stay as rows of their own.
    void forgetTicks();
    // 邮箱增删按钮: adds what is typed ("添加邮箱") or deletes the marked row ("删除邮箱").
    void addOrDeleteAddress();
    // 附件增删按钮: a file chosen by the user ("添加附件") or the selected one removed.
    void addOrRemoveAttachment();
    // ">": recipients, attachments, subject, body and the typed address cleared.
    void reset();
    // 发送: the checks, then a pass on the worker.
    void send();
    void openConfiguration();
    // The letter template as the whole body (double-click), or inserted with six spaces in place
    // of the name (right-click).
    void putLetterTemplate(bool withPlaceholder);
    // The menu "删除收件人", on the list that holds the keyboard focus.
    void deleteThisItem();
    void deleteAll();

    bool isSending() const;
    bool isResending() const { return resending_; }
    // Whether the program may close now. During a pass the user is asked; 是 ends the pass after
    // its current mail, shows everyone not sent, and `exitReady` follows once that window closes.
    bool mayExit();
    // The program is ending without a question (SIGTERM): the pass ends after its current mail
    // (at once in a pause) and this returns once it has.
    void stopForExit();
    RecipientList* recipientList() const { return recipients_; }
    AttachmentList* attachmentList() const { return attachments_; }
    FailedMailWindow* failedWindow() const { return failedWindow_; }
    MailSender* sender() const { return sender_; }
    QMenu* deleteMenu() const { return deleteMenu_; }
    PasswordVault& vault() { return vault_; }

signals:
    // The pass stopped for the program's exit has ended and its failed-mail window was closed.
    void exitReady();
    // The rows the box at `position` added are all deleted: its tick goes too.
    void untickRequested(int position);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildControls();
    void wire();
    void openDeleteMenu(QWidget* list, const QPoint& pointer, bool rowSelected);
    void startPass(mail::PassInput input);
    void setSending(bool sending);
    void showProgress(const QString& text, bool resend);
    void passEnded(const std::vector<mail::Recipient>& failed, int total, bool resend);
    // The failures of a pass in the failed-mail window, opened again when it was closed.
    void showFailedWindow(const std::vector<mail::Recipient>& failed);
    mail::Account account();
    // Boxes whose rows were all deleted are unticked.
    void syncTicks();

    RecordStore& store_;
    SettingsStore& settings_;
    PasswordVault vault_;
    MailSender* sender_;
    RecipientList* recipients_;
    QLineEdit* typedAddress_;
    QPushButton* addressButton_;
    QLineEdit* subject_;
    QPlainTextEdit* body_;
    AttachmentList* attachments_;
    QPushButton* attachmentButton_;
    QPushButton* sendButton_;
    QPushButton* configButton_;
    QPushButton* resetButton_;
    QLabel* progress_;
    QMenu* deleteMenu_;
    QAction* deleteThis_;
    QAction* deleteEvery_;
    QWidget* menuList_ = nullptr; // the list the open menu acts on
    FailedMailWindow* failedWindow_;
    std::optional<mail::PassInput> lastPass_; // what 再次发送 sends again, to other recipients
    bool resending_ = false;
    // What the running pass said, shown when it ends and before its end message: a message box
    // opened at once would have the end message stacked on top of it.
    QList<std::pair<QString, QString>> passMessages_;
    bool exitAfterPass_ = false;
    QSet<int> ticked_; // the boxes of 树型框2 ticked on this page, by position
};
