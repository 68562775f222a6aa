// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

// One address book or calendar on a CardDAV/CalDAV server, as the sync sees it: resources
// named by href, each with an ETag. The sync logic talks only to this, so that it can be tested
// against an in-memory collection as well as against a real server.
namespace davsync {

// Why a request failed, for the user and for deciding whether to go on.
struct RemoteError {
    enum class Kind {
        Network,            // no answer, timeout, refused connection
        Tls,                // certificate not trusted or not valid for the host
        Unauthorized,       // 401/403
        NotFound,           // 404/410 of the collection itself
        PreconditionFailed, // 412: the resource changed since its ETag (or exists on a create)
        TokenInvalid,       // the sync-token is no longer valid: list everything again
        Server,             // any other status or an answer that cannot be read
        Cancelled,
        TimedOut, // the run's time limit passed; the message says how long it was
    };
    Kind kind = Kind::Server;
    int httpStatus = 0;
    QString message; // in Chinese, for the user
};

template <typename T> struct Remote {
    std::optional<T> value;
    RemoteError error;
    bool ok() const { return value.has_value(); }
};

// The largest text of one resource the client reads from an answer (a vCard with a portrait):
// a larger one is left out of the answer, and the rest is read.
inline constexpr qsizetype largestItemText = 4 * 1024 * 1024;

struct RemoteItem {
    QString href;          // absolute path on the server, as the server names it
    QString etag;          // as given, quotes included
    QByteArray body;       // empty when only listed
    bool tooLarge = false; // fetched, but its body was over largestItemText and is left out
};

struct RemoteListing {
    // Changed or new resources (href + etag, no body), and hrefs removed since the token. With
    // an empty token, or where the server has no sync-collection, every resource is listed and
    // `complete` is true: whatever is not listed is gone.
    QList<RemoteItem> changed;
    QStringList removed;
    bool complete = false;
    QString syncToken; // empty where the server offers none
};

class RemoteCollection {
public:
    virtual ~RemoteCollection() = default;

    virtual QString url() const = 0;
    // The vCard version to write: "4.0" where the collection takes it, else "3.0". Empty for a
    // calendar.
    virtual QString cardVersion() const = 0;

    virtual Remote<RemoteListing> changesSince(const QString& syncToken) = 0;
    // The bodies of these resources (addressbook-multiget / calendar-multiget); a resource gone
    // meanwhile is simply missing from the answer, one too large comes without its body.
    virtual Remote<QList<RemoteItem>> fetch(const QStringList& hrefs) = 0;
    // Creates (empty `ifMatch`: If-None-Match: *) or replaces (If-Match) one resource; gives its
    // new ETag, or an empty string where the server did not return one.
    virtual Remote<QString> put(const QString& href, const QByteArray& body,
                                const QString& contentType, const QString& ifMatch) = 0;
    // Deletes one resource (If-Match when `ifMatch` is not empty). A resource already gone
    // counts as deleted.
    virtual Remote<bool> remove(const QString& href, const QString& ifMatch) = 0;
};

} // namespace davsync
