#include "mail/SmtpSession.h"

#include <curl/curl.h>

#include <QFile>
#include <QFileInfo>
#include <cstring>
#include <mutex>

struct SmtpSession::Curl {
    CURL* handle = nullptr;
    char error[CURL_ERROR_SIZE] = {};
    QByteArray url;
    QByteArray login;
    QByteArray password;
    ~Curl() {
        if (handle)
            curl_easy_cleanup(handle);
    }
};

namespace {

struct Upload {
    const QByteArray* data;
    qsizetype offset = 0;
};

size_t readUpload(char* buffer, size_t size, size_t count, void* user) {
    auto* upload = static_cast<Upload*>(user);
    const qsizetype left = upload->data->size() - upload->offset;
    const auto n =
        static_cast<qsizetype>(std::min<size_t>(size * count, static_cast<size_t>(left)));
    std::memcpy(buffer, upload->data->constData() + upload->offset, static_cast<size_t>(n));
    upload->offset += n;
    return static_cast<size_t>(n);
}

size_t discard(char*, size_t size, size_t count, void*) {
    return size * count;
}

void initialiseCurl() {
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

QString failure(CURLcode code, const char* detail) {
    const QString text = QString::fromUtf8(detail);
    return text.isEmpty() ? QString::fromUtf8(curl_easy_strerror(code)) : text;
}

} // namespace

SmtpSession::SmtpSession(Options options) : options_(std::move(options)) {
    initialiseCurl();
}

SmtpSession::~SmtpSession() = default;

bool SmtpSession::connect(const QString& host, int port, const QString& login,
                          const QString& password) {
    disconnect();
    curl_ = std::make_unique<Curl>();
    curl_->handle = curl_easy_init();
    if (!curl_->handle) {
        lastError_ = QStringLiteral("libcurl could not start");
        return false;
    }
    CURL* h = curl_->handle;
    // Port 465 speaks TLS from the first byte; elsewhere STARTTLS is used whenever offered.
    curl_->url = (port == 465 ? QStringLiteral("smtps://%1:%2") : QStringLiteral("smtp://%1:%2"))
                     .arg(host)
                     .arg(port)
                     .toUtf8();
    curl_->login = login.toUtf8();
    curl_->password = password.toUtf8();
    curl_easy_setopt(h, CURLOPT_URL, curl_->url.constData());
    curl_easy_setopt(h, CURLOPT_USE_SSL, static_cast<long>(CURLUSESSL_TRY));
    curl_easy_setopt(h, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(h, CURLOPT_SSL_VERIFYHOST, 2L);
    if (!options_.caFile.isEmpty())
        curl_easy_setopt(h, CURLOPT_CAINFO, QFile::encodeName(options_.caFile).constData());
    curl_easy_setopt(h, CURLOPT_USERNAME, curl_->login.constData());
    curl_easy_setopt(h, CURLOPT_PASSWORD, curl_->password.constData());
    curl_easy_setopt(h, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(options_.connectTimeoutMs));
    curl_easy_setopt(h, CURLOPT_LOW_SPEED_LIMIT, 1L);
    curl_easy_setopt(h, CURLOPT_LOW_SPEED_TIME, static_cast<long>(options_.stallSeconds));
    curl_easy_setopt(h, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(h, CURLOPT_ERRORBUFFER, curl_->error);
    curl_easy_setopt(h, CURLOPT_WRITEFUNCTION, discard);
    // Connecting is a NOOP after the greeting, TLS and the login: the connection stays open
    // for the mails that follow.
    curl_easy_setopt(h, CURLOPT_CUSTOMREQUEST, "NOOP");
    curl_->error[0] = 0;
    const CURLcode code = curl_easy_perform(h);
    curl_easy_setopt(h, CURLOPT_CUSTOMREQUEST, nullptr);
    if (code != CURLE_OK) {
        lastError_ = failure(code, curl_->error);
        disconnect();
        return false;
    }
    return true;
}

bool SmtpSession::addAttachment(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    attachments_.append({QFileInfo(path).fileName(), file.readAll()});
    return file.error() == QFileDevice::NoError;
}

void SmtpSession::clearAttachments() {
    attachments_.clear();
}

QString SmtpSession::sendMail(const QString& subject, const QString& body,
                              const mail::Recipient& to, const mail::Recipient& from) {
    if (!curl_)
        return QStringLiteral("not connected");
    mail::Message message{from, to, subject, body, attachments_, QDateTime::currentDateTimeUtc()};
    const QByteArray data = mail::formatMessage(message);
    CURL* h = curl_->handle;
    const QByteArray sender = "<" + from.address.toUtf8() + ">";
    const QByteArray recipient = "<" + to.address.toUtf8() + ">";
    curl_slist* recipients = curl_slist_append(nullptr, recipient.constData());
    Upload upload{&data};
    curl_easy_setopt(h, CURLOPT_MAIL_FROM, sender.constData());
    curl_easy_setopt(h, CURLOPT_MAIL_RCPT, recipients);
    curl_easy_setopt(h, CURLOPT_UPLOAD, 1L);
    curl_easy_setopt(h, CURLOPT_READFUNCTION, readUpload);
    curl_easy_setopt(h, CURLOPT_READDATA, &upload);
    curl_easy_setopt(h, CURLOPT_INFILESIZE_LARGE, static_cast<curl_off_t>(data.size()));
    curl_->error[0] = 0;
    const CURLcode code = curl_easy_perform(h);
    curl_easy_setopt(h, CURLOPT_MAIL_RCPT, nullptr);
    curl_easy_setopt(h, CURLOPT_UPLOAD, 0L);
    curl_slist_free_all(recipients);
    return code == CURLE_OK ? QString() : failure(code, curl_->error);
}

void SmtpSession::disconnect() {
    curl_.reset();
}
