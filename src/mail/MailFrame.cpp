// SPDX-License-Identifier: GPL-3.0-or-later
#include "mail/MailFrame.h"

#include "mail/AttachmentList.h"
#include "mail/FailedMailWindow.h"
#include "mail/MailConfigDialog.h"
#include "mail/MailSender.h"
#include "mail/RecipientList.h"
#include "platform/Clock.h"
#include "platform/Dialogs.h"
#include "platform/Shell.h"
#include "store/SettingsStore.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QEvent>
#include <QFile>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// Runs the page on which one mail is written and sent to a list of recipients. send() checks the
// page and builds the input of a pass, startPass() adds the attachments and hands it to sender_,
// and the sender's signals lead through showProgress() to passEnded(), which reports the result or
// opens the window of failed mails. A resend from that window takes the same path with a copy of
// lastPass_. The captions of the two add/delete buttons follow the clicks in their lists, and
// ticked_ is kept in step with the rows that ticked boxes added. During an exit, exitAfterPass_
// changes how passEnded() finishes.
const QString addAddressText = QStringLiteral("添加邮箱");
const QString deleteAddressText = QStringLiteral("删除邮箱");
const QString addAttachmentText = QStringLiteral("添加附件");
const QString removeAttachmentText = QStringLiteral("删除附件");
const QString sendCaption = QStringLiteral("提示：");

QPushButton* button(const QString& text, const char16_t* name, QWidget* parent) {
    auto* b = new QPushButton(text, parent);
    b->setObjectName(QString::fromUtf16(name));
    return b;
}

} // namespace

// The order matters: wire() connects the sender and the controls, whose pointers have no value
// until the initialiser list and buildControls() have set them.
MailFrame::MailFrame(RecordStore& store, SettingsStore& settings, mail::PassSettings passSettings,
                     QWidget* parent)
    : QFrame(parent), store_(store), settings_(settings),
      sender_(new MailSender(std::move(passSettings), this)) {
    setObjectName(QStringLiteral("邮件群发外形框"));
    setFrameShape(QFrame::StyledPanel);
    buildControls();
    wire();
}

// The stop comes in the destructor's body, while the members and child widgets still exist;
// sender_ itself is deleted later, as a child of this frame.
MailFrame::~MailFrame() {
    // A pass still running ends before its next mail; the program does not wait out the list.
    sender_->stop();
}

void MailFrame::buildControls() {
    recipients_ = new RecipientList(this);
    typedAddress_ = new QLineEdit(this);
    typedAddress_->setObjectName(QStringLiteral("指定邮箱编辑框"));
    typedAddress_->setPlaceholderText(QStringLiteral("姓名<邮箱> 或 邮箱"));
    typedAddress_->installEventFilter(this);
    addressButton_ = button(addAddressText, u"邮箱增删按钮", this);

    subject_ = new QLineEdit(this);
    subject_->setObjectName(QStringLiteral("邮件主题超级编辑框"));
    body_ = new QPlainTextEdit(this);
    body_->setObjectName(QStringLiteral("邮件正文超级编辑框"));
    body_->setToolTip(
        QStringLiteral("双击：填入信件格式（收件人姓名自动替换）；右击：插入信件格式"));
    // A QPlainTextEdit gets its mouse events through its viewport, so a filter on the edit itself
    // would miss the double-click.
    body_->viewport()->installEventFilter(this);
    // Keeps the edit's standard menu from opening, as a right-click inserts the template instead.
    body_->setContextMenuPolicy(Qt::PreventContextMenu);

    attachments_ = new AttachmentList(this);
    attachments_->setMaximumHeight(96);
    attachmentButton_ = button(addAttachmentText, u"附件增删按钮", this);
    configButton_ = button(QStringLiteral("配置"), u"发件配置按钮", this);
    sendButton_ = button(QStringLiteral("发送"), u"发送邮件按钮", this);
    resetButton_ = button(QStringLiteral(">"), u"群发邮件开关按钮", this);
    resetButton_->setToolTip(QStringLiteral("清空收件人、附件、主题和正文"));
    resetButton_->setFixedWidth(28);
    progress_ = new QLabel(this);
    progress_->setObjectName(QStringLiteral("邮件发送过程标签"));

    deleteMenu_ = new QMenu(QStringLiteral("删除收件人"), this);
    deleteMenu_->setObjectName(QStringLiteral("删除收件人"));
    deleteThis_ =
        deleteMenu_->addAction(QStringLiteral("删除此项"), this, &MailFrame::deleteThisItem);
    deleteEvery_ = deleteMenu_->addAction(QStringLiteral("删除全部"), this, &MailFrame::deleteAll);

    failedWindow_ = new FailedMailWindow(this);

    auto* left = new QVBoxLayout;
    left->addWidget(new QLabel(QStringLiteral("收件人："), this));
    left->addWidget(recipients_, 1);
    auto* typed = new QHBoxLayout;
    typed->addWidget(typedAddress_, 1);
    typed->addWidget(addressButton_);
    left->addLayout(typed);

    auto* right = new QVBoxLayout;
    auto* subjectRow = new QHBoxLayout;
    subjectRow->addWidget(new QLabel(QStringLiteral("主题："), this));
    subjectRow->addWidget(subject_, 1);
    right->addLayout(subjectRow);
    right->addWidget(body_, 1);
    right->addWidget(new QLabel(QStringLiteral("附件："), this));
    right->addWidget(attachments_);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(progress_, 1);
    buttons->addWidget(attachmentButton_);
    buttons->addWidget(configButton_);
    buttons->addWidget(sendButton_);
    buttons->addWidget(resetButton_);
    right->addLayout(buttons);

    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(6, 6, 6, 6);
    // Extra width goes to the subject and body; the recipients keep to their own width, at least
    // the 300 set below.
    row->addLayout(left, 0);
    row->addLayout(right, 1);
    recipients_->setMinimumWidth(300);
}

void MailFrame::wire() {
    connect(addressButton_, &QPushButton::clicked, this, &MailFrame::addOrDeleteAddress);
    connect(typedAddress_, &QLineEdit::returnPressed, this, &MailFrame::addOrDeleteAddress);
    // A click on a row turns the button to deleting, a click beside the rows turns it back to
    // adding.
    connect(recipients_, &RecipientList::rowClicked, this, [this](bool hit) {
        addressButton_->setText(hit ? deleteAddressText : addAddressText);
    });
    connect(recipients_, &RecipientList::menuRequested, this,
            [this](const QPoint& pointer, bool hit) {
                addressButton_->setText(hit ? deleteAddressText : addAddressText);
                openDeleteMenu(recipients_, pointer, hit);
            });
    connect(attachmentButton_, &QPushButton::clicked, this, &MailFrame::addOrRemoveAttachment);
    connect(attachments_, &AttachmentList::rowClicked, this, [this](bool hit) {
        attachmentButton_->setText(hit ? removeAttachmentText : addAttachmentText);
    });
    connect(attachments_, &AttachmentList::menuRequested, this,
            [this](const QPoint& pointer, bool hit) {
                attachmentButton_->setText(hit ? removeAttachmentText : addAttachmentText);
                openDeleteMenu(attachments_, pointer, hit);
            });
    connect(sendButton_, &QPushButton::clicked, this, &MailFrame::send);
    connect(configButton_, &QPushButton::clicked, this, &MailFrame::openConfiguration);
    connect(resetButton_, &QPushButton::clicked, this, &MailFrame::reset);

    connect(sender_, &MailSender::progress, this, &MailFrame::showProgress);
    connect(sender_, &MailSender::message, this,
            [this](const QString& text, const QString& caption) {
                passMessages_.append({text, caption});
            });
    connect(sender_, &MailSender::finished, this, &MailFrame::passEnded);
    connect(failedWindow_, &FailedMailWindow::resendRequested, this,
            [this](const std::vector<mail::Recipient>& recipients) {
                // lastPass_ is empty until the first send, and only one pass runs at a time.
                if (!lastPass_ || isSending())
                    return;
                if (recipients.empty()) {
                    dialogs().showMessage(
                        QStringLiteral("列表中已没有收件人，没有可再次发送的邮件。"),
                        infoCaption());
                    return;
                }
                // A copy, so that lastPass_ serves further resends. Subject, body and account are
                // those of the last send, not what the page shows now; the attachments are taken
                // from the list again in startPass().
                mail::PassInput again = *lastPass_;
                again.recipients = recipients;
                again.resend = true;
                startPass(std::move(again));
            });
    // Runs however the window closes, also through the accept() in passEnded(). In an exit this is
    // the last step, unless a pass is still running; then passEnded() carries the exit on.
    connect(failedWindow_, &QDialog::finished, this, [this] {
        resending_ = false;
        if (exitAfterPass_ && !isSending())
            emit exitReady();
    });
}

void MailFrame::prepareShown() {
    const QFont font(QStringLiteral("宋体"), 11);
    subject_->setFont(font);
    body_->setFont(font);
}

void MailFrame::addAddressesOf(int position, bool group, bool both) {
    recipients_->append(group ? mail::harvestGroup(store_, position, both)
                              : mail::harvestPerson(store_, position, both));
}

// The rows are appended together with the box's position. That link lets removeTicked() take
// exactly those rows away again and syncTicks() notice when none of them is left.
void MailFrame::tick(int position, bool group, bool ticked) {
    if (!ticked) {
        ticked_.remove(position);
        recipients_->removeTicked(position);
        return;
    }
    // A box reported as ticked twice must not add its rows a second time.
    if (ticked_.contains(position))
        return;
    const std::vector<mail::Recipient> found = group ? mail::harvestGroup(store_, position, false)
                                                     : mail::harvestPerson(store_, position, false);
    if (found.empty()) {
        // A box that adds nothing stays empty, and the user learns why.
        emit untickRequested(position);
        dialogs().showMessage(group ? QStringLiteral("此分组下的人员都没有个人主邮箱。")
                                    : QStringLiteral("此人没有个人主邮箱。"),
                              infoCaption());
        return;
    }
    ticked_.insert(position);
    recipients_->append(found, position);
}

void MailFrame::forgetTicks() {
    // Both sides forget together. A position left in ticked_ would make a later tick at that
    // position return early and add nothing.
    ticked_.clear();
    recipients_->forgetTicks();
}

void MailFrame::syncTicks() {
    const QSet<int> present = recipients_->ticks();
    // The loop runs over a copy because ticked_ shrinks inside it. With 3 and 7 ticked and only
    // rows of 7 left, 3 is removed and its box unticked. The removal comes before the signal, so
    // code reacting to it finds the set already up to date.
    for (const int position : QSet<int>(ticked_))
        if (!present.contains(position)) {
            ticked_.remove(position);
            emit untickRequested(position);
        }
}

void MailFrame::addOrDeleteAddress() {
    // The caption is the button's mode. Enter in the address box comes here too, but focusing that
    // box has set the caption back to adding.
    if (addressButton_->text() == deleteAddressText) {
        recipients_->deleteMarkedRow();
        addressButton_->setText(addAddressText);
        syncTicks();
        return;
    }
    if (typedAddress_->text().isEmpty())
        return;
    const std::optional<mail::Recipient> typed = mail::parseTypedAddress(typedAddress_->text());
    // A wrong address stays in the box to be corrected; the box is cleared only after the row was
    // added.
    if (!typed) {
        dialogs().showMessage(QStringLiteral("电子邮箱书写格式有误。"), infoCaption());
        return;
    }
    recipients_->append({*typed});
    typedAddress_->clear();
}

void MailFrame::addOrRemoveAttachment() {
    if (isSending())
        return; // the pass reads the list at every connection
    // Here the list's selection decides, not the button's caption.
    if (attachments_->hasSelectedRow()) {
        attachments_->removeSelected();
        attachmentButton_->setText(addAttachmentText);
        return;
    }
    const QString path =
        dialogs().openFileName(QStringLiteral("添加附件"), shell().documentsFolder(), QString());
    if (!path.isEmpty())
        attachments_->addFile(path);
}

void MailFrame::reset() {
    if (isSending())
        return;
    recipients_->clear();
    // Comes after the rows are gone, so that the boxes which added them lose their ticks.
    syncTicks();
    attachments_->removeAll();
    subject_->clear();
    body_->clear();
    typedAddress_->clear();
    addressButton_->setText(addAddressText);
    attachmentButton_->setText(addAttachmentText);
}

// The checks run in order and only the first refusal is shown. Subject and body are tested as
// typed, so one of spaces alone counts as filled in.
void MailFrame::send() {
    const QString subject = subject_->text();
    const QString body = body_->toPlainText();
    QString refusal;
    if (subject.isEmpty() && !body.isEmpty())
        refusal = QStringLiteral("请填写邮件主题。");
    else if (body.isEmpty() && !subject.isEmpty())
        refusal = QStringLiteral("请填写邮件内容。");
    else if (subject.isEmpty() && body.isEmpty())
        refusal = QStringLiteral("请填写邮件主题和内容。");
    else if (recipients_->topLevelItemCount() == 0)
        refusal = QStringLiteral("请添加收件人电子邮箱。");
    else if (const int invalid = recipients_->invalidCount(); invalid > 0)
        refusal = QStringLiteral("有%1个收件人的电子邮箱书写格式有误（列表中标为“%2”），"
                                 "请删除后再发送。")
                      .arg(invalid)
                      .arg(RecipientList::invalidMark);
    if (!refusal.isEmpty()) {
        dialogs().showMessage(refusal, sendCaption);
        return;
    }
    if (isSending())
        return;
    mail::PassInput input;
    // The account is read afresh for each send, so a change made in the configuration counts from
    // the next one.
    input.account = account();
    // Never a login with an empty password (without a keyring it lasts one run only).
    if (input.account.password.isEmpty()) {
        dialogs().showMessage(QStringLiteral("尚未填写发信邮箱的登录密码（没有系统密钥环时，"
                                             "密码只在本次运行中保留），请点击“配置”重新填写。"),
                              sendCaption);
        return;
    }
    input.subject = subject;
    input.body = body;
    // The pass works on this snapshot: rows added or deleted while it runs do not change who gets
    // the mail.
    input.recipients = recipients_->recipients();
    // Copied before the move below empties input. The attachments are not in it yet; startPass()
    // fills them in for each pass.
    lastPass_ = input;
    startPass(std::move(input));
}

void MailFrame::openConfiguration() {
    // The dialog works on this frame's own vault_, the one account() reads, so a password that
    // lasts only for this run is still found at the next send.
    MailConfigDialog dialog(settings_, vault_, window());
    dialog.exec();
}

void MailFrame::putLetterTemplate(bool withPlaceholder) {
    const MailAccount account = settings_.mailAccount();
    const QString text =
        mail::letterTemplate(account.senderName, account.address, Clock::today(), withPlaceholder)
            .join(QStringLiteral("\n"));
    // Replacing the whole text also drops the edit's undo history; inserting goes to the cursor
    // and replaces a selection.
    if (withPlaceholder)
        body_->setPlainText(text);
    else
        body_->insertPlainText(text);
}

void MailFrame::deleteThisItem() {
    // openDeleteMenu() has set menuList_; before the first menu it is null and nothing happens.
    // The check for a running pass is repeated here because the method can be called without the
    // menu and its disabled entries.
    if (menuList_ == recipients_) {
        recipients_->deleteMarkedRow();
        addressButton_->setText(addAddressText);
        syncTicks();
    } else if (menuList_ == attachments_ && !isSending()) {
        attachments_->removeSelected();
        attachmentButton_->setText(addAttachmentText);
    }
}

void MailFrame::deleteAll() {
    if (menuList_ == recipients_) {
        // Rows first, then the caption, then the ticks: syncTicks() compares against what is left
        // in the list.
        recipients_->clear();
        addressButton_->setText(addAddressText);
        syncTicks();
    } else if (menuList_ == attachments_ && !isSending()) {
        attachments_->removeAll();
        attachmentButton_->setText(addAttachmentText);
    }
}

bool MailFrame::isSending() const {
    return sender_->isRunning();
}

bool MailFrame::eventFilter(QObject* watched, QEvent* event) {
    // Going to type an address leaves the delete mode and takes the mark off the row, so the next
    // click on the button or Enter adds instead of deleting.
    if (watched == typedAddress_ && event->type() == QEvent::FocusIn) {
        addressButton_->setText(addAddressText);
        recipients_->markRow(-1);
    } else if (watched == body_->viewport()) {
        // Returning true ends the event here; otherwise the edit would also select the word under
        // the pointer.
        if (event->type() == QEvent::MouseButtonDblClick) {
            putLetterTemplate(true);
            return true;
        }
        if (event->type() == QEvent::ContextMenu) {
            putLetterTemplate(false);
            return true;
        }
    }
    return QFrame::eventFilter(watched, event);
}

void MailFrame::openDeleteMenu(QWidget* list, const QPoint& pointer, bool rowSelected) {
    // The list with the keyboard focus is the one acted on; a right-click has just given it.
    QWidget* focused = QApplication::focusWidget();
    // When the focus is in neither list, the one that asked for the menu is used. The choice is
    // kept in a member because popup() returns at once and the entries are triggered later.
    menuList_ = focused == recipients_ || focused == attachments_ ? focused : list;
    const bool attachmentsLocked = menuList_ == attachments_ && isSending();
    deleteThis_->setEnabled(rowSelected && !attachmentsLocked);
    deleteEvery_->setEnabled(!attachmentsLocked);
    deleteMenu_->popup(pointer);
}

void MailFrame::startPass(mail::PassInput input) {
    // Every attachment is read once before the pass: one deleted or locked since it was added
    // is named, and the user chooses to go without it or to stop.
    QStringList readable;
    // Both lists keep the order of the attachment list. Opening is test enough, and each QFile
    // closes its file when it leaves the loop body.
    QStringList unreadable;
    for (const QString& path : attachments_->paths()) {
        QFile file(path);
        (file.open(QIODevice::ReadOnly) ? readable : unreadable) << path;
    }
    if (!unreadable.isEmpty() &&
        !dialogs().askQuestion(QStringLiteral("以下附件无法读取：\n%1\n是否不带这些附件继续发送？")
                                   .arg(unreadable.join(u'\n')),
                               sendCaption, Dialogs::Buttons::YesNo))
        return;
    // Files left out here stay in the attachment list and are tried again at the next pass.
    input.attachments = readable;
    // The controls are locked only after a successful start, since passEnded() is what unlocks
    // them.
    if (!sender_->start(std::move(input)))
        return;
    setSending(true);
}

// The recipient list and the configuration stay usable, because a pass has its own copies of the
// recipients and the account.
void MailFrame::setSending(bool sending) {
    // One pass at a time, and its attachments stay as they are until it ends.
    sendButton_->setEnabled(!sending);
    failedWindow_->setResendEnabled(!sending);
    attachmentButton_->setEnabled(!sending);
    attachments_->setEnabled(!sending);
    resetButton_->setEnabled(!sending);
}

void MailFrame::showProgress(const QString& text, bool resend) {
    // A resend reports in the failed-mail window, a first send on the page, so each result clears
    // the label it wrote to.
    if (resend)
        failedWindow_->setProgress(text);
    else
        progress_->setText(text);
}

void MailFrame::passEnded(const std::vector<mail::Recipient>& failed, int total, bool resend) {
    // The controls are released before the messages and windows below.
    setSending(false);
    if (exitAfterPass_) {
        // Stopped for the exit: everyone not sent is named, and the program ends after.
        passMessages_.clear();
        // With nobody left over there is no window whose closing could report the exit, so it is
        // reported here.
        if (failed.empty()) {
            emit exitReady();
            return;
        }
        // setSending(false) has just enabled resending again; during an exit no new pass may start
        // from the window.
        failedWindow_->setResendEnabled(false);
        showProgress(QString(), resend);
        showFailedWindow(failed);
        return;
    }
    // The list is emptied before the first box opens. Events may be handled while a box is open,
    // and messages of a new pass must not mix with these.
    const auto said = std::exchange(passMessages_, {});
    for (const auto& [text, caption] : said)
        dialogs().showMessage(text, caption);
    switch (mail::endOf(failed.size(), static_cast<std::size_t>(total))) {
    case mail::PassEnd::AllSent:
        // accept() closes the window and so resets resending_ through the finished handler, before
        // the closing message appears.
        if (resend)
            failedWindow_->accept();
        else
            progress_->clear();
        dialogs().showMessage(QStringLiteral("邮件已全部发送完毕"), QStringLiteral("发送完毕"));
        break;
    case mail::PassEnd::AllFailed:
        dialogs().showMessage(QStringLiteral("所有邮件均未发送成功，请通过其他方式联系收件人。"),
                              QStringLiteral("发送失败"));
        showProgress(QString(), resend);
        // A resend's failures go back to the failed-mail window, even if it was closed meanwhile.
        if (resend)
            showFailedWindow(failed);
        break;
    case mail::PassEnd::SomeFailed:
        // An empty text clears the progress line before the failures are listed.
        showProgress(QString(), resend);
        showFailedWindow(failed);
        break;
    }
}

bool MailFrame::mayExit() {
    if (!isSending())
        return true;
    // Once the exit is agreed, further attempts to close are turned down without asking again.
    if (!exitAfterPass_ &&
        dialogs().askQuestion(QStringLiteral("正在发送邮件，是否停止发送并退出？"), sendCaption,
                              Dialogs::Buttons::YesNo)) {
        exitAfterPass_ = true;
        sender_->finishEarly();
    }
    // False even after a yes: the pass still has to end, and the program closes on exitReady.
    return false;
}

void MailFrame::stopForExit() {
    // Unlike finishEarly() in mayExit(), which lets the pass report through passEnded(), this
    // waits for the end.
    sender_->stop();
}

// The list is filled before the window appears, and a window already open is refilled in place.
// open() does not block, so resending_ stays true until the finished handler resets it.
void MailFrame::showFailedWindow(const std::vector<mail::Recipient>& failed) {
    failedWindow_->showFailed(failed);
    if (!failedWindow_->isVisible()) {
        resending_ = true;
        failedWindow_->open();
    }
}

mail::Account MailFrame::account() {
    const MailAccount stored = settings_.mailAccount();
    mail::Account account;
    account.name = stored.senderName;
    account.address = stored.address;
    // The stored address is the key under which the configuration dialog wrote the password. A
    // missing one becomes empty text, which send() refuses.
    account.password = vault_.read(stored.address).value_or(QString());
    account.server = stored.server;
    account.port = mail::portOf(stored.port);
    account.caFile = stored.caFile;
    return account;
}
