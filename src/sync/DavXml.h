// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "sync/RemoteCollection.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

// Request bodies and the 207 Multi-Status answers of WebDAV, CardDAV, CalDAV and sync-collection.
// Answers come from the network: a DTD is refused (no entity is ever expanded), and depth and
// sizes are bounded.
namespace davsync::davxml {

// What one <response> says about one resource. Properties are taken from the propstat parts
// whose status is 2xx; the others count as absent.
struct Response {
    QString href;   // as written, an absolute URL reduced to its path
    int status = 0; // the response's own <status> (e.g. 404 for a member removed), else 0
    QString etag;
    bool collection = false;
    bool addressBook = false;
    bool calendar = false;
    QString displayName;
    QString currentUserPrincipal;    // an href
    QStringList addressBookHomeSet;  // hrefs
    QStringList calendarHomeSet;     // hrefs
    QStringList addressDataVersions; // from supported-address-data, e.g. "3.0", "4.0"
    bool componentSetGiven = false;
    QStringList calendarComponents; // from supported-calendar-component-set, e.g. "VEVENT"
    bool syncCollection = false;    // supported-report-set names sync-collection
    QString syncToken;              // the DAV:sync-token property
    QString ctag;                   // calendarserver getctag
    QByteArray data;                // address-data or calendar-data, UTF-8
    bool hasData = false;
    // A text of this response was over the limit: it is left out (no data), the rest is read.
    bool tooLarge = false;
};

struct Multistatus {
    QList<Response> responses;
    QString syncToken; // the sync-collection answer's new token
};

struct Limits {
    int depth = 32;
    qsizetype textBytes = largestItemText; // one element's text (a vCard with a portrait)
};

// The answer, or nothing with the reason in `error`. A <response> with a text over the limit
// is kept with `tooLarge` set and its texts over the limit empty; any other text over the limit
// refuses the answer.
std::optional<Multistatus> parseMultistatus(const QByteArray& body, QString* error,
                                            const Limits& limits = {});

inline constexpr QLatin1String dav{"DAV:"};
inline constexpr QLatin1String carddav{"urn:ietf:params:xml:ns:carddav"};
inline constexpr QLatin1String caldav{"urn:ietf:params:xml:ns:caldav"};
inline constexpr QLatin1String calendarServer{"http://calendarserver.org/ns/"};

// Whether an error body (RFC 4918 <DAV:error>) names this precondition, e.g. valid-sync-token.
bool namesPrecondition(const QByteArray& body, QLatin1String nameSpace, QLatin1String name);

// Request bodies.
QByteArray propfindCollection(); // kind, name, principal, vCard versions, components, reports
QByteArray propfindPrincipal();  // current-user-principal
QByteArray propfindHomeSets();   // addressbook-home-set, calendar-home-set
QByteArray propfindEtags();      // getetag, resourcetype
QByteArray syncCollection(const QString& token);
QByteArray multiget(bool calendar, const QStringList& hrefs);
QByteArray makeAddressBook(const QString& displayName); // extended MKCOL
QByteArray makeCalendar(const QString& displayName);    // extended MKCOL taking VEVENT

// An href reduced to its path: an absolute URL loses scheme and host.
QString hrefPath(const QString& href);

} // namespace davsync::davxml
