// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QHash>
#include <QString>
#include <optional>

// The SMTP password, kept in the desktop's keyring and never in a file of ours. Where no keyring
// service answers it is kept for the running session only, and the caller can say so.
class PasswordVault {
public:
    // Under `service` (one entry per mailbox address).
    explicit PasswordVault(QString service = QStringLiteral("Quelmora SMTP"));

    std::optional<QString> read(const QString& mailbox);
    // False when the keyring did not take it (it is then kept for this session only).
    bool write(const QString& mailbox, const QString& password);
    // Whether the last read or write reached the keyring.
    bool keyringAnswered() const { return keyringAnswered_; }
    QString lastError() const { return lastError_; }

private:
    QString service_;
    QHash<QString, QString> session_;
    bool keyringAnswered_ = true;
    QString lastError_;
};
