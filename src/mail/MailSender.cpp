#include "mail/MailSender.h"

MailSender::MailSender(mail::PassSettings settings, QObject* parent)
    : QObject(parent), settings_(std::move(settings)) {
    qRegisterMetaType<std::vector<mail::Recipient>>("std::vector<mail::Recipient>");
}

MailSender::~MailSender() {
    wait();
}

bool MailSender::start(mail::PassInput input) {
    if (running_)
        return false;
    running_ = true;
    const bool resend = input.resend;
    const mail::PassSettings settings = settings_;
    thread_ = QThread::create([this, input = std::move(input), settings, resend] {
        mail::PassEvents events{
            [this, resend](const QString& text) { emit progress(text, resend); },
            [this](const QString& text, const QString& caption) { emit message(text, caption); },
            [](int ms) {
                QThread::msleep(static_cast<unsigned long>(ms));
            }};
        const std::vector<mail::Recipient> failed = mail::runPass(input, settings, events);
        const auto total = static_cast<int>(input.recipients.size());
        // The all-failed message waits a moment after the last progress text.
        if (mail::endOf(failed.size(), input.recipients.size()) == mail::PassEnd::AllFailed)
            QThread::msleep(static_cast<unsigned long>(settings.allFailedWaitMs));
        emit finished(failed, total, resend);
    });
    connect(thread_, &QThread::finished, this, [this] { running_ = false; });
    connect(thread_, &QThread::finished, thread_, &QObject::deleteLater);
    thread_->start();
    return true;
}

void MailSender::wait() {
    if (thread_)
        thread_->wait();
}
