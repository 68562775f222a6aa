// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "store/SettingsStore.h"

#include <QString>
#include <optional>

// The outgoing account as the dialog "发件箱配置" writes it to section mail of SET.INI.
namespace mail {

struct TypedAccount {
    QString senderName;
    QString address;
    QString port;
    QString server;
    QString caFile;
};
// Name and server without spaces; the address also lower-cased and half-width; the port
// half-width, "25" when left empty; the CA file's path without surrounding spaces. The password is
// never part of it: it goes to the keyring.
MailAccount normalisedAccount(const TypedAccount& typed);

// The outgoing server of a large free-mail provider, by the mailbox's domain as typed (the
// text after its first "@", compared exactly); nothing for other domains.
std::optional<QString> suggestedServer(const QString& mailbox);
// The providers' table: (domain, SMTP host) pairs in order.
QList<std::pair<QString, QString>> smtpHostTable();

} // namespace mail
