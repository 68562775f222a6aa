// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "mail/MailPass.h"

#include <QObject>
#include <QPointer>
#include <QThread>
#include <atomic>
#include <vector>

// Runs sending passes on a worker thread, one at a time; what a pass says arrives as signals in
// the thread that owns the sender.
class MailSender : public QObject {
    Q_OBJECT
public:
    explicit MailSender(mail::PassSettings settings = {}, QObject* parent = nullptr);
    ~MailSender() override;

    bool isRunning() const { return running_; }
    // False (and nothing starts) while a pass runs.
    bool start(mail::PassInput input);
    // Blocks until the running pass has ended (for tests).
    void wait();
    // Ends the running pass before its next mail (at once in a pause) and waits for it; no
    // pass starts after (the program is closing).
    void stop();
    // Ends the running pass after its current mail without waiting; `finished` then names
    // everyone not sent.
    void finishEarly() { finishing_ = true; }

signals:
    void progress(const QString& text, bool resend);
    void message(const QString& text, const QString& caption);
    // The pass has ended: the recipients whose mail was not sent, of `total`.
    void finished(const std::vector<mail::Recipient>& failed, int total, bool resend);

private:
    mail::PassSettings settings_;
    QPointer<QThread> thread_;
    bool running_ = false;
    std::vector<mail::Recipient> failed_; // written by the worker, read once it has ended
    std::atomic<bool> stopping_ = false;
    std::atomic<bool> finishing_ = false;
};
