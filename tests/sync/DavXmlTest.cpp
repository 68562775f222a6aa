// SPDX-License-Identifier: GPL-3.0-or-later
#include "sync/DavXml.h"

#include <gtest/gtest.h>

using namespace davsync::davxml;

namespace {

// Prefixes chosen by the server, a property that failed (404 propstat), a member removed, and
// a full URL as href: what a sync-collection and a discovery answer may hold.
const QByteArray answer = R"(<?xml version="1.0" encoding="utf-8"?>
<x:multistatus xmlns:x="DAV:" xmlns:k="urn:ietf:params:xml:ns:carddav"
               xmlns:i="urn:ietf:params:xml:ns:caldav" xmlns:s="http://calendarserver.org/ns/">
  <x:response>
    <x:href>/dav/alice/book/</x:href>
    <x:propstat><x:prop>
      <x:resourcetype><x:collection/><k:addressbook/></x:resourcetype>
      <x:displayname> 通讯录 &amp; 朋友 </x:displayname>
      <k:supported-address-data>
        <k:address-data-type content-type="text/vcard" version="3.0"/>
        <k:address-data-type content-type="text/vcard" version="4.0"/>
        <k:address-data-type content-type="application/vcard+json" version="4.0"/>
      </k:supported-address-data>
      <x:supported-report-set><x:supported-report><x:report><x:sync-collection/></x:report>
      </x:supported-report></x:supported-report-set>
      <s:getctag>c1</s:getctag>
    </x:prop><x:status>HTTP/1.1 200 OK</x:status></x:propstat>
    <x:propstat><x:prop><x:getetag>"not-this"</x:getetag></x:prop>
      <x:status>HTTP/1.1 404 Not Found</x:status></x:propstat>
  </x:response>
  <x:response>
    <x:href>https://dav.example.org/dav/alice/book/a%20b.vcf</x:href>
    <x:propstat><x:prop><x:getetag>"e1"</x:getetag>
      <k:address-data><![CDATA[BEGIN:VCARD
FN:A<B
END:VCARD
]]></k:address-data></x:prop>
      <x:status>HTTP/1.1 200 OK</x:status></x:propstat>
  </x:response>
  <x:response><x:href>/dav/alice/book/gone.vcf</x:href>
    <x:status>HTTP/1.1 404 Not Found</x:status></x:response>
  <x:response>
    <x:href>/dav/alice/tasks/</x:href>
    <x:propstat><x:prop>
      <x:resourcetype><x:collection/><i:calendar/></x:resourcetype>
      <i:supported-calendar-component-set><i:comp name="vtodo"/></i:supported-calendar-component-set>
      <x:current-user-principal><x:href>/dav/principals/alice/</x:href></x:current-user-principal>
      <i:calendar-home-set><x:href>/dav/alice/</x:href><x:href>/dav/shared/</x:href></i:calendar-home-set>
    </x:prop><x:status>HTTP/1.1 200 OK</x:status></x:propstat>
  </x:response>
  <x:sync-token>http://example.org/sync/7</x:sync-token>
</x:multistatus>)";

TEST(DavXml, ReadsAMultistatus) {
    QString error;
    // The result is an optional: empty when the body is refused, with the reason in error.
    const std::optional<Multistatus> m = parseMultistatus(answer, &error);
    ASSERT_TRUE(m) << error.toStdString();
    // Responses keep the order of the document, so the indexes below pick the address book, the
    // card, the deleted member and the task calendar.
    ASSERT_EQ(m->responses.size(), 4);
    EXPECT_EQ(m->syncToken, QStringLiteral("http://example.org/sync/7"));

    const Response& book = m->responses[0];
    EXPECT_EQ(book.href, QStringLiteral("/dav/alice/book/"));
    EXPECT_TRUE(book.collection && book.addressBook && !book.calendar);
    // Blanks around the name are trimmed and the entity is decoded, while the blanks inside stay.
    EXPECT_EQ(book.displayName, QStringLiteral("通讯录 & 朋友"));
    // Three types are offered, but the JSON one adds nothing; counted, it would bring a second
    // 4.0.
    EXPECT_EQ(book.addressDataVersions, (QStringList{"3.0", "4.0"}));
    EXPECT_TRUE(book.syncCollection);
    EXPECT_EQ(book.ctag, QStringLiteral("c1"));
    EXPECT_TRUE(book.etag.isEmpty()); // only in a failed propstat

    const Response& card = m->responses[1];
    // The server sent a full URL. Only the path is kept, so it compares equal to hrefs given as
    // paths, and %20 stays encoded.
    EXPECT_EQ(card.href, QStringLiteral("/dav/alice/book/a%20b.vcf"));
    EXPECT_EQ(card.etag, QStringLiteral("\"e1\""));
    EXPECT_TRUE(card.hasData);
    // In CDATA the "<" is plain text and must come through unchanged, as must the line breaks.
    EXPECT_EQ(card.data, QByteArray("BEGIN:VCARD\nFN:A<B\nEND:VCARD\n"));
    // The status of a response is its own only when it stands directly under it. Here it stands
    // inside a propstat, so the field stays 0.
    EXPECT_EQ(card.status, 0);

    // Here the 404 stands on the response itself, which is how a sync answer reports a deleted
    // member.
    EXPECT_EQ(m->responses[2].status, 404);
    EXPECT_FALSE(m->responses[2].hasData);

    const Response& tasks = m->responses[3];
    // componentSetGiven records that the server named its components at all, so an empty list can
    // be told from a missing one.
    EXPECT_TRUE(tasks.calendar && tasks.componentSetGiven);
    // The server wrote "vtodo"; names are brought to upper case so that later comparisons need not
    // care.
    EXPECT_EQ(tasks.calendarComponents, QStringList{"VTODO"});
    EXPECT_EQ(tasks.currentUserPrincipal, QStringLiteral("/dav/principals/alice/"));
    // A home set may hold several hrefs, and each is kept in order. They are apart from the href
    // of the response that contains them.
    EXPECT_EQ(tasks.calendarHomeSet, (QStringList{"/dav/alice/", "/dav/shared/"}));
}

TEST(DavXml, RefusesWhatIsNoPlainMultistatus) {
    // Well-formed and in the right namespace, with a hundred nested elements inside the response,
    // so nothing but the depth can be the reason to refuse it.
    const QByteArray deep = "<d:multistatus xmlns:d=\"DAV:\"><d:response>" +
                            QByteArray("<d:x>").repeated(100) + QByteArray("</d:x>").repeated(100) +
                            "</d:response></d:multistatus>";
    const struct {
        const char* what;
        QByteArray body;
    } cases[] = {
        {"entity expansion",
         R"(<?xml version="1.0"?><!DOCTYPE m [<!ENTITY a "aaaaaaaaaa"><!ENTITY b "&a;&a;&a;&a;">]>
            <d:multistatus xmlns:d="DAV:"><d:response><d:href>&b;</d:href></d:response></d:multistatus>)"},
        {"external entity",
         R"(<?xml version="1.0"?><!DOCTYPE m [<!ENTITY x SYSTEM "file:///etc/passwd">]>
            <d:multistatus xmlns:d="DAV:"><d:response><d:href>&x;</d:href></d:response></d:multistatus>)"},
        {"undeclared entity",
         R"(<d:multistatus xmlns:d="DAV:"><d:response><d:href>&x;</d:href></d:response></d:multistatus>)"},
        {"another root", R"(<d:error xmlns:d="DAV:"><d:valid-sync-token/></d:error>)"},
        {"no namespace", R"(<multistatus><response><href>/a</href></response></multistatus>)"},
        {"cut short", R"(<d:multistatus xmlns:d="DAV:"><d:response><d:href>/a</d:href>)"},
        {"empty", ""},
        {"html", "<html><body>Login</body></html>"},
        {"too deep", deep},
    };
    for (const auto& c : cases) {
        // Fresh for each case; otherwise a message from the case before would satisfy the check
        // that there is one.
        QString error;
        EXPECT_FALSE(parseMultistatus(c.body, &error)) << c.what;
        EXPECT_FALSE(error.isEmpty()) << c.what;
    }
    QString error;
    Limits small;
    // The token in the answer is 25 bytes long against the 10 allowed.
    small.textBytes = 10;
    EXPECT_FALSE(parseMultistatus(answer, &error, small)); // a sync-token longer than the limit
}

// One card over the limit is left out of a multiget answer; the others are read whole.
TEST(DavXml, LeavesOutOnlyTheResponseTooLarge) {
    // The ETag comes before the card, so it has already been read when the card turns out too
    // large. The prefixes d and c are declared in head below.
    const auto response = [](const char* href, const QByteArray& card) {
        return "<d:response><d:href>" + QByteArray(href) +
               "</d:href><d:propstat><d:prop><d:getetag>\"e\"</d:getetag><c:address-data>" + card +
               "</c:address-data></d:prop><d:status>HTTP/1.1 200 OK</d:status>" +
               "</d:propstat></d:response>";
    };
    // 89 bytes: 12 for the first line, 6 for the property name, 60 of content and 11 for the end.
    const QByteArray big = "BEGIN:VCARD\nPHOTO:" + QByteArray(60, 'A') + "\nEND:VCARD\n";
    const QByteArray head =
        R"(<d:multistatus xmlns:d="DAV:" xmlns:c="urn:ietf:params:xml:ns:carddav">)";
    Limits small;
    // Lies between the two sizes: the small cards have 29 bytes, with three for the Chinese
    // character, and the big one has 89.
    small.textBytes = 40;
    QString error;
    const std::optional<Multistatus> m = parseMultistatus(
        head + response("/b/1.vcf", "BEGIN:VCARD\nFN:一\nEND:VCARD\n") +
            response("/b/big.vcf", big) + response("/b/3.vcf", "BEGIN:VCARD\nFN:三\nEND:VCARD\n") +
            "</d:multistatus>",
        &error, small);
    ASSERT_TRUE(m) << error.toStdString();
    // The oversized card still has its entry, so a caller can tell it from one that the server did
    // not send.
    ASSERT_EQ(m->responses.size(), 3);
    EXPECT_EQ(m->responses[1].href, QStringLiteral("/b/big.vcf"));
    EXPECT_TRUE(m->responses[1].tooLarge);
    // No part of the card is handed on, because a truncated one could be taken for the real
    // content.
    EXPECT_FALSE(m->responses[1].hasData);
    EXPECT_TRUE(m->responses[1].data.isEmpty());
    // Href and ETag survive, which is enough to name the item that was left out.
    EXPECT_EQ(m->responses[1].etag, QStringLiteral("\"e\""));
    // The responses on both sides are checked, since skipping the large one must neither disturb
    // what was read before nor lose the place for what follows.
    for (const int k : {0, 2}) {
        EXPECT_FALSE(m->responses[k].tooLarge) << k;
        EXPECT_TRUE(m->responses[k].hasData) << k;
        EXPECT_TRUE(m->responses[k].data.startsWith("BEGIN:VCARD\nFN:")) << k;
    }
    // The answer's own sync-token is no item: too large, the answer is refused.
    EXPECT_FALSE(parseMultistatus(head + "<d:sync-token>" + QByteArray(60, 't') +
                                      "</d:sync-token></d:multistatus>",
                                  &error, small));
}

TEST(DavXml, FindsAPrecondition) {
    // The namespace is declared as the default one, without a prefix, so the name must be matched
    // by namespace and not by its spelling.
    const QByteArray body =
        R"(<?xml version="1.0"?><error xmlns="DAV:"><valid-sync-token/></error>)";
    EXPECT_TRUE(namesPrecondition(body, dav, QLatin1String("valid-sync-token")));
    // The same local name in another namespace is another condition.
    EXPECT_FALSE(namesPrecondition(body, carddav, QLatin1String("valid-sync-token")));
    // An error element without content names no condition, though its namespace fits.
    EXPECT_FALSE(
        namesPrecondition("<error xmlns=\"DAV:\"/>", dav, QLatin1String("valid-sync-token")));
}

TEST(DavXml, RequestBodiesReadBack) {
    // The hrefs of a multiget are escaped for XML and URL alike, and read back as they went.
    const QByteArray body = multiget(false, {"/b/a&b.vcf", "/b/名字 1.vcf"});
    // An ampersand is allowed in a URL path, so it is escaped for XML only and not
    // percent-encoded.
    EXPECT_TRUE(body.contains("<d:href>/b/a&amp;b.vcf</d:href>")) << body.constData();
    // Blank and non-ASCII characters are percent-encoded from their UTF-8 bytes: 名 becomes
    // %E5%90%8D. The slashes stay, as they separate the path.
    EXPECT_TRUE(body.contains("<d:href>/b/%E5%90%8D%E5%AD%97%201.vcf</d:href>"))
        << body.constData();
    EXPECT_TRUE(body.contains("card:addressbook-multiget"));
    EXPECT_TRUE(multiget(true, {"/c/e.ics"}).contains("cal:calendar-data"));
    // The token is the server's own text and may hold markup characters; unescaped, they would
    // break the request.
    EXPECT_TRUE(
        syncCollection(QStringLiteral("t<1>")).contains("<d:sync-token>t&lt;1&gt;</d:sync-token>"));
    // The new calendar asks for events by name, as one that takes only tasks would be passed over
    // by discovery.
    EXPECT_TRUE(makeCalendar(QStringLiteral("日历")).contains("name=\"VEVENT\""));
}

} // namespace
