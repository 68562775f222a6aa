// SPDX-License-Identifier: GPL-3.0-or-later
#include "sync/DavXml.h"

#include <QUrl>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>
#include <vector>

namespace davsync::davxml {

namespace {

// One element of a <response>, read whole: responses are small, and reading them as a tree
// keeps the property rules plain. Only one response is held at a time.
struct Node {
    // The namespace URI, not the prefix, so a match does not depend on which prefix a server
    // picks.
    QString ns;
    QString name;
    // Only the characters directly inside this element, joined: for <a>x<b>y</b>z</a> the node of
    // a holds "xz" and its child holds "y".
    QString text;
    QXmlStreamAttributes attributes;
    std::vector<Node> children;

    bool is(QLatin1String nameSpace, QLatin1String local) const {
        return name == local && ns == nameSpace;
    }
    // Looks at direct children only and gives the first match. The pointer leads into `children`,
    // so it is good only while that list stays unchanged.
    const Node* child(QLatin1String nameSpace, QLatin1String local) const {
        for (const Node& c : children)
            if (c.is(nameSpace, local))
                return &c;
        return nullptr;
    }
    // A missing child and a blank one both give an empty string; use child() where the difference
    // matters.
    QString childText(QLatin1String nameSpace, QLatin1String local) const {
        const Node* c = child(nameSpace, local);
        return c ? c->text.trimmed() : QString();
    }
};

// Counts the elements below one child of the root. The depth limit alone would not stop a long
// flat row of siblings.
constexpr int nodesPerResponse = 100000;

// A pull parser with the limits built in. Tokens are to be fetched through next(), which refuses
// DTDs and records errors; element() uses it to build a tree. After a failure the callers stop
// reading.
class Reader {
public:
    Reader(const QByteArray& body, const Limits& limits) : xml_(body), limits_(limits) {}

    // Reads the element just started into `node`, up to its end.
    bool element(Node& node, int depth) {
        // Copied before next() moves on, because the parser then describes another token.
        node.ns = xml_.namespaceUri().toString();
        node.name = xml_.name().toString();
        node.attributes = xml_.attributes();
        // Belongs to this element alone, while overflowed_ covers the whole response.
        bool tooLarge = false;
        while (next()) {
            switch (xml_.tokenType()) {
            case QXmlStreamReader::StartElement: {
                // With the default limit of 32, an element at depth 32 is read and a child of it,
                // at 33, is refused. This also bounds the recursion below, and so the stack.
                if (depth + 1 > limits_.depth || ++nodes_ > nodesPerResponse)
                    return fail(QStringLiteral("XML nested too deep or too large"));
                // The child is filled in place. The reference stays valid because the recursive
                // call adds only to the child's own list, not to this one.
                node.children.emplace_back();
                if (!element(node.children.back(), depth + 1))
                    return false;
                break;
            }
            // One element's text may come in several runs, so the limit is tested on the sum. With
            // a limit of 10, a run of 6 is kept; a following run of 5 would make 11, so both are
            // dropped.
            case QXmlStreamReader::Characters:
                // Dropped, not kept in part: one card too large must not fail the whole answer.
                if (tooLarge || node.text.size() + xml_.text().size() > limits_.textBytes) {
                    // Must stay set until the element ends: otherwise a later short run would fit
                    // into the emptied text and leave a fragment that looks like a whole value.
                    tooLarge = true;
                    overflowed_ = true;
                    node.text.clear();
                    break;
                }
                node.text += xml_.text();
                break;
            // The end tags of children were consumed by the recursive calls, so this one closes
            // `node` itself.
            case QXmlStreamReader::EndElement:
                return true;
            // Comments and processing instructions carry nothing needed here.
            default:
                break;
            }
        }
        // Reached only after next() gave false, which has already recorded the reason.
        return false;
    }

    // The next token; false at the end or on an error (a DTD counts as one).
    bool next() {
        if (xml_.atEnd())
            return failed_ || fail(QStringLiteral("XML ends early"));
        const QXmlStreamReader::TokenType t = xml_.readNext();
        if (t == QXmlStreamReader::Invalid)
            return fail(xml_.errorString());
        // Built-in escapes such as &amp; arrive as ordinary characters and are not affected.
        if (t == QXmlStreamReader::DTD || t == QXmlStreamReader::EntityReference)
            return fail(QStringLiteral("XML with a DTD is refused"));
        return true;
    }

    // The first reason is kept, since later ones would only follow from it. It returns false so
    // that callers can end with `return fail(...)`.
    bool fail(const QString& why) {
        if (!failed_)
            error_ = why;
        failed_ = true;
        return false;
    }

    // Call before each top-level element(). Without it, many small responses would together reach
    // the node limit, and one text too large would mark all the responses after it.
    void resetCount() {
        nodes_ = 0;
        overflowed_ = false;
    }
    // Whether a text since the last resetCount() was over the limit and dropped.
    bool overflowed() const { return overflowed_; }
    // For looking at the current token. Calling readNext() on it would go around the checks in
    // next().
    QXmlStreamReader& xml() { return xml_; }
    const QString& error() const { return error_; }
    bool failed() const { return failed_; }

private:
    QXmlStreamReader xml_;
    Limits limits_;
    int nodes_ = 0;
    bool overflowed_ = false;
    bool failed_ = false;
    QString error_;
};

// Takes the second word, here 404. Gives 0, meaning no status, when there are fewer than two words
// or the second is not a number from 100 to 999.
int statusCode(const QString& line) {
    // "HTTP/1.1 404 Not Found"
    const QStringList parts = line.trimmed().split(QLatin1Char(' '), Qt::SkipEmptyParts);
    if (parts.size() < 2)
        return 0;
    bool ok = false;
    const int code = parts.at(1).toInt(&ok);
    return ok && code >= 100 && code <= 999 ? code : 0;
}

// Direct href children only, in document order, blank ones left out and each passed through
// hrefPath().
QStringList hrefs(const Node& parent) {
    QStringList found;
    for (const Node& c : parent.children)
        if (c.is(dav, QLatin1String("href")) && !c.text.trimmed().isEmpty())
            found << hrefPath(c.text.trimmed());
    return found;
}

// Stores one property in `r`; a property not known here is ignored. If a property comes twice,
// single values are overwritten, while the version and component lists grow.
void readProperty(const Node& p, Response& r) {
    if (p.ns == dav) {
        if (p.name == QLatin1String("getetag")) {
            // The quotes stay on, as DavRequest::ifMatch expects them.
            r.etag = p.text.trimmed();
        } else if (p.name == QLatin1String("resourcetype")) {
            // The flags are set independently: an address book usually names both collection and
            // addressbook.
            r.collection = p.child(dav, QLatin1String("collection")) != nullptr;
            r.addressBook = p.child(carddav, QLatin1String("addressbook")) != nullptr;
            r.calendar = p.child(caldav, QLatin1String("calendar")) != nullptr;
        } else if (p.name == QLatin1String("displayname")) {
            r.displayName = p.text.trimmed();
        } else if (p.name == QLatin1String("current-user-principal")) {
            const QStringList found = hrefs(p);
            // Empty when the server names no principal, for example when it answers
            // <unauthenticated/>.
            r.currentUserPrincipal = found.isEmpty() ? QString() : found.first();
        } else if (p.name == QLatin1String("supported-report-set")) {
            // The nesting is supported-report, then report, then the report's name as an element.
            // The flag is only ever set here, so the order of the reports does not matter.
            for (const Node& s : p.children) {
                const Node* report = s.child(dav, QLatin1String("report"));
                if (s.is(dav, QLatin1String("supported-report")) && report &&
                    report->child(dav, QLatin1String("sync-collection")))
                    r.syncCollection = true;
            }
        } else if (p.name == QLatin1String("sync-token")) {
            r.syncToken = p.text.trimmed();
        }
    } else if (p.ns == carddav) {
        if (p.name == QLatin1String("addressbook-home-set")) {
            r.addressBookHomeSet = hrefs(p);
        } else if (p.name == QLatin1String("supported-address-data")) {
            for (const Node& t : p.children) {
                if (!t.is(carddav, QLatin1String("address-data-type")))
                    continue;
                // A missing content-type counts as text/vcard and a missing version as 3.0. So an
                // entry with no attributes adds "3.0", and one for application/vcard+json adds
                // nothing.
                const QString type = t.attributes.value(QLatin1String("content-type")).toString();
                const QString version = t.attributes.value(QLatin1String("version")).toString();
                if (type.isEmpty() ||
                    type.compare(QLatin1String("text/vcard"), Qt::CaseInsensitive) == 0)
                    r.addressDataVersions << (version.isEmpty() ? QStringLiteral("3.0") : version);
            }
        } else if (p.name == QLatin1String("address-data")) {
            r.data = p.text.toUtf8();
            // Tells an empty card from one the server did not send. Calendar data uses the same
            // two fields.
            r.hasData = true;
        }
    } else if (p.ns == caldav) {
        if (p.name == QLatin1String("calendar-home-set")) {
            r.calendarHomeSet = hrefs(p);
        } else if (p.name == QLatin1String("supported-calendar-component-set")) {
            // Separates a server that lists no components from one that does not report the
            // property. Names are upper-cased below, so "vevent" is stored as "VEVENT".
            r.componentSetGiven = true;
            for (const Node& c : p.children)
                if (c.is(caldav, QLatin1String("comp")))
                    r.calendarComponents
                        << c.attributes.value(QLatin1String("name")).toString().toUpper();
        } else if (p.name == QLatin1String("calendar-data")) {
            r.data = p.text.toUtf8();
            r.hasData = true;
        }
    } else if (p.is(calendarServer, QLatin1String("getctag"))) {
        r.ctag = p.text.trimmed();
    }
}

Response responseOf(const Node& node) {
    Response r;
    const QStringList found = hrefs(node);
    r.href = found.isEmpty() ? QString() : found.first();
    // Only a status directly under the response counts. Those inside propstat lie deeper, so an
    // ordinary answer with properties leaves 0 here.
    r.status = statusCode(node.childText(dav, QLatin1String("status")));
    for (const Node& ps : node.children) {
        if (!ps.is(dav, QLatin1String("propstat")))
            continue;
        const int status = statusCode(ps.childText(dav, QLatin1String("status")));
        const Node* prop = ps.child(dav, QLatin1String("prop"));
        // With a 200 part holding getetag and a 404 part holding displayname, the ETag is read and
        // the name stays empty. A part whose status cannot be read gives 0 and is skipped too.
        if (status < 200 || status > 299 || !prop)
            continue;
        for (const Node& p : prop->children)
            readProperty(p, r);
    }
    return r;
}

// Builds one request body in memory. Open elements through -> and close them in reverse order,
// then call finish() once at the end.
class Writer {
public:
    Writer() : xml_(&out_) {
        xml_.writeStartDocument();
        // Declared before the first element, so the prefixes are written on the root and hold for
        // everything below it.
        xml_.writeNamespace(dav, QStringLiteral("d"));
        xml_.writeNamespace(carddav, QStringLiteral("card"));
        xml_.writeNamespace(caldav, QStringLiteral("cal"));
        xml_.writeNamespace(calendarServer, QStringLiteral("cs"));
    }
    QXmlStreamWriter& operator*() { return xml_; }
    QXmlStreamWriter* operator->() { return &xml_; }
    void empty(QLatin1String ns, const char* name) {
        xml_.writeEmptyElement(ns, QLatin1String(name));
    }
    QByteArray finish() {
        xml_.writeEndDocument();
        return out_;
    }

private:
    // Must be declared before xml_, which writes into it through a pointer: it is then built first
    // and destroyed last.
    QByteArray out_;
    QXmlStreamWriter xml_;
};

struct Prop {
    QLatin1String ns;
    const char* name;
};

// Each property is named by an empty element. Those a server lacks come back in a part without a
// 2xx status, which responseOf() skips.
QByteArray propfind(std::initializer_list<Prop> props) {
    Writer w;
    w->writeStartElement(dav, QStringLiteral("propfind"));
    w->writeStartElement(dav, QStringLiteral("prop"));
    for (const Prop& p : props)
        w.empty(p.ns, p.name);
    w->writeEndElement();
    w->writeEndElement();
    return w.finish();
}

// The text of an href in a request: a path, with anything outside URL characters escaped.
QString requestHref(const QString& href) {
    // "/cal/a b.ics" and "/cal/a%20b.ics" both become "/cal/a%20b.ics": an escape already there is
    // not escaped again. Query and fragment are cut off.
    return QString::fromUtf8(QUrl::fromEncoded(href.toUtf8())
                                 .toEncoded(QUrl::RemoveScheme | QUrl::RemoveAuthority |
                                            QUrl::RemoveQuery | QUrl::RemoveFragment));
}

// The new collection's type goes in the body as a resourcetype of two elements, the general
// collection and the special kind. The display name is escaped by the writer.
QByteArray makeCollection(const QString& displayName, bool calendar) {
    Writer w;
    w->writeStartElement(dav, QStringLiteral("mkcol"));
    w->writeStartElement(dav, QStringLiteral("set"));
    w->writeStartElement(dav, QStringLiteral("prop"));
    w->writeStartElement(dav, QStringLiteral("resourcetype"));
    w.empty(dav, "collection");
    w.empty(calendar ? caldav : carddav, calendar ? "calendar" : "addressbook");
    w->writeEndElement();
    w->writeTextElement(dav, QStringLiteral("displayname"), displayName);
    if (calendar) {
        w->writeStartElement(caldav, QStringLiteral("supported-calendar-component-set"));
        // The tag of an empty element stays open until the next write, so the attribute must
        // follow at once. It needs no end call; the one below closes the component set.
        w->writeEmptyElement(caldav, QStringLiteral("comp"));
        w->writeAttribute(QStringLiteral("name"), QStringLiteral("VEVENT"));
        w->writeEndElement();
    }
    w->writeEndElement();
    w->writeEndElement();
    w->writeEndElement();
    return w.finish();
}

} // namespace

QString hrefPath(const QString& href) {
    // Returned untouched, so the server's own escaping is kept.
    if (href.startsWith(QLatin1Char('/')))
        return href;
    const QUrl url = QUrl::fromEncoded(href.toUtf8());
    // A relative name such as "card.vcf" stays as written; the caller resolves it against the URL
    // that answered.
    if (url.isRelative())
        return href;
    // Unlike requestHref(), this keeps the query: an absolute URL ending in /dav/a%20b/?x=1 gives
    // "/dav/a%20b/?x=1".
    return QString::fromUtf8(url.toEncoded(QUrl::RemoveScheme | QUrl::RemoveAuthority));
}

std::optional<Multistatus> parseMultistatus(const QByteArray& body, QString* error,
                                            const Limits& limits) {
    Reader reader(body, limits);
    Multistatus result;
    bool root = false;
    // Once the root is open, a start tag seen in this loop is a direct child of it, because each
    // branch below reads its element through to the end tag.
    while (reader.next()) {
        QXmlStreamReader& xml = reader.xml();
        if (xml.tokenType() == QXmlStreamReader::EndDocument)
            break;
        if (xml.tokenType() != QXmlStreamReader::StartElement)
            continue;
        const bool isDav = xml.namespaceUri() == dav;
        if (!root) {
            if (!isDav || xml.name() != QLatin1String("multistatus")) {
                reader.fail(QStringLiteral("not a multistatus answer"));
                break;
            }
            root = true;
            continue;
        }
        if (isDav && xml.name() == QLatin1String("response")) {
            Node node;
            reader.resetCount();
            // The root is depth 1, so its children start at 2.
            if (!reader.element(node, 2))
                break;
            Response r = responseOf(node);
            // Whichever text was too large, the data is dropped. Other fields within the limit,
            // such as href and ETag, stay, so the caller can still tell which item it was.
            if (reader.overflowed()) {
                r.tooLarge = true;
                r.data.clear();
                r.hasData = false;
            }
            result.responses << std::move(r);
        } else if (isDav && xml.name() == QLatin1String("sync-token")) {
            Node node;
            reader.resetCount();
            if (!reader.element(node, 2))
                break;
            // An emptied token would look like an answer without one, so here the whole answer is
            // refused.
            if (reader.overflowed()) {
                reader.fail(QStringLiteral("XML text too large"));
                break;
            }
            result.syncToken = node.text.trimmed();
        } else {
            // Read only to get past its end tag. Otherwise a response nested in an unknown element
            // would be taken for one of the root's own.
            Node skipped;
            reader.resetCount();
            if (!reader.element(skipped, 2))
                break;
        }
    }
    // Responses read before a failure are thrown away, so half a list is never returned as a whole
    // one.
    if (reader.failed() || !root) {
        if (error)
            *error = reader.failed() ? reader.error() : QStringLiteral("empty answer");
        return std::nullopt;
    }
    return result;
}

// Matches the element at any depth and does not check what surrounds it. A body that is not XML
// makes next() fail and so gives false.
bool namesPrecondition(const QByteArray& body, QLatin1String nameSpace, QLatin1String name) {
    Reader reader(body, Limits{});
    while (reader.next()) {
        const QXmlStreamReader& xml = reader.xml();
        if (xml.tokenType() == QXmlStreamReader::EndDocument)
            return false;
        if (xml.tokenType() == QXmlStreamReader::StartElement && xml.name() == name &&
            xml.namespaceUri() == nameSpace)
            return true;
    }
    return false;
}

// A property added here also needs a branch in readProperty(), or its value is ignored.
QByteArray propfindCollection() {
    return propfind({{dav, "resourcetype"},
                     {dav, "displayname"},
                     {dav, "current-user-principal"},
                     {dav, "supported-report-set"},
                     {dav, "sync-token"},
                     {carddav, "supported-address-data"},
                     {caldav, "supported-calendar-component-set"},
                     {calendarServer, "getctag"}});
}

QByteArray propfindPrincipal() {
    return propfind({{dav, "current-user-principal"}, {dav, "resourcetype"}});
}

QByteArray propfindHomeSets() {
    return propfind({{carddav, "addressbook-home-set"}, {caldav, "calendar-home-set"}});
}

// The resource type comes along so that a caller can tell collections in the listing from items.
QByteArray propfindEtags() {
    return propfind({{dav, "getetag"}, {dav, "resourcetype"}});
}

// An empty token is still written as an element; in RFC 6578 that asks for the full first listing.
// Level 1 covers direct members only. Just ETags are requested, so contents need a multiget().
QByteArray syncCollection(const QString& token) {
    Writer w;
    w->writeStartElement(dav, QStringLiteral("sync-collection"));
    w->writeTextElement(dav, QStringLiteral("sync-token"), token);
    w->writeTextElement(dav, QStringLiteral("sync-level"), QStringLiteral("1"));
    w->writeStartElement(dav, QStringLiteral("prop"));
    w.empty(dav, "getetag");
    w->writeEndElement();
    w->writeEndElement();
    return w.finish();
}

// The report and the data element are in the CardDAV or CalDAV namespace, but prop, getetag and
// href are always in DAV:.
QByteArray multiget(bool calendar, const QStringList& hrefList) {
    const QLatin1String ns = calendar ? caldav : carddav;
    Writer w;
    w->writeStartElement(ns, calendar ? QStringLiteral("calendar-multiget")
                                      : QStringLiteral("addressbook-multiget"));
    w->writeStartElement(dav, QStringLiteral("prop"));
    w.empty(dav, "getetag");
    w.empty(ns, calendar ? "calendar-data" : "address-data");
    w->writeEndElement();
    for (const QString& href : hrefList)
        w->writeTextElement(dav, QStringLiteral("href"), requestHref(href));
    w->writeEndElement();
    return w.finish();
}

QByteArray makeAddressBook(const QString& displayName) {
    return makeCollection(displayName, false);
}

QByteArray makeCalendar(const QString& displayName) {
    return makeCollection(displayName, true);
}

} // namespace davsync::davxml
