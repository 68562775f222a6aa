// SPDX-License-Identifier: GPL-3.0-or-later
#include "mail/MailSender.h"

MailSender::MailSender(mail::PassSettings settings, QObject* parent)
    : QObject(parent), settings_(std::move(settings)) {
    qRegisterMetaType<std::vector<mail::Recipient>>("std::vector<mail::Recipient>");
}

MailSender::~MailSender() {
    stop();
}

bool MailSender::start(mail::PassInput input) {
    if (running_ || stopping_)
        return false;
    running_ = true;
    finishing_ = false;
    const bool resend = input.resend;
    const auto total = static_cast<int>(input.recipients.size());
    const mail::PassSettings settings = settings_;
    thread_ = QThread::create([this, input = std::move(input), settings, resend] {
        mail::PassEvents events{
            [this, resend](const QString& text) { emit progress(text, resend); },
            [this](const QString& text, const QString& caption) { emit message(text, caption); },
            [this](int ms) {
                // In short steps, so that closing the program does not wait out a pause.
                for (int slept = 0; slept < ms && !stopping_ && !finishing_; slept += 50)
                    QThread::msleep(static_cast<unsigned long>(qMin(50, ms - slept)));
            },
            [this] {
                return stopping_.load() || finishing_.load();
            }};
        failed_ = mail::runPass(input, settings, events);
        // The all-failed message waits a moment after the last progress text.
        if (!stopping_ &&
            mail::endOf(failed_.size(), input.recipients.size()) == mail::PassEnd::AllFailed)
            QThread::msleep(static_cast<unsigned long>(settings.allFailedWaitMs));
    });
    // The end is told once the worker is gone, so that a pass started from it is not refused.
    connect(thread_, &QThread::finished, this, [this, total, resend] {
        running_ = false;
        if (!stopping_)
            emit finished(failed_, total, resend);
    });
    connect(thread_, &QThread::finished, thread_, &QObject::deleteLater);
    thread_->start();
    return true;
}

void MailSender::stop() {
    stopping_ = true;
    wait();
    running_ = false; // the worker has ended; its end is not told
}

void MailSender::wait() {
    if (thread_)
        thread_->wait();
}
