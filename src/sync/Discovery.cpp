// SPDX-License-Identifier: GPL-3.0-or-later
#include "sync/Discovery.h"

#include "sync/DavXml.h"

namespace davsync {

namespace {

// Finds the address books and calendars of an account and opens one of each. discover() looks for
// the user's principal at the given URL, then at the well-known addresses, asks it for its home
// collections and lists each home. Collections met on the way go through add(), which sorts them
// by kind and drops repeats. Each href is resolved against the URL that answered, which may differ
// from the one asked. openCollections() runs this search only when an address is missing, and
// takes the first match.
const QByteArray xmlType = "application/xml; charset=utf-8";

// `answeredFrom` is set for any HTTP answer, even an error status, and left alone when the
// transport fails. multistatusOf() then turns the answer or the failure into the result.
Remote<davxml::Multistatus> propfind(DavHttp& http, const QUrl& url, const QByteArray& body,
                                     const QByteArray& depth, QUrl* answeredFrom = nullptr) {
    const Remote<DavResponse> answer =
        http.send({"PROPFIND", url, body, xmlType, depth, {}, false});
    if (answer.ok() && answeredFrom)
        *answeredFrom = answer.value->url;
    return multistatusOf(answer);
}

// The base must be the URL that answered: "work/" against /dav/u/ gives /dav/u/work/, but against
// the address before a redirect it would lead elsewhere.
QUrl resolved(const QUrl& base, const QString& href) {
    return base.resolved(QUrl::fromEncoded(href.toUtf8()));
}

// For comparing only: "/dav/book/" and "/dav/book" become equal, while "/" stays as it is. Host
// and query play no part.
QString plainPath(const QUrl& url) {
    QString path = url.path();
    while (path.size() > 1 && path.endsWith(QLatin1Char('/')))
        path.chop(1);
    return path;
}

// The first entry for a path stays, and the order matters: openCollections() takes the first of
// each list.
void add(Discovered& found, const CollectionInfo& info) {
    QList<CollectionInfo>& list = info.calendar ? found.calendars : found.addressBooks;
    for (const CollectionInfo& known : list)
        if (plainPath(known.url) == plainPath(info.url))
            return;
    list << info;
}

// A failure that ends discovery: no connection, no trust, no login.
bool fatal(const RemoteError& e) {
    // Other kinds, such as NotFound, only mean that this address did not help, and discover() goes
    // on to the next one.
    return e.kind == RemoteError::Kind::Network || e.kind == RemoteError::Kind::Tls ||
           e.kind == RemoteError::Kind::Unauthorized || e.kind == RemoteError::Kind::Cancelled ||
           e.kind == RemoteError::Kind::TimedOut;
}

} // namespace

Remote<Discovered> discover(DavHttp& http, const QUrl& start) {
    Discovered found;
    QUrl principal;

    QUrl from = start;
    // Depth 0 asks about the URL itself, which may already be an address book or calendar, or may
    // name the principal.
    const Remote<davxml::Multistatus> first =
        propfind(http, start, davxml::propfindCollection(), "0", &from);
    if (!first.ok() && fatal(first.error))
        return {std::nullopt, first.error};
    if (first.ok()) {
        for (const davxml::Response& r : first.value->responses) {
            if (std::optional<CollectionInfo> info = collectionOf(r, from))
                add(found, *info);
            if (principal.isEmpty() && !r.currentUserPrincipal.isEmpty())
                principal = resolved(from, r.currentUserPrincipal);
        }
    }

    // RFC 6764: the well-known addresses lead to the account's context path.
    for (const char* known : {"/.well-known/carddav", "/.well-known/caldav"}) {
        if (!principal.isEmpty())
            break;
        // Starts from a copy so that scheme, host and port stay; only path and query are replaced.
        QUrl wellKnown = start;
        wellKnown.setPath(QLatin1String(known));
        wellKnown.setQuery(QString());
        const Remote<davxml::Multistatus> answer =
            propfind(http, wellKnown, davxml::propfindPrincipal(), "0", &from);
        if (!answer.ok() && fatal(answer.error))
            return {std::nullopt, answer.error};
        if (!answer.ok())
            continue;
        for (const davxml::Response& r : answer.value->responses)
            if (principal.isEmpty() && !r.currentUserPrincipal.isEmpty())
                principal = resolved(from, r.currentUserPrincipal);
    }

    // The homes: those the principal names, else the principal itself, else the URL given.
    QList<QUrl> homes;
    if (!principal.isEmpty()) {
        const Remote<davxml::Multistatus> answer =
            propfind(http, principal, davxml::propfindHomeSets(), "0", &from);
        if (!answer.ok() && fatal(answer.error))
            return {std::nullopt, answer.error};
        if (answer.ok())
            for (const davxml::Response& r : answer.value->responses)
                for (const QString& href : r.addressBookHomeSet + r.calendarHomeSet)
                    homes << resolved(from, href);
        // Also reached when the home-set request failed without being fatal.
        if (homes.isEmpty())
            homes << principal;
    } else {
        homes << start;
    }

    // Both kinds often share one home; comparing plain paths saves listing it twice.
    QList<QString> seen;
    for (const QUrl& home : homes) {
        if (seen.contains(plainPath(home)))
            continue;
        seen << plainPath(home);
        // Depth 1 gives the home and its direct members, so a home that is itself a collection is
        // found too.
        const Remote<davxml::Multistatus> answer =
            propfind(http, home, davxml::propfindCollection(), "1", &from);
        if (!answer.ok()) {
            if (fatal(answer.error))
                return {std::nullopt, answer.error};
            // One unreadable home does not spoil the others.
            continue;
        }
        for (const davxml::Response& r : answer.value->responses)
            if (std::optional<CollectionInfo> info = collectionOf(r, from))
                add(found, *info);
    }
    // Success even with both lists empty; openCollections() decides what is missing.
    return {std::move(found), {}};
}

Remote<DavAccountCollections> openCollections(std::shared_ptr<DavHttp> http,
                                              const QUrl& addressBook, const QUrl& calendar) {
    DavAccountCollections opened;
    Discovered found;
    // One missing address is enough to search, but the result is used only for the missing one.
    if (addressBook.isEmpty() || calendar.isEmpty()) {
        Remote<Discovered> discovered = discover(*http, http->baseUrl());
        if (!discovered.ok())
            return {std::nullopt, discovered.error};
        found = std::move(*discovered.value);
    }
    if (!addressBook.isEmpty()) {
        // If a given address fails to open, the error is returned; no discovered collection takes
        // its place.
        Remote<std::unique_ptr<DavCollection>> book = DavCollection::open(http, addressBook);
        if (!book.ok())
            return {std::nullopt, book.error};
        opened.addressBook = std::move(*book.value);
    } else if (!found.addressBooks.isEmpty()) {
        opened.addressBook = std::make_unique<DavCollection>(http, found.addressBooks.first());
    } else {
        return {std::nullopt, RemoteError{RemoteError::Kind::NotFound, 0,
                                          QStringLiteral("在服务器上没有找到通讯录（CardDAV）")}};
    }
    if (!calendar.isEmpty()) {
        Remote<std::unique_ptr<DavCollection>> events = DavCollection::open(http, calendar);
        if (!events.ok())
            return {std::nullopt, events.error};
        opened.calendar = std::move(*events.value);
    } else if (!found.calendars.isEmpty()) {
        // Unlike the address book, a calendar is optional: when none is found, the field stays
        // unset and the call still succeeds.
        opened.calendar = std::make_unique<DavCollection>(http, found.calendars.first());
    }
    return {std::move(opened), {}};
}

} // namespace davsync
