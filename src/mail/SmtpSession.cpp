// SPDX-License-Identifier: GPL-3.0-or-later
#include "mail/SmtpSession.h"

#include "mail/AddressCheck.h"
#include "platform/TrustedCertificates.h"

#include <curl/curl.h>

#include <QFile>
#include <QFileInfo>
#include <cstring>
#include <mutex>
#include <optional>

// Sends mail through one libcurl handle that connect creates and sendMail reuses, so a single
// login serves a run of mails. connect sets encryption, certificates, credentials and time limits,
// then proves them with one command. sendMail puts sender, recipient and upload source on the same
// handle and takes the recipient list and upload mode off again afterwards. The handle is kept
// together with the error buffer and certificate bytes it points at, so they live and die as one.
// Attachments and the last error belong to the session and outlast a connection.
struct SmtpSession::Curl {
    CURL* handle = nullptr;
    char error[CURL_ERROR_SIZE] = {};
    QByteArray url;
    QByteArray login;
    QByteArray password;
    QByteArray trusted; // the system's certificates followed by the user's file
    ~Curl() {
        // The handle is null when curl_easy_init failed. This body runs before the members are
        // destroyed, so the error buffer and certificate bytes still exist while libcurl closes
        // the connection.
        if (handle)
            curl_easy_cleanup(handle);
    }
};

namespace {

// A reading position in the formatted message. It does not own the bytes: they must stay alive
// until the transfer has ended.
struct Upload {
    const QByteArray* data;
    qsizetype offset = 0;
};

// libcurl calls this until it returns 0, which marks the end of the mail. With 20000 bytes and a
// buffer of 16384 the calls return 16384, 3616 and 0.
size_t readUpload(char* buffer, size_t size, size_t count, void* user) {
    auto* upload = static_cast<Upload*>(user);
    const qsizetype left = upload->data->size() - upload->offset;
    // The offset grows by at most what is left, so `left` cannot turn negative and its conversion
    // to size_t keeps its value.
    const auto n =
        static_cast<qsizetype>(std::min<size_t>(size * count, static_cast<size_t>(left)));
    std::memcpy(buffer, upload->data->constData() + upload->offset, static_cast<size_t>(n));
    upload->offset += n;
    return static_cast<size_t>(n);
}

// Swallows the server's replies, which libcurl would otherwise write to standard output. The full
// count must be returned: a smaller one makes libcurl abort the transfer.
size_t discard(char*, size_t size, size_t count, void*) {
    return size * count;
}

// Global set-up has to come before the first handle and must run once per process, however many
// sessions are created and on whichever threads.
void initialiseCurl() {
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

// libcurl does not fill the error buffer for every failure; when it is empty, the general text for
// the code is used, so the result is not blank.
QString failure(CURLcode code, const char* detail) {
    const QString text = QString::fromUtf8(detail);
    return text.isEmpty() ? QString::fromUtf8(curl_easy_strerror(code)) : text;
}

// Why a connection failed, in the user's words; libcurl's own text follows in brackets.
QString connectionFailure(CURLcode code, const char* detail) {
    // For a refused login with the detail "Login denied" the result is 登录被拒绝：邮箱或密码错误（Login
    // denied）.
    QString reason;
    switch (code) {
    case CURLE_LOGIN_DENIED:
        reason = QStringLiteral("登录被拒绝：邮箱或密码错误");
        break;
    case CURLE_PEER_FAILED_VERIFICATION:
    case CURLE_SSL_CACERT_BADFILE:
    case CURLE_SSL_ISSUER_ERROR:
        reason = QStringLiteral("服务器的证书不受信任");
        break;
    case CURLE_USE_SSL_FAILED:
        reason = QStringLiteral("服务器不提供加密连接（TLS），为保护密码未登录");
        break;
    case CURLE_COULDNT_RESOLVE_HOST:
    case CURLE_COULDNT_CONNECT:
    case CURLE_OPERATION_TIMEDOUT:
        reason = QStringLiteral("无法连接到服务器");
        break;
    case CURLE_SSL_CONNECT_ERROR:
        reason = QStringLiteral("无法与服务器建立加密连接");
        break;
    default:
        // Codes without a wording of their own give libcurl's text alone, without brackets.
        return failure(code, detail);
    }
    return reason + QStringLiteral("（") + failure(code, detail) + QStringLiteral("）");
}

// The system's bundle as libcurl names it, with the user's file after it when one is given.
std::optional<QByteArray> certificatesFor(CURL* h, const QString& caFile, QString& error) {
    // The pointer received here belongs to libcurl and must not be freed. When libcurl names no
    // bundle, an empty name is passed on.
    char* system = nullptr;
    const QString bundle = curl_easy_getinfo(h, CURLINFO_CAINFO, &system) == CURLE_OK && system
                               ? QFile::decodeName(system)
                               : QString();
    std::optional<QByteArray> all = trustedCertificates(bundle, caFile);
    if (!all)
        error = QStringLiteral("无法读取CA证书文件 %1").arg(caFile);
    return all;
}

} // namespace

SmtpSession::SmtpSession(Options options) : options_(std::move(options)) {
    initialiseCurl();
}

// Defined here because unique_ptr needs the complete Curl type to delete it, and the header only
// declares that type.
SmtpSession::~SmtpSession() = default;

bool SmtpSession::connect(const QString& host, int port, const QString& login,
                          const QString& password) {
    // A second connect starts from a fresh handle, so no option of an earlier server carries over.
    disconnect();
    curl_ = std::make_unique<Curl>();
    curl_->handle = curl_easy_init();
    if (!curl_->handle) {
        lastError_ = QStringLiteral("libcurl could not start");
        return false;
    }
    CURL* h = curl_->handle;
    // Port 465 speaks TLS from the first byte; elsewhere STARTTLS is required: the password never
    // goes out over a connection that is not encrypted.
    curl_->url = (port == 465 ? QStringLiteral("smtps://%1:%2") : QStringLiteral("smtp://%1:%2"))
                     .arg(host)
                     .arg(port)
                     .toUtf8();
    curl_->login = login.toUtf8();
    curl_->password = password.toUtf8();
    curl_easy_setopt(h, CURLOPT_URL, curl_->url.constData());
    // With this level libcurl gives up with CURLE_USE_SSL_FAILED when the server offers no
    // STARTTLS; connectionFailure has a wording for that code.
    curl_easy_setopt(h, CURLOPT_USE_SSL, static_cast<long>(CURLUSESSL_ALL));
    curl_easy_setopt(h, CURLOPT_SSL_VERIFYPEER, 1L);
    // The value 2 makes libcurl compare the certificate's name with the host as well.
    curl_easy_setopt(h, CURLOPT_SSL_VERIFYHOST, 2L);
    // On failure certificatesFor has already filled lastError_, which disconnect leaves alone.
    const std::optional<QByteArray> trusted = certificatesFor(h, options_.caFile, lastError_);
    if (!trusted) {
        disconnect();
        return false;
    }
    // An empty result sets no blob, so libcurl's default certificates stay in force. NOCOPY means
    // libcurl keeps a pointer to the bytes: they are held in curl_, not in the local variable,
    // because a later mail may have to open the connection again.
    if (!trusted->isEmpty()) {
        curl_->trusted = *trusted;
        curl_blob blob{curl_->trusted.data(), static_cast<size_t>(curl_->trusted.size()),
                       CURL_BLOB_NOCOPY};
        curl_easy_setopt(h, CURLOPT_CAINFO_BLOB, &blob);
    }
    curl_easy_setopt(h, CURLOPT_USERNAME, curl_->login.constData());
    curl_easy_setopt(h, CURLOPT_PASSWORD, curl_->password.constData());
    curl_easy_setopt(h, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(options_.connectTimeoutMs));
    // Together with the next option: less than one byte a second for stallSeconds ends the
    // transfer. There is no limit on the total time, so a large attachment may take long as long
    // as it moves.
    curl_easy_setopt(h, CURLOPT_LOW_SPEED_LIMIT, 1L);
    curl_easy_setopt(h, CURLOPT_LOW_SPEED_TIME, static_cast<long>(options_.stallSeconds));
    // Keeps libcurl from using signals for its timeouts, which matters in a program with several
    // threads.
    curl_easy_setopt(h, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(h, CURLOPT_ERRORBUFFER, curl_->error);
    curl_easy_setopt(h, CURLOPT_WRITEFUNCTION, discard);
    // Connecting is a NOOP after the greeting, TLS and the login: the connection stays open
    // for the mails that follow.
    curl_easy_setopt(h, CURLOPT_CUSTOMREQUEST, "NOOP");
    // Cleared first, so text left by an earlier transfer is not reported for this one.
    curl_->error[0] = 0;
    const CURLcode code = curl_easy_perform(h);
    // Back to libcurl's default, so the command does not stay on the handle that sendMail uses
    // next.
    curl_easy_setopt(h, CURLOPT_CUSTOMREQUEST, nullptr);
    if (code != CURLE_OK) {
        // The text must be taken before disconnect, which destroys the error buffer.
        lastError_ = connectionFailure(code, curl_->error);
        disconnect();
        return false;
    }
    return true;
}

// The file is read into memory here, so later changes to it do not reach the mails. The
// attachment's name is the file name without its directory.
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
    // The addresses go into SMTP commands as they are: anything but a plain address is refused
    // here too, whatever the list let through.
    if (!mail::isPlainAddress(to.address))
        return QStringLiteral("收件人电子邮箱书写格式有误");
    if (!mail::isPlainAddress(from.address))
        return QStringLiteral("发件人电子邮箱书写格式有误");
    // Built anew for each mail, so each carries its own sending time, in UTC.
    mail::Message message{from, to, subject, body, attachments_, QDateTime::currentDateTimeUtc()};
    const QByteArray data = mail::formatMessage(message);
    CURL* h = curl_->handle;
    const QByteArray sender = "<" + from.address.toUtf8() + ">";
    const QByteArray recipient = "<" + to.address.toUtf8() + ">";
    curl_slist* recipients = curl_slist_append(nullptr, recipient.constData());
    // The handle stores only the address of this object, so it and `data` must live until
    // curl_easy_perform returns.
    Upload upload{&data};
    curl_easy_setopt(h, CURLOPT_MAIL_FROM, sender.constData());
    curl_easy_setopt(h, CURLOPT_MAIL_RCPT, recipients);
    curl_easy_setopt(h, CURLOPT_UPLOAD, 1L);
    curl_easy_setopt(h, CURLOPT_READFUNCTION, readUpload);
    curl_easy_setopt(h, CURLOPT_READDATA, &upload);
    curl_easy_setopt(h, CURLOPT_INFILESIZE_LARGE, static_cast<curl_off_t>(data.size()));
    curl_->error[0] = 0;
    const CURLcode code = curl_easy_perform(h);
    // The option holds a bare pointer to the list; it is taken off before the list is freed, so
    // the handle is not left pointing at released memory.
    curl_easy_setopt(h, CURLOPT_MAIL_RCPT, nullptr);
    curl_easy_setopt(h, CURLOPT_UPLOAD, 0L);
    curl_slist_free_all(recipients);
    // A refused mail leaves curl_ in place, and the caller can go on with the next one.
    return code == CURLE_OK ? QString() : failure(code, curl_->error);
}

void SmtpSession::disconnect() {
    // Does nothing when there is no connection, as on the first connect.
    curl_.reset();
}
