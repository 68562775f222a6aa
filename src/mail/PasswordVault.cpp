// SPDX-License-Identifier: GPL-3.0-or-later
#include "mail/PasswordVault.h"

#include <qt6keychain/keychain.h>

#include <QEventLoop>

namespace {

// Runs a keyring job to its end; the keyring answers over D-Bus, so the caller waits here.
void runToEnd(QKeychain::Job& job) {
    // The job lives on the caller's stack and is read after it ends, so it must not delete itself.
    job.setAutoDelete(false);
    QEventLoop loop;
    // Connected before the start, so that the end cannot be missed.
    QObject::connect(&job, &QKeychain::Job::finished, &loop, &QEventLoop::quit);
    job.start();
    // Other events of this thread are still handled during the wait.
    loop.exec();
}

} // namespace

PasswordVault::PasswordVault(QString service) : service_(std::move(service)) {}

std::optional<QString> PasswordVault::read(const QString& mailbox) {
    QKeychain::ReadPasswordJob job(service_);
    job.setKey(mailbox);
    runToEnd(job);
    // A missing entry is still an answer from the keyring, though lastError_ keeps its text.
    keyringAnswered_ = job.error() == QKeychain::NoError || job.error() == QKeychain::EntryNotFound;
    lastError_ = job.error() == QKeychain::NoError ? QString() : job.errorString();
    if (job.error() == QKeychain::NoError)
        return job.textData();
    // Consulted only when the keyring gave no password.
    if (session_.contains(mailbox))
        return session_.value(mailbox);
    return std::nullopt;
}

bool PasswordVault::write(const QString& mailbox, const QString& password) {
    QKeychain::WritePasswordJob job(service_);
    job.setKey(mailbox);
    job.setTextData(password);
    runToEnd(job);
    keyringAnswered_ = job.error() == QKeychain::NoError;
    lastError_ = keyringAnswered_ ? QString() : job.errorString();
    // Once the keyring holds the password, an older session copy must not linger and turn up in a
    // later read.
    if (keyringAnswered_)
        session_.remove(mailbox);
    else
        session_.insert(mailbox, password);
    return keyringAnswered_;
}
