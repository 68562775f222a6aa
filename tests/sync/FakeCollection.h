// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "sync/RemoteCollection.h"

#include <QMap>
#include <functional>

// An address book or calendar in memory, behaving as a CardDAV/CalDAV server does: numbered
// sync-tokens, ETags that change with every write, 412 on a stale If-Match or on creating what
// exists, and a network failure injected after a number of requests.
class FakeCollection : public davsync::RemoteCollection {
public:
    explicit FakeCollection(QString url = QStringLiteral("https://dav.example/me/book/"),
                            QString version = QStringLiteral("4.0"));

    struct Resource {
        QByteArray body;
        QString etag;
        int changed = 0; // revision of the last write
    };
    QMap<QString, Resource> resources;

    int requests = 0;
    int failAfter = -1; // requests answered before every further one fails; -1 never
    davsync::RemoteError failWith{davsync::RemoteError::Kind::Network, 0,
                                  QStringLiteral("连接中断")}; // what they fail with
    bool tokens = true; // false: the collection offers no sync-collection (full listings only)
    // Called before a PUT is answered, to change the resource under the writer's feet.
    std::function<void(const QString& href)> beforePut;

    // Another client's writes.
    void store(const QString& href, const QByteArray& body);
    void erase(const QString& href);
    // The href of the card whose FN is `name`; empty when none.
    QString hrefOfName(const QString& name) const;
    // Replaces a text in the body of a card, as another client editing it.
    void edit(const QString& href, const QByteArray& from, const QByteArray& to);

    QString url() const override { return url_; }
    QString cardVersion() const override { return version_; }
    davsync::Remote<davsync::RemoteListing> changesSince(const QString& syncToken) override;
    davsync::Remote<QList<davsync::RemoteItem>> fetch(const QStringList& hrefs) override;
    davsync::Remote<QString> put(const QString& href, const QByteArray& body,
                                 const QString& contentType, const QString& ifMatch) override;
    davsync::Remote<bool> remove(const QString& href, const QString& ifMatch) override;

private:
    bool refused(davsync::RemoteError& error);

    QString url_;
    QString version_;
    int revision_ = 1;
    int etags_ = 0;
    QMap<QString, int> removedAt_;
};
