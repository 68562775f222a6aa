// SPDX-License-Identifier: GPL-3.0-or-later
#include "sync/DavCollection.h"

#include <QHash>
#include <QMap>
#include <QSet>

namespace davsync {

namespace {

// Paths compared as the server means them: percent-decoded, without a final slash.
QString plainPath(const QString& href) {
    QString path = QUrl::fromPercentEncoding(davxml::hrefPath(href).toUtf8());
    // The size check keeps the root path "/" from shrinking to an empty string.
    while (path.size() > 1 && path.endsWith(QLatin1Char('/')))
        path.chop(1);
    return path;
}

RemoteError serverError(const QString& message, int status = 0) {
    return RemoteError{RemoteError::Kind::Server, status, message};
}

// A weak ETag cannot be used with If-Match: better none, so the next listing gives the real one.
QString strongEtag(const QByteArray& etag) {
    // The quotes stay part of the tag, since If-Match needs them. A missing header also ends as an
    // empty string, so callers see "no usable tag" in one form.
    return etag.startsWith("W/") ? QString() : QString::fromUtf8(etag);
}

bool success(int status) {
    return status >= 200 && status <= 299;
}

// A truncated sync-collection answer is asked again with its new token. A server that still
// truncates after this many pages (100,000 cards at 100 a page) is not listing anything.
constexpr int maxSyncPages = 1000;

} // namespace

// Takes the answer of send() as it is, so a transport error passes through unchanged and callers
// have one error path to check.
Remote<davxml::Multistatus> multistatusOf(const Remote<DavResponse>& answer) {
    if (!answer.ok())
        return {std::nullopt, answer.error};
    // A success other than 207, such as a 200 with a web page, is a server error of its own kind;
    // a 404 goes to statusError and becomes NotFound.
    if (answer.value->status != 207)
        return {std::nullopt, success(answer.value->status)
                                  ? serverError(QStringLiteral("服务器的回答不是 WebDAV 多状态"),
                                                answer.value->status)
                                  : DavHttp::statusError(answer.value->status)};
    QString why;
    std::optional<davxml::Multistatus> parsed = davxml::parseMultistatus(answer.value->body, &why);
    if (!parsed)
        return {std::nullopt,
                serverError(QStringLiteral("服务器的回答无法读取（%1）").arg(why), 207)};
    return {std::move(parsed), {}};
}

// A response status of 0 is accepted like a success here and in the listings below; only an
// explicit failure rules the response out.
std::optional<CollectionInfo> collectionOf(const davxml::Response& response, const QUrl& base) {
    if (response.href.isEmpty() || (response.status != 0 && !success(response.status)))
        return std::nullopt;
    CollectionInfo info;
    info.url = base.resolved(QUrl::fromEncoded(response.href.toUtf8()));
    info.displayName = response.displayName;
    info.syncCollection = response.syncCollection;
    if (response.addressBook) {
        // 3.0 is also the answer when the server names no versions at all.
        info.cardVersion = response.addressDataVersions.contains(QLatin1String("4.0"))
                               ? QStringLiteral("4.0")
                               : QStringLiteral("3.0");
        return info;
    }
    // A calendar that names no components takes them all.
    if (response.calendar && (!response.componentSetGiven ||
                              response.calendarComponents.contains(QLatin1String("VEVENT")))) {
        info.calendar = true;
        return info;
    }
    return std::nullopt;
}

// With ".../dav/book" the member "a.vcf" would resolve to "/dav/a.vcf"; with the slash added it
// becomes "/dav/book/a.vcf".
DavCollection::DavCollection(std::shared_ptr<DavHttp> http, CollectionInfo info)
    : http_(std::move(http)), info_(std::move(info)) {
    // Members are resolved against the collection, which is a folder.
    if (!info_.url.path().endsWith(QLatin1Char('/')))
        info_.url.setPath(info_.url.path() + QLatin1Char('/'));
}

Remote<std::unique_ptr<DavCollection>> DavCollection::open(std::shared_ptr<DavHttp> http,
                                                           const QUrl& url) {
    const Remote<davxml::Multistatus> answer =
        multistatusOf(http->send({"PROPFIND",
                                  url,
                                  davxml::propfindCollection(),
                                  "application/xml; charset=utf-8",
                                  "0",
                                  {},
                                  false}));
    if (!answer.ok())
        return {std::nullopt, answer.error};
    // The first response that describes a usable collection wins. `http` is moved only in the
    // return, so no later round of the loop can see it empty.
    for (const davxml::Response& r : answer.value->responses) {
        if (std::optional<CollectionInfo> info = collectionOf(r, url))
            return {std::make_unique<DavCollection>(std::move(http), std::move(*info)), {}};
    }
    return {std::nullopt, RemoteError{RemoteError::Kind::NotFound, 0,
                                      QStringLiteral("该地址不是通讯录或日历：%1")
                                          .arg(url.toDisplayString(QUrl::RemoveUserInfo))}};
}

QString DavCollection::url() const {
    return info_.url.toString(QUrl::RemoveUserInfo | QUrl::FullyEncoded);
}

QString DavCollection::cardVersion() const {
    return info_.cardVersion;
}

// Handles a relative name, an absolute path or a full URL alike, and keeps the percent-encoding
// the href came with.
QUrl DavCollection::urlOf(const QString& href) const {
    return info_.url.resolved(QUrl::fromEncoded(href.toUtf8()));
}

// A listing can name the collection beside its members; without this test it would be taken for a
// card.
bool DavCollection::isSelf(const QString& href) const {
    return plainPath(href) == plainPath(info_.url.path(QUrl::FullyEncoded));
}

Remote<RemoteListing> DavCollection::changesSince(const QString& syncToken) {
    if (!info_.syncCollection)
        return etagListing();
    // An empty token asks for everything. The second request is made only if the first had a
    // token, so a server that rejects the empty one too gets its error passed on instead of a
    // loop.
    Remote<RemoteListing> listing = syncReport(syncToken);
    // The server forgot the token (RFC 6578 valid-sync-token): list everything again.
    if (!listing.ok() && listing.error.kind == RemoteError::Kind::TokenInvalid &&
        !syncToken.isEmpty())
        return syncReport(QString());
    return listing;
}

// Gathers the pages into one listing, keyed by href so that a later page overrides an earlier one.
// Nothing is returned until a page arrives that is not truncated; an error on a later page
// discards what was gathered.
Remote<RemoteListing> DavCollection::syncReport(const QString& token) {
    QMap<QString, QString> changed; // href → etag
    QSet<QString> removed;
    QString current = token;
    for (int page = 0;; ++page) {
        if (page == maxSyncPages)
            return {
                std::nullopt,
                serverError(
                    QStringLiteral("服务器的同步回答在 %1 页之后仍不完整").arg(maxSyncPages), 507)};
        const Remote<DavResponse> answer = http_->send({"REPORT",
                                                        info_.url,
                                                        davxml::syncCollection(current),
                                                        "application/xml; charset=utf-8",
                                                        "0",
                                                        {},
                                                        false});
        // This must come before multistatusOf, which would turn the 403 into Unauthorized;
        // changesSince would then not start over with an empty token.
        if (answer.ok() && (answer.value->status == 403 || answer.value->status == 409) &&
            davxml::namesPrecondition(answer.value->body, davxml::dav,
                                      QLatin1String("valid-sync-token")))
            return {
                std::nullopt,
                RemoteError{RemoteError::Kind::TokenInvalid, answer.value->status,
                            QStringLiteral("服务器不再认得上次同步的标记，须重新比对全部条目")}};
        // Tested against the token the call began with. With a real token the error goes to the
        // caller instead, because the PROPFIND listing cannot tell what changed since then.
        if (answer.ok() && token.isEmpty() &&
            (answer.value->status == 405 || answer.value->status == 501))
            return etagListing(); // offered, but not for this collection after all
        const Remote<davxml::Multistatus> parsed = multistatusOf(answer);
        if (!parsed.ok())
            return {std::nullopt, parsed.error};
        bool truncated = false;
        for (const davxml::Response& r : parsed.value->responses) {
            // A 507 on the collection's own href is how RFC 6578 marks a truncated page; it is not
            // the state of a card.
            if (isSelf(r.href)) {
                truncated = truncated || r.status == 507;
                continue;
            }
            if (r.href.isEmpty() || r.collection)
                continue;
            // Each branch takes the href out of the other container, so a card changed on page 1
            // and deleted on page 2 ends up in `removed` alone. A member with some other failure
            // status, such as 403, enters neither.
            if (r.status == 404 || r.status == 410) {
                changed.remove(r.href);
                removed.insert(r.href);
            } else if (r.status == 0 || success(r.status)) {
                removed.remove(r.href);
                changed.insert(r.href, r.etag);
            }
        }
        // Without a token neither the next page nor the next sync could continue from here.
        if (parsed.value->syncToken.isEmpty())
            return {std::nullopt, serverError(QStringLiteral("服务器的同步回答缺少同步标记"), 207)};
        // Compared before `current` is overwritten, or the two would be equal each time.
        const bool progressed = parsed.value->syncToken != current;
        current = parsed.value->syncToken;
        if (!truncated)
            break;
        // The rest can never be asked for: taken as all, the cards not listed would count as
        // deleted, and changes after this page would be skipped for good.
        if (!progressed)
            return {std::nullopt,
                    serverError(
                        QStringLiteral("服务器的同步回答不完整，且没有给出下一页的同步标记"), 507)};
    }
    RemoteListing listing;
    // Only href and ETag are known at this point; the bodies are read through fetch().
    for (auto it = changed.cbegin(); it != changed.cend(); ++it)
        listing.changed << RemoteItem{it.key(), it.value(), {}};
    listing.removed = QStringList(removed.cbegin(), removed.cend());
    // QSet has no fixed order; sorting gives the same list for the same answer, as QMap does for
    // the changed ones.
    listing.removed.sort();
    // Judged by the starting token, not by `current`, which is filled by now. A listing begun with
    // a token holds differences only, so a card absent from it is not a deleted one.
    listing.complete = token.isEmpty();
    listing.syncToken = current;
    return {std::move(listing), {}};
}

// The way without sync-collection: one Depth 1 PROPFIND for the ETags. The listing carries no
// token and no removals; being complete, it shows a deletion only by the absence of the href.
Remote<RemoteListing> DavCollection::etagListing() {
    const Remote<davxml::Multistatus> parsed =
        multistatusOf(http_->send({"PROPFIND",
                                   info_.url,
                                   davxml::propfindEtags(),
                                   "application/xml; charset=utf-8",
                                   "1",
                                   {},
                                   false}));
    if (!parsed.ok())
        return {std::nullopt, parsed.error};
    RemoteListing listing;
    listing.complete = true;
    for (const davxml::Response& r : parsed.value->responses) {
        if (r.href.isEmpty() || r.collection || isSelf(r.href) ||
            (r.status != 0 && !success(r.status)))
            continue;
        listing.changed << RemoteItem{r.href, r.etag, {}};
    }
    return {std::move(listing), {}};
}

// The result may be shorter than `hrefs` and follows the order of the server's answer, so callers
// must match items by href, not by position.
Remote<QList<RemoteItem>> DavCollection::fetch(const QStringList& hrefs) {
    QList<RemoteItem> items;
    // The answer may spell an href differently (another percent-encoding, a full URL): the
    // caller gets back its own spelling.
    QHash<QString, QString> asked;
    for (const QString& href : hrefs)
        asked.insert(plainPath(href), href);
    // 250 hrefs at a batch of 100 go out as 100, 100 and 50, and an empty list sends nothing. The
    // step must stay above zero, which setBatch ensures. If one batch fails, the items of the
    // earlier ones are dropped too.
    for (qsizetype from = 0; from < hrefs.size(); from += batch_) {
        const Remote<davxml::Multistatus> parsed =
            multistatusOf(http_->send({"REPORT",
                                       info_.url,
                                       davxml::multiget(info_.calendar, hrefs.mid(from, batch_)),
                                       "application/xml; charset=utf-8",
                                       "1",
                                       {},
                                       false}));
        if (!parsed.ok())
            return {std::nullopt, parsed.error};
        for (const davxml::Response& r : parsed.value->responses) {
            // An oversized card is kept without needing data, so the caller learns that it exists;
            // a response with neither, such as a card gone since the listing, is left out.
            if (!(r.hasData || r.tooLarge) || (r.status != 0 && !success(r.status)))
                continue;
            const auto own = asked.constFind(plainPath(r.href));
            if (own == asked.cend())
                continue;
            items << RemoteItem{*own, r.etag, r.data, r.tooLarge};
        }
    }
    return {std::move(items), {}};
}

// An empty `ifMatch` means a new card: the last field then asks for "If-None-Match: *", so an
// existing card at that href gives 412 instead of being overwritten. Otherwise the write holds
// only for the version with that ETag.
Remote<QString> DavCollection::put(const QString& href, const QByteArray& body,
                                   const QString& contentType, const QString& ifMatch) {
    DavRequest request{
        "PUT", urlOf(href), body, contentType.toUtf8(), {}, ifMatch.toUtf8(), ifMatch.isEmpty()};
    const Remote<DavResponse> answer = http_->send(request);
    if (!answer.ok())
        return {std::nullopt, answer.error};
    if (!success(answer.value->status))
        return {std::nullopt, DavHttp::statusError(answer.value->status)};
    return {strongEtag(answer.value->etag), {}};
}

Remote<bool> DavCollection::remove(const QString& href, const QString& ifMatch) {
    const Remote<DavResponse> answer =
        http_->send({"DELETE", urlOf(href), {}, {}, {}, ifMatch.toUtf8(), false});
    if (!answer.ok())
        return {std::nullopt, answer.error};
    const int status = answer.value->status;
    // A card already gone counts as deleted, so a deletion repeated after a sync was cut short
    // succeeds.
    if (success(status) || status == 404 || status == 410)
        return {true, {}};
    return {std::nullopt, DavHttp::statusError(status)};
}

} // namespace davsync
