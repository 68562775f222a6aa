// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "mail/Recipients.h"
#include "mail/SmtpSession.h"

#include <QDate>
#include <QString>
#include <QStringList>
#include <functional>
#include <vector>

// One sending pass: a mail to every recipient in list order through one account, with a pause
// and a fresh connection before every tenth mail. It runs on a worker thread; what it has to
// say goes out through the callbacks.
namespace mail {

struct Account {
    QString name;    // shown to the recipients
    QString address; // the sender's mailbox; its part before "@" is the login name
    QString password;
    QString server;
    int port = 25;
    QString caFile; // trusted besides the system's certificates; empty: the pass settings' own
    QString login() const { return address.left(address.indexOf(u'@')); }
};
// The port as the settings hold it: its number, 25 when empty.
int portOf(const QString& text);

inline const QString placeholder = QStringLiteral("<自动替换为收件人>");
// The body for one recipient: every placeholder replaced by the name.
QString personalised(const QString& body, const QString& name);

struct PassSettings {
    int pauseMs = 5000;         // before every tenth mail
    int allFailedWaitMs = 1000; // before the all-failed message
    SmtpSession::Options smtp;
};

struct PassEvents {
    std::function<void(const QString& text)> progress;
    std::function<void(const QString& text, const QString& caption)> message;
    std::function<void(int ms)> sleep; // the pauses; blocking the worker only
    // When it answers true the pass ends before its next mail (the program is closing).
    std::function<bool()> stopRequested;
    // Optional: what became of each recipient, in list order: an empty reason when the mail was
    // accepted, else why it was not sent (the server's answer, the failed connection, the stop).
    std::function<void(const Recipient& to, const QString& reason)> outcome;
};

struct PassInput {
    Account account;
    QString subject;
    QString body;
    std::vector<Recipient> recipients;
    QStringList attachments; // full paths, in list order
    bool resend = false;     // the progress goes to the failed-mail window
};

inline const QString stoppedReason = QStringLiteral("未发送：发送已停止");

// Sends; returns the recipients whose mail was not sent, in the order they failed.
std::vector<Recipient> runPass(const PassInput& input, const PassSettings& settings,
                               const PassEvents& events);

// The letter template put into the body: a greeting to the placeholder (or six spaces), room
// for the text, the closing 致礼, the sender's name and address and today's date.
QStringList letterTemplate(const QString& senderName, const QString& senderAddress,
                           const QDate& today, bool withPlaceholder);

// What the end of a pass says, with F failed of n.
enum class PassEnd { AllSent, AllFailed, SomeFailed };
PassEnd endOf(std::size_t failed, std::size_t total);

// The size shown beside an attachment: "972字节", "1KB", "3MB"; empty for 0 or unreadable.
QString attachmentSizeText(qint64 bytes);
// The icon group of a file by its extension as written (0 pictures … 11 anything else).
int attachmentIcon(const QString& fileName);

} // namespace mail
