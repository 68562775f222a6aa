// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "sync/DavHttp.h"
#include "sync/DavXml.h"
#include "sync/RemoteCollection.h"

#include <QUrl>
#include <memory>

namespace davsync {

// An address book or a calendar found on a server.
struct CollectionInfo {
    QUrl url;
    QString displayName;
    bool calendar = false;
    QString cardVersion;         // "4.0" or "3.0" for an address book, empty for a calendar
    bool syncCollection = false; // offers sync-collection (RFC 6578)
};

// The collection a PROPFIND response describes: an address book, or a calendar that takes
// events; nothing for anything else. `base` is the URL the answer came from.
std::optional<CollectionInfo> collectionOf(const davxml::Response& response, const QUrl& base);

// One address book or calendar on a CardDAV/CalDAV server, over HTTP.
class DavCollection : public RemoteCollection {
public:
    static constexpr int batch = 100; // hrefs per multiget

    DavCollection(std::shared_ptr<DavHttp> http, CollectionInfo info);

    // Reads what the collection at `url` offers (one PROPFIND); NotFound when it is no address
    // book or calendar taking events.
    static Remote<std::unique_ptr<DavCollection>> open(std::shared_ptr<DavHttp> http,
                                                       const QUrl& url);

    const CollectionInfo& info() const { return info_; }
    void setBatch(int hrefs) { batch_ = hrefs > 0 ? hrefs : batch; }

    QString url() const override;
    QString cardVersion() const override;
    Remote<RemoteListing> changesSince(const QString& syncToken) override;
    Remote<QList<RemoteItem>> fetch(const QStringList& hrefs) override;
    Remote<QString> put(const QString& href, const QByteArray& body, const QString& contentType,
                        const QString& ifMatch) override;
    Remote<bool> remove(const QString& href, const QString& ifMatch) override;

private:
    QUrl urlOf(const QString& href) const;
    bool isSelf(const QString& href) const;
    Remote<RemoteListing> syncReport(const QString& token);
    Remote<RemoteListing> etagListing();

    std::shared_ptr<DavHttp> http_;
    CollectionInfo info_;
    int batch_ = batch;
};

// A 207 answer read, or the error to report (a failed status, an unreadable body).
Remote<davxml::Multistatus> multistatusOf(const Remote<DavResponse>& answer);

} // namespace davsync
