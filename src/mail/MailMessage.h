// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "mail/Recipients.h"

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>

// One mail as it goes over the wire (RFC 5322 with MIME): the Chinese subject and names
// encoded, a UTF-8 body, the attachments with their file names.
namespace mail {

struct Attachment {
    QString fileName;
    QByteArray content;
};

struct Message {
    Recipient from;
    Recipient to;
    QString subject;
    QString body;
    QList<Attachment> attachments;
    QDateTime date;
};

// The message's bytes with CRLF line ends, ready for SMTP DATA.
QByteArray formatMessage(const Message& message);

} // namespace mail
