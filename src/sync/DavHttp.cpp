// SPDX-License-Identifier: GPL-3.0-or-later
#include "sync/DavHttp.h"

#include "platform/TrustedCertificates.h"

#include <curl/curl.h>

#include <QFile>
#include <QHostAddress>
#include <algorithm>
#include <mutex>

namespace davsync {

// The libcurl handle with the buffers it works on, built at the first request and kept for the
// later ones so that connections are reused. Buffers given to libcurl by pointer live here because
// they must last as long as the handle.
struct DavHttp::Curl {
    CURL* handle = nullptr;
    char error[CURL_ERROR_SIZE] = {};
    QByteArray user;
    QByteArray password;
    QByteArray trusted; // the system's certificates followed by the user's file
    // The handle goes first, while the buffers it points to still exist.
    ~Curl() {
        if (handle)
            curl_easy_cleanup(handle);
        password.fill('\0');
    }
};

namespace {

// libcurl needs its global setup before the first handle; call_once keeps it to one run even when
// several DavHttp objects are built on different threads.
void initialiseCurl() {
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

// What the three callbacks share during one transfer. It lives on the stack of once(), and libcurl
// calls them only inside curl_easy_perform.
struct Transfer {
    QByteArray body;
    QByteArray etag;
    QByteArray contentType;
    qint64 limit = 0;
    bool tooLarge = false;
    std::atomic_bool* cancelled = nullptr;
};

// libcurl takes a return value other than `n` as a failure and stops the transfer; `tooLarge` lets
// once() tell this stop from a real write error.
size_t receive(char* data, size_t size, size_t count, void* user) {
    auto* t = static_cast<Transfer*>(user);
    const size_t n = size * count;
    // Checked before appending, so the body never grows past the limit: with 900 bytes held and a
    // limit of 1000, a piece of 200 is refused whole. The bytes are counted after decompression.
    if (t->body.size() + static_cast<qint64>(n) > t->limit) {
        t->tooLarge = true;
        return 0;
    }
    t->body.append(data, static_cast<qsizetype>(n));
    return n;
}

// Called for one header line at a time; the data has no terminating zero, hence the explicit
// length.
size_t header(char* data, size_t size, size_t count, void* user) {
    auto* t = static_cast<Transfer*>(user);
    const size_t n = size * count;
    const QByteArray line = QByteArray(data, static_cast<qsizetype>(n)).trimmed();
    if (line.startsWith("HTTP/")) { // a new answer (after 100 Continue or a redirect)
        t->etag.clear();
        t->contentType.clear();
        return n;
    }
    // Skips the blank line that ends the headers, and lines without a name.
    const qsizetype colon = line.indexOf(':');
    if (colon <= 0)
        return n;
    // Header names are case-insensitive, so "ETag" and "etag" must both match.
    const QByteArray name = line.left(colon).trimmed().toLower();
    const QByteArray value = line.mid(colon + 1).trimmed();
    if (name == "etag")
        t->etag = value.left(1024);
    else if (name == "content-type")
        t->contentType = value.left(1024);
    return n;
}

// A nonzero result makes libcurl stop with CURLE_ABORTED_BY_CALLBACK, which transportError reports
// as Cancelled.
int progress(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
    const auto* t = static_cast<Transfer*>(user);
    return t->cancelled->load() ? 1 : 0;
}

RemoteError error(RemoteError::Kind kind, const QString& message) {
    return RemoteError{kind, 0, message};
}

// `detail` is libcurl's error buffer, which can be empty; the general text for the code then
// stands in.
RemoteError transportError(CURLcode code, const char* detail) {
    QString text = QString::fromUtf8(detail);
    if (text.isEmpty())
        text = QString::fromUtf8(curl_easy_strerror(code));
    const QString why = QStringLiteral("（") + text + QStringLiteral("）");
    switch (code) {
    case CURLE_PEER_FAILED_VERIFICATION:
    case CURLE_SSL_CACERT_BADFILE:
    case CURLE_SSL_ISSUER_ERROR:
    case CURLE_SSL_CERTPROBLEM:
    case CURLE_SSL_PINNEDPUBKEYNOTMATCH:
        return error(RemoteError::Kind::Tls, QStringLiteral("服务器的证书不受信任") + why);
    case CURLE_SSL_CONNECT_ERROR:
        return error(RemoteError::Kind::Tls, QStringLiteral("无法与服务器建立加密连接") + why);
    case CURLE_ABORTED_BY_CALLBACK:
        return error(RemoteError::Kind::Cancelled, QStringLiteral("同步已取消"));
    // Covers the connect timeout and the stall check. When the limit of the whole run has ended
    // the transfer, once() returns timedOut() before coming here.
    case CURLE_OPERATION_TIMEDOUT:
        return error(RemoteError::Kind::Network, QStringLiteral("服务器长时间没有回答") + why);
    case CURLE_COULDNT_RESOLVE_HOST:
    case CURLE_COULDNT_RESOLVE_PROXY:
    case CURLE_COULDNT_CONNECT:
        return error(RemoteError::Kind::Network, QStringLiteral("无法连接到服务器") + why);
    case CURLE_SEND_ERROR:
    case CURLE_RECV_ERROR:
    case CURLE_GOT_NOTHING:
    case CURLE_PARTIAL_FILE:
        return error(RemoteError::Kind::Network, QStringLiteral("与服务器的连接中断") + why);
    default:
        return error(RemoteError::Kind::Server, QStringLiteral("与服务器通信失败") + why);
    }
}

// A redirect is followed only where the login may go too: the same host and port, or the
// same host from http up to https.
bool mayFollow(const QUrl& from, const QUrl& to) {
    // A redirect without a usable Location arrives as an empty URL, which is invalid and refused
    // here.
    if (!to.isValid() || to.host().compare(from.host(), Qt::CaseInsensitive) != 0)
        return false;
    const QString a = from.scheme().toLower();
    const QString b = to.scheme().toLower();
    if (a == b)
        return from.port(a == QLatin1String("https") ? 443 : 80) ==
               to.port(b == QLatin1String("https") ? 443 : 80);
    return a == QLatin1String("http") && b == QLatin1String("https");
}

bool isRedirect(int status) {
    return status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
}

// Header values come from our own code, but a control character must never reach a header.
bool cleanHeader(const QByteArray& value) {
    // A line break in a value would start a new header. The cast matters where char is signed:
    // bytes of UTF-8 text above 0x7f would be negative and count as control characters.
    return std::none_of(value.begin(), value.end(), [](char c) {
        const auto u = static_cast<unsigned char>(c);
        return u < 0x20 || u == 0x7f;
    });
}

bool plainMethod(const QByteArray& method) {
    return !method.isEmpty() &&
           std::all_of(method.begin(), method.end(), [](char c) { return c >= 'A' && c <= 'Z'; });
}

} // namespace

bool isLoopback(const QUrl& url) {
    const QString host = url.host();
    if (host.compare(QLatin1String("localhost"), Qt::CaseInsensitive) == 0)
        return true;
    const QHostAddress address(host);
    return !address.isNull() && address.isLoopback();
}

DavHttp::DavHttp(DavAccount account) : DavHttp(std::move(account), Limits{}) {}

DavHttp::DavHttp(DavAccount account, Limits limits)
    : account_(std::move(account)), limits_(limits) {
    initialiseCurl();
}

DavHttp::~DavHttp() {
    account_.password.fill(QLatin1Char('\0'));
}

// The limit runs from this call over all requests that follow, not for each one anew. A hold still
// in force is dropped.
void DavHttp::setTimeLimit(std::chrono::milliseconds limit) {
    timeLimit_ = limit;
    deadline_ = Clock::now() + limit;
    heldSince_.reset();
}

// A second call during a hold changes nothing, so the first start counts. Without a limit there is
// no clock to stop.
void DavHttp::holdClock() {
    if (timeLimit_ && !heldSince_)
        heldSince_ = Clock::now();
}

void DavHttp::resumeClock() {
    if (!heldSince_)
        return;
    // The deadline moves by the time held: with a limit of 60 s, held from second 20 to second 50,
    // it moves to second 90 and 40 s are left, as before the hold.
    deadline_ += Clock::now() - *heldSince_;
    heldSince_.reset();
}

// No value means no limit; zero means the time is used up. Callers must keep the two apart.
std::optional<std::chrono::milliseconds> DavHttp::timeLeft() const {
    if (!timeLimit_)
        return std::nullopt;
    // During a hold the time left stays as it was when the hold began.
    const Clock::time_point now = heldSince_ ? *heldSince_ : Clock::now();
    return std::max(std::chrono::duration_cast<std::chrono::milliseconds>(deadline_ - now),
                    std::chrono::milliseconds(0));
}

// Rounds up to whole seconds, at least one, and uses the largest unit that divides evenly: 1500 ms
// gives 2 seconds, 90 s stays 90 seconds, 120 s becomes 2 minutes.
QString DavHttp::limitText(std::chrono::milliseconds limit) {
    const long long seconds = std::max<long long>(1, (limit.count() + 999) / 1000);
    if (seconds % 3600 == 0)
        return QStringLiteral("%1小时").arg(seconds / 3600);
    if (seconds % 60 == 0)
        return QStringLiteral("%1分钟").arg(seconds / 60);
    return QStringLiteral("%1秒").arg(seconds);
}

RemoteError DavHttp::timedOut() const {
    return error(RemoteError::Kind::TimedOut,
                 QStringLiteral("同步超时（%1）")
                     .arg(limitText(timeLimit_.value_or(std::chrono::milliseconds(0)))));
}

// The kind is what calling code can branch on; 412 has its own because it means a conflict with
// another change, not a broken request.
RemoteError DavHttp::statusError(int status) {
    RemoteError e;
    e.httpStatus = status;
    if (status == 401 || status == 403) {
        e.kind = RemoteError::Kind::Unauthorized;
        e.message = QStringLiteral("服务器拒绝登录：用户名或密码错误，或没有访问权限（HTTP %1）")
                        .arg(status);
    } else if (status == 404 || status == 410) {
        e.kind = RemoteError::Kind::NotFound;
        e.message = QStringLiteral("服务器上找不到该通讯录或日历（HTTP %1）").arg(status);
    } else if (status == 412) {
        e.kind = RemoteError::Kind::PreconditionFailed;
        e.message = QStringLiteral("服务器上的条目已被别处修改（HTTP 412）");
    } else {
        e.kind = RemoteError::Kind::Server;
        e.message = QStringLiteral("服务器返回错误（HTTP %1）").arg(status);
    }
    return e;
}

// Follows redirects itself, sending the same method, body and headers again at each hop, also
// after a 303. Each hop goes through once(), so the cancel, time and scheme checks are repeated.
Remote<DavResponse> DavHttp::send(const DavRequest& request) {
    if (!plainMethod(request.method) || !cleanHeader(request.contentType) ||
        !cleanHeader(request.depth) || !cleanHeader(request.ifMatch))
        return {std::nullopt, error(RemoteError::Kind::Server, QStringLiteral("请求无效"))};
    QUrl url = request.url;
    for (int hop = 0;; ++hop) {
        Remote<DavResponse> answer = once(request, url);
        if (!answer.ok() || !isRedirect(answer.value->status))
            return answer;
        // libcurl gives the target as an absolute URL although it does not follow it. The string
        // belongs to the handle, so it is copied before the next request.
        char* location = nullptr;
        curl_easy_getinfo(curl_->handle, CURLINFO_REDIRECT_URL, &location);
        QUrl next = location ? QUrl::fromEncoded(QByteArray(location)) : QUrl();
        // libcurl writes the login into the address it gives: it must not travel with the URL.
        next.setUserInfo(QString());
        // With a limit of 3, up to four requests are sent; a fourth redirect is an error.
        if (hop >= limits_.redirects)
            return {std::nullopt,
                    error(RemoteError::Kind::Server, QStringLiteral("服务器转址次数过多，未跟随"))};
        if (!mayFollow(url, next))
            return {std::nullopt,
                    error(RemoteError::Kind::Server,
                          QStringLiteral("服务器把请求转到了另一个地址，为保护密码未跟随：%1")
                              .arg(next.toDisplayString(QUrl::RemoveUserInfo)))};
        url = next;
    }
}

Remote<DavResponse> DavHttp::once(const DavRequest& request, const QUrl& url) {
    if (cancelled_->load())
        return {std::nullopt, error(RemoteError::Kind::Cancelled, QStringLiteral("同步已取消"))};
    // Read once and used for both timeouts below. Because zero returns here, they get at least 1
    // ms; libcurl would read a 0 in CURLOPT_TIMEOUT_MS as no limit.
    const std::optional<std::chrono::milliseconds> left = timeLeft();
    if (left && left->count() <= 0)
        return {std::nullopt, timedOut()};
    const QString scheme = url.scheme().toLower();
    if (scheme != QLatin1String("https") && !(scheme == QLatin1String("http") && isLoopback(url)))
        return {std::nullopt,
                error(RemoteError::Kind::Tls,
                      QStringLiteral("服务器地址须以 https:// 开头：密码不经未加密的连接发送"))};
    // Both failures below reset `curl_`, so the next request starts the setup over instead of
    // using a handle without its certificates.
    if (!curl_) {
        curl_ = std::make_unique<Curl>();
        curl_->handle = curl_easy_init();
        if (!curl_->handle) {
            curl_.reset();
            return {std::nullopt,
                    error(RemoteError::Kind::Network, QStringLiteral("无法启动网络连接"))};
        }
        curl_->user = account_.user.toUtf8();
        curl_->password = account_.password.toUtf8();
        // Asks libcurl for its default CA bundle, since the blob set below is used in place of
        // that file and has to contain it.
        char* system = nullptr;
        const QString bundle =
            curl_easy_getinfo(curl_->handle, CURLINFO_CAINFO, &system) == CURLE_OK && system
                ? QFile::decodeName(system)
                : QString();
        std::optional<QByteArray> trusted = trustedCertificates(bundle, account_.caFile);
        if (!trusted) {
            curl_.reset();
            return {std::nullopt,
                    error(RemoteError::Kind::Tls,
                          QStringLiteral("无法读取CA证书文件 %1").arg(account_.caFile))};
        }
        curl_->trusted = std::move(*trusted);
    }
    CURL* h = curl_->handle;
    // Reset keeps the open connection for the next request, and forgets every option.
    curl_easy_reset(h);
    const QByteArray target = url.toEncoded(QUrl::RemoveUserInfo | QUrl::RemoveFragment);
    curl_easy_setopt(h, CURLOPT_URL, target.constData());
    curl_easy_setopt(h, CURLOPT_PROTOCOLS_STR, "http,https");
    // Redirects are left to send(), so that mayFollow is asked before the login goes to another
    // address.
    curl_easy_setopt(h, CURLOPT_FOLLOWLOCATION, 0L);
    curl_easy_setopt(h, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(h, CURLOPT_SSL_VERIFYHOST, 2L);
    // The blob is not copied, so the bytes must stay unchanged while the handle uses them;
    // `curl_->trusted` does. If it is empty, libcurl keeps its own default.
    if (!curl_->trusted.isEmpty()) {
        curl_blob blob{curl_->trusted.data(), static_cast<size_t>(curl_->trusted.size()),
                       CURL_BLOB_NOCOPY};
        curl_easy_setopt(h, CURLOPT_CAINFO_BLOB, &blob);
    }
    if (!curl_->user.isEmpty()) {
        curl_easy_setopt(h, CURLOPT_HTTPAUTH, static_cast<long>(CURLAUTH_BASIC));
        curl_easy_setopt(h, CURLOPT_USERNAME, curl_->user.constData());
        curl_easy_setopt(h, CURLOPT_PASSWORD, curl_->password.constData());
    }
    // The connect timeout never exceeds what is left of the run: with 30 s allowed and 5 s left,
    // it is 5 s.
    curl_easy_setopt(
        h, CURLOPT_CONNECTTIMEOUT_MS,
        left ? std::min<long>(limits_.connectTimeoutMs, static_cast<long>(left->count()))
             : limits_.connectTimeoutMs);
    // A server that sends a byte now and then passes the stall check: the run's limit holds.
    if (left)
        curl_easy_setopt(h, CURLOPT_TIMEOUT_MS, static_cast<long>(left->count()));
    // Gives up when less than one byte a second arrives for `stallSeconds`; a long transfer that
    // keeps moving is not cut off by this.
    curl_easy_setopt(h, CURLOPT_LOW_SPEED_LIMIT, 1L);
    curl_easy_setopt(h, CURLOPT_LOW_SPEED_TIME, limits_.stallSeconds);
    // Keeps libcurl from using signals for its timeouts, which would affect the whole process and
    // its other threads.
    curl_easy_setopt(h, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(h, CURLOPT_ACCEPT_ENCODING, "");
    // libcurl may leave the buffer untouched on a failure, and transportError would then show the
    // text of an earlier request.
    curl_->error[0] = 0;
    curl_easy_setopt(h, CURLOPT_ERRORBUFFER, curl_->error);

    Transfer transfer;
    transfer.limit = limits_.answerBytes;
    transfer.cancelled = cancelled_.get();
    curl_easy_setopt(h, CURLOPT_WRITEFUNCTION, receive);
    curl_easy_setopt(h, CURLOPT_WRITEDATA, &transfer);
    curl_easy_setopt(h, CURLOPT_HEADERFUNCTION, header);
    curl_easy_setopt(h, CURLOPT_HEADERDATA, &transfer);
    curl_easy_setopt(h, CURLOPT_XFERINFOFUNCTION, progress);
    curl_easy_setopt(h, CURLOPT_XFERINFODATA, &transfer);
    // libcurl calls the progress function only with this set to 0; without it, cancelling would
    // not stop a running transfer.
    curl_easy_setopt(h, CURLOPT_NOPROGRESS, 0L);

    if (request.method == "GET") {
        curl_easy_setopt(h, CURLOPT_HTTPGET, 1L);
    } else {
        curl_easy_setopt(h, CURLOPT_CUSTOMREQUEST, request.method.constData());
        // A PUT sets the body even when empty, so that a length of 0 is sent. POSTFIELDS keeps
        // only the pointer; `request` outlives the transfer. The method name set above replaces
        // the POST this option implies.
        if (!request.body.isEmpty() || request.method == "PUT") {
            curl_easy_setopt(h, CURLOPT_POSTFIELDS, request.body.constData());
            curl_easy_setopt(h, CURLOPT_POSTFIELDSIZE_LARGE,
                             static_cast<curl_off_t>(request.body.size()));
        }
    }
    QList<QByteArray> lines;
    // libcurl's form type must not stand in for a missing one; no 100-continue round trip.
    lines << "Content-Type: " + request.contentType << QByteArray("Expect:");
    // A name with nothing after the colon tells libcurl to leave that header out, as with
    // "Expect:" above.
    if (request.contentType.isEmpty())
        lines.first() = "Content-Type:";
    if (!request.depth.isEmpty())
        lines << "Depth: " + request.depth;
    if (!request.ifMatch.isEmpty())
        lines << "If-Match: " + request.ifMatch;
    if (request.ifNoneMatchAny)
        lines << QByteArray("If-None-Match: *");
    // Each append copies its line, but the list itself must live until the transfer is over.
    curl_slist* headers = nullptr;
    for (const QByteArray& line : lines)
        headers = curl_slist_append(headers, line.constData());
    curl_easy_setopt(h, CURLOPT_HTTPHEADER, headers);

    const CURLcode code = curl_easy_perform(h);
    // Taken off the handle before it is freed, because the handle outlives this call and would
    // keep a dangling pointer.
    curl_easy_setopt(h, CURLOPT_HTTPHEADER, nullptr);
    curl_slist_free_all(headers);
    // Comes before the check of `code`: receive() has stopped the transfer, so `code` holds only a
    // general write error.
    if (transfer.tooLarge)
        return {std::nullopt,
                error(RemoteError::Kind::Server, QStringLiteral("服务器的回答过大（超过 %1 MB）")
                                                     .arg(limits_.answerBytes / (1024 * 1024)))};
    // One code stands for several timeouts; the time left tells them apart. With 40 ms left the
    // run's limit has ended it, with 20 s left it was the connect timeout or a stall.
    if (code == CURLE_OPERATION_TIMEDOUT && left) {
        const std::optional<std::chrono::milliseconds> after = timeLeft();
        if (after && after->count() <= 50) // libcurl's clock may end a moment before ours
            return {std::nullopt, timedOut()};
    }
    if (code != CURLE_OK)
        return {std::nullopt, transportError(code, curl_->error)};
    // An HTTP failure such as 404 also gets here and is returned as an answer; the caller judges
    // the status.
    long status = 0;
    curl_easy_getinfo(h, CURLINFO_RESPONSE_CODE, &status);
    DavResponse response;
    response.status = static_cast<int>(status);
    response.body = std::move(transfer.body);
    response.etag = transfer.etag;
    response.contentType = transfer.contentType;
    // The address that answered, which after a redirect is not the one in `request`.
    response.url = url;
    return {std::move(response), {}};
}

} // namespace davsync
