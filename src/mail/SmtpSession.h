// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "mail/MailMessage.h"

#include <QString>
#include <memory>

// One connection to the outgoing server, kept open for the mails sent through it: TLS on port
// 465, STARTTLS required elsewhere, certificates and host names always verified, AUTH with the
// login name and password.
class SmtpSession {
public:
    struct Options {
        int connectTimeoutMs = 5000;
        int stallSeconds = 60; // a transfer that moves nothing this long fails
        QString caFile;        // trusted in addition to the system's certificates
    };

    explicit SmtpSession(Options options);
    SmtpSession() : SmtpSession(Options{}) {}
    ~SmtpSession();
    SmtpSession(const SmtpSession&) = delete;
    SmtpSession& operator=(const SmtpSession&) = delete;

    // Connects and logs in; false when either fails, lastError then saying why in Chinese
    // (refused login, untrusted certificate, no TLS offered, server not reachable).
    bool connect(const QString& host, int port, const QString& login, const QString& password);
    // Attached to every mail sent on this connection; false when the file cannot be read.
    bool addAttachment(const QString& path);
    void clearAttachments();
    // The server's refusal or the failure as text; empty when the mail was accepted. An address
    // that is not plain is refused before anything is sent.
    QString sendMail(const QString& subject, const QString& body, const mail::Recipient& to,
                     const mail::Recipient& from);
    void disconnect();
    QString lastError() const { return lastError_; }

private:
    struct Curl;
    Options options_;
    std::unique_ptr<Curl> curl_;
    QList<mail::Attachment> attachments_;
    QString lastError_;
};
