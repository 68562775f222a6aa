// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "sync/RemoteCollection.h"

#include <QByteArray>
#include <QString>
#include <QUrl>
#include <atomic>
#include <chrono>
#include <memory>
#include <optional>

namespace davsync {

// Where the server is and who logs in. The password stays in memory and is never written out.
struct DavAccount {
    QUrl url;
    QString user;
    QString password;
    QString caFile; // trusted besides the system's certificates; empty for none
};

struct DavRequest {
    QByteArray method; // GET, PUT, DELETE, PROPFIND, REPORT, MKCOL …
    QUrl url;          // absolute
    QByteArray body;
    QByteArray contentType;
    QByteArray depth;   // "0", "1", or empty for no Depth header
    QByteArray ifMatch; // an ETag, quotes included
    bool ifNoneMatchAny = false;
};

struct DavResponse {
    int status = 0;
    QByteArray body;
    QByteArray etag; // the ETag header, empty when none
    QByteArray contentType;
    QUrl url; // where the answer came from, after redirects
};

// HTTP for the CardDAV/CalDAV client over libcurl: Basic login, certificates always checked,
// redirects followed only on the same host and never from https to http, a size limit on
// answers, and a cancel flag that may be set from another thread. Plain http is used only to
// this machine (a password never crosses the network unencrypted). One request at a time.
class DavHttp {
public:
    struct Limits {
        long connectTimeoutMs = 15000;
        long stallSeconds = 120; // abort when less than a byte a second comes for this long
        qint64 answerBytes = 64 * 1024 * 1024;
        int redirects = 5;
    };

    explicit DavHttp(DavAccount account);
    DavHttp(DavAccount account, Limits limits);
    ~DavHttp();
    DavHttp(const DavHttp&) = delete;
    DavHttp& operator=(const DavHttp&) = delete;

    const QUrl& baseUrl() const { return account_.url; }

    // A transport failure (network, TLS, cancel, an answer too large, a redirect elsewhere) is
    // an error; any HTTP status is an answer.
    Remote<DavResponse> send(const DavRequest& request);

    // A time limit for all requests from now on (a whole sync run): a request under way when it
    // passes is cut off, and every later one fails at once, with the kind TimedOut. The time
    // while the clock is held (the user answering a question) does not count.
    void setTimeLimit(std::chrono::milliseconds limit);
    void holdClock();
    void resumeClock();
    // "10分钟", "90秒": how a time limit is named in the messages.
    static QString limitText(std::chrono::milliseconds limit);

    void cancel() { cancelled_->store(true); }
    std::shared_ptr<std::atomic_bool> cancelFlag() const { return cancelled_; }

    // The error for an HTTP status that is not a success.
    static RemoteError statusError(int status);

private:
    struct Curl;
    Remote<DavResponse> once(const DavRequest& request, const QUrl& url);

    using Clock = std::chrono::steady_clock;
    // The time left before the limit; nothing when there is no limit.
    std::optional<std::chrono::milliseconds> timeLeft() const;
    RemoteError timedOut() const;

    DavAccount account_;
    Limits limits_;
    std::optional<std::chrono::milliseconds> timeLimit_;
    Clock::time_point deadline_;
    std::optional<Clock::time_point> heldSince_;
    std::unique_ptr<Curl> curl_;
    std::shared_ptr<std::atomic_bool> cancelled_ = std::make_shared<std::atomic_bool>(false);
};

// Whether a plain-http address stays on this machine.
bool isLoopback(const QUrl& url);

} // namespace davsync
