// SPDX-License-Identifier: GPL-3.0-or-later
#include "FakeCollection.h"

using namespace davsync;

namespace {

// Keeps the resources in a map and stamps each write or removal with one rising revision number,
// which a sync token carries back as the point to list changes from. The four remote operations
// pass through refused() first, so they count as requests and can fail on demand. store() and
// erase() skip that gate, so a test can change the collection without using up requests.
template <typename T> Remote<T> failure(RemoteError::Kind kind, int status, const QString& text) {
    Remote<T> r;
    r.error = {kind, status, text};
    return r;
}

} // namespace

FakeCollection::FakeCollection(QString url, QString version)
    : url_(std::move(url)), version_(std::move(version)) {}

bool FakeCollection::refused(RemoteError& error) {
    ++requests;
    // The refused request is counted too: with failAfter 2, requests 1 and 2 are answered and the
    // third fails; with 0 the first one does.
    if (failAfter >= 0 && requests > failAfter) {
        error = failWith;
        return true;
    }
    return false;
}

void FakeCollection::store(const QString& href, const QByteArray& body) {
    resources[href] = {body, QStringLiteral("\"e%1\"").arg(++etags_), ++revision_};
    // An href created again must not be listed as both changed and removed.
    removedAt_.remove(href);
}

void FakeCollection::erase(const QString& href) {
    if (resources.remove(href) > 0)
        removedAt_[href] = ++revision_;
}

QString FakeCollection::hrefOfName(const QString& name) const {
    for (auto it = resources.begin(); it != resources.end(); ++it)
        if (it->body.contains("\r\nFN:" + name.toUtf8() + "\r\n"))
            return it.key();
    return QString();
}

void FakeCollection::edit(const QString& href, const QByteArray& from, const QByteArray& to) {
    QByteArray body = resources.value(href).body;
    body.replace(from, to);
    store(href, body);
}

Remote<RemoteListing> FakeCollection::changesSince(const QString& syncToken) {
    RemoteError error;
    if (refused(error))
        return failure<RemoteListing>(error.kind, 0, error.message);
    RemoteListing listing;
    int since = 0;
    if (!syncToken.isEmpty() && tokens) {
        bool ok = false;
        since = syncToken.mid(1).toInt(&ok);
        // A token ahead of the current revision, such as t9 at revision 5, is refused like a
        // malformed one.
        if (!ok || !syncToken.startsWith(u't') || since > revision_)
            return failure<RemoteListing>(RemoteError::Kind::TokenInvalid, 403,
                                          QStringLiteral("同步令牌无效"));
    }
    // revision_ starts at 1, so even an untouched collection hands out t1, which is not mistaken
    // for a full listing.
    listing.complete = since == 0;
    for (auto it = resources.begin(); it != resources.end(); ++it)
        if (it->changed > since)
            listing.changed.append({it.key(), it->etag, {}});
    if (since > 0)
        for (auto it = removedAt_.begin(); it != removedAt_.end(); ++it)
            if (it.value() > since)
                listing.removed << it.key();
    listing.syncToken = tokens ? QStringLiteral("t%1").arg(revision_) : QString();
    Remote<RemoteListing> r;
    r.value = listing;
    return r;
}

Remote<QList<RemoteItem>> FakeCollection::fetch(const QStringList& hrefs) {
    RemoteError error;
    if (refused(error))
        return failure<QList<RemoteItem>>(error.kind, 0, error.message);
    QList<RemoteItem> items;
    // Unknown hrefs are left out, so the answer can be shorter than the request.
    for (const QString& href : hrefs)
        if (resources.contains(href))
            items.append({href, resources[href].etag, resources[href].body});
    Remote<QList<RemoteItem>> r;
    r.value = items;
    return r;
}

Remote<QString> FakeCollection::put(const QString& href, const QByteArray& body, const QString&,
                                    const QString& ifMatch) {
    RemoteError error;
    if (refused(error))
        return failure<QString>(error.kind, 0, error.message);
    // Must run before the lookup below, so that a change made by the hook can fail the
    // precondition.
    if (beforePut)
        beforePut(href);
    const bool exists = resources.contains(href);
    // An empty ifMatch means create only; otherwise the resource must exist with that very ETag.
    if (ifMatch.isEmpty() ? exists : (!exists || resources[href].etag != ifMatch))
        return failure<QString>(RemoteError::Kind::PreconditionFailed, 412,
                                QStringLiteral("资源已被改动"));
    store(href, body);
    Remote<QString> r;
    r.value = resources[href].etag;
    return r;
}

Remote<bool> FakeCollection::remove(const QString& href, const QString& ifMatch) {
    RemoteError error;
    if (refused(error))
        return failure<bool>(error.kind, 0, error.message);
    // A missing href succeeds even with an ifMatch, and an empty ifMatch removes unconditionally.
    if (resources.contains(href) && !ifMatch.isEmpty() && resources[href].etag != ifMatch)
        return failure<bool>(RemoteError::Kind::PreconditionFailed, 412,
                             QStringLiteral("资源已被改动"));
    erase(href);
    Remote<bool> r;
    r.value = true;
    return r;
}
