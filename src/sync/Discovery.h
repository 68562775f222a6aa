// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "sync/DavCollection.h"
#include "sync/DavHttp.h"

#include <QList>
#include <QUrl>
#include <memory>

namespace davsync {

// The address books and the calendars (those taking events) of the account behind a URL.
struct Discovered {
    QList<CollectionInfo> addressBooks;
    QList<CollectionInfo> calendars;
};

// Finds the collections from a server URL, a principal or a collection URL: the URL itself,
// else /.well-known/carddav and /.well-known/caldav (RFC 6764), then current-user-principal,
// addressbook-home-set and calendar-home-set, then the homes' members. A collection named by
// the URL comes first in its list.
Remote<Discovered> discover(DavHttp& http, const QUrl& start);

// The pair a sync works on.
struct DavAccountCollections {
    std::unique_ptr<DavCollection> addressBook;
    std::unique_ptr<DavCollection> calendar; // null where the account has none
};

// Opens the chosen collections by their URLs, or, where one is not given, discovers from the
// account's URL: the address book named in the URL or the first one found, and the first
// calendar. No address book at all is an error.
Remote<DavAccountCollections> openCollections(std::shared_ptr<DavHttp> http,
                                              const QUrl& addressBook = {},
                                              const QUrl& calendar = {});

} // namespace davsync
