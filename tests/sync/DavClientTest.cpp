// SPDX-License-Identifier: GPL-3.0-or-later
// The CardDAV/CalDAV client against a real Radicale on 127.0.0.1.
#include "RadicaleServer.h"
#include "sync/DavCollection.h"
#include "sync/Discovery.h"

#include <QProcess>
#include <QSet>
#include <QThread>

using namespace davsync;
using Kind = RemoteError::Kind;

namespace {

// Exercises discovery, listing, transfer and error reporting of the sync client over real sockets,
// with a CardDAV/CalDAV server per fixture or a small redirecting script. The two builders at the
// top make the smallest card and event to upload, and the fixture prepares collections for the
// tests to work on. Requests go out through a DavHttp, which holds login, limits, clock and
// cancellation; discovery and DavCollection sit on top of it. Outcomes come back as a Remote, so a
// test asserts ok() before it reads the value, or checks error.kind on failure.
QByteArray card(const QString& uid, const QString& name) {
    return QStringLiteral(
               "BEGIN:VCARD\r\nVERSION:3.0\r\nUID:%1\r\nFN:%2\r\nN:%2;;;;\r\nEND:VCARD\r\n")
        .arg(uid, name)
        .toUtf8();
}

// The two-argument arg() fills both places in one pass, so a uid that itself holds a percent mark
// and a digit is not substituted again. VALUE=DATE makes it an all-day event, which keeps time
// zones out of the test.
QByteArray event(const QString& uid, const QString& summary) {
    return QStringLiteral("BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//test//EN\r\nBEGIN:VEVENT\r\n"
                          "UID:%1\r\nDTSTAMP:20240101T000000Z\r\nDTSTART;VALUE=DATE:20240501\r\n"
                          "SUMMARY:%2\r\nEND:VEVENT\r\nEND:VCALENDAR\r\n")
        .arg(uid, summary)
        .toUtf8();
}

// Reduces items to their hrefs in sorted order, because a server may answer in whatever order it
// likes while the tests compare with fixed lists.
QStringList hrefsOf(const QList<RemoteItem>& items) {
    QStringList hrefs;
    for (const RemoteItem& item : items)
        hrefs << item.href;
    hrefs.sort();
    return hrefs;
}

class DavClient : public RadicaleTest {
protected:
    void SetUp() override {
        RadicaleTest::SetUp();
        // A fatal assertion or a skip in the base only leaves the base's SetUp, so it has to be
        // asked for here before the server is used.
        if (IsSkipped() || HasFatalFailure())
            return;
        ASSERT_TRUE(server().makeAddressBook("/alice/book/", "通讯录"));
        // Takes tasks only, which gives discovery a calendar that it must leave out.
        ASSERT_TRUE(server().makeCalendar("/alice/todo/", "待办", "VTODO"));
        ASSERT_TRUE(server().makeCalendar("/alice/cal/", "日历"));
    }
    // Gives each caller its own DavHttp, so a cancelled or expired one cannot affect another. It
    // is shared because DavCollection and openCollections take it as a shared pointer.
    std::shared_ptr<DavHttp> http(const QString& path = {}) {
        return std::make_shared<DavHttp>(server().account(path));
    }
};

TEST_F(DavClient, DiscoversFromTheRootOrAnAddressBook) {
    // From the root, and through the well-known address that redirects on the same server.
    for (const QUrl& start : {server().root(), server().url("/.well-known/carddav")}) {
        SCOPED_TRACE(start.toString().toStdString());
        const auto root = http();
        const Remote<Discovered> found = discover(*root, start);
        ASSERT_TRUE(found.ok()) << found.error.message.toStdString();
        // Asserted rather than expected: the lines below index element 0, which an empty list does
        // not have.
        ASSERT_EQ(found.value->addressBooks.size(), 1);
        EXPECT_EQ(found.value->addressBooks[0].url.toString().toStdString(),
                  server().url("/alice/book/").toString().toStdString());
        EXPECT_EQ(found.value->addressBooks[0].displayName, QStringLiteral("通讯录"));
        EXPECT_EQ(found.value->addressBooks[0].cardVersion, QStringLiteral("3.0"));
        EXPECT_TRUE(found.value->addressBooks[0].syncCollection);
        // The calendar that takes no events is left out.
        ASSERT_EQ(found.value->calendars.size(), 1);
        EXPECT_EQ(found.value->calendars[0].url.toString().toStdString(),
                  server().url("/alice/cal/").toString().toStdString());
    }

    // The address book named in the URL comes first; the first calendar comes with it.
    ASSERT_TRUE(server().makeAddressBook("/alice/other/", "其他"));
    for (const QString& named : {QStringLiteral("/alice/book/"), QStringLiteral("/alice/other/")}) {
        const Remote<DavAccountCollections> opened = openCollections(http(named));
        ASSERT_TRUE(opened.ok()) << opened.error.message.toStdString();
        EXPECT_EQ(opened.value->addressBook->url(), server().url(named).toString());
        // There may be an address book without a calendar, so the pointer is checked before it is
        // followed.
        ASSERT_TRUE(opened.value->calendar);
        EXPECT_EQ(opened.value->calendar->url(), server().url("/alice/cal/").toString());
        // The vCard version belongs to address books; for a calendar it stays empty.
        EXPECT_TRUE(opened.value->calendar->cardVersion().isEmpty());
    }
    // A stored choice is opened directly; a URL that is no address book is refused.
    const Remote<DavAccountCollections> chosen =
        openCollections(http(), server().url("/alice/other/"), server().url("/alice/cal/"));
    ASSERT_TRUE(chosen.ok());
    EXPECT_EQ(chosen.value->addressBook->url(), server().url("/alice/other/").toString());
    // This URL exists on the server but is a calendar, so NotFound here means that no address book
    // is there, not that the path is unknown.
    const Remote<DavAccountCollections> wrong =
        openCollections(http(), server().url("/alice/todo/"));
    ASSERT_FALSE(wrong.ok());
    EXPECT_EQ(wrong.error.kind, Kind::NotFound);
}

// Each collection, both ways of listing: create, list, fetch, replace, delete with ETags.
TEST_F(DavClient, RoundTripWithEtagsAndTokens) {
    // The third case is the first address book again with syncCollection switched off, which
    // forces the listing by getetag on a server that could do better.
    const struct {
        const char* path;
        bool calendar;
        bool syncCollection;
    } cases[] = {
        {"/alice/book/", false, true}, {"/alice/cal/", true, true}, {"/alice/book/", false, false}};
    int round = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.path) + (c.syncCollection ? " sync-collection" : " getetag"));
        // Keeps the names of the rounds apart: /alice/book/ sees a1.x and b1.x in the first round,
        // a3.x and b3.x in the third.
        const QString tag = QString::number(++round);
        CollectionInfo info{
            server().url(c.path), {}, c.calendar, c.calendar ? "" : "3.0", c.syncCollection};
        DavCollection collection(http(), info);
        const QString type =
            c.calendar ? "text/calendar; charset=utf-8" : "text/vcard; charset=utf-8";
        auto body = [&](const QString& uid, const QString& text) {
            return c.calendar ? event(uid, text) : card(uid, text);
        };
        const QString base = QString::fromLatin1(c.path);
        const QString a = base + "a" + tag + ".x", b = base + "b" + tag + ".x";

        // The empty last argument means create: put succeeds only if nothing is at the href yet,
        // and its value is the new ETag.
        const Remote<QString> ea = collection.put(a, body("a" + tag, "张三"), type, {});
        const Remote<QString> eb = collection.put(b, body("b" + tag, "李四"), type, {});
        ASSERT_TRUE(ea.ok() && eb.ok()) << ea.error.message.toStdString();
        EXPECT_FALSE(ea.value->isEmpty());
        // Creating what exists is refused.
        const Remote<QString> again = collection.put(a, body("a" + tag, "王五"), type, {});
        ASSERT_FALSE(again.ok());
        EXPECT_EQ(again.error.kind, Kind::PreconditionFailed);

        // An empty token asks for the full listing, which is marked complete.
        const Remote<RemoteListing> all = collection.changesSince({});
        ASSERT_TRUE(all.ok()) << all.error.message.toStdString();
        EXPECT_TRUE(all.value->complete);
        // Compares two booleans: the token is empty exactly when the collection is listed by
        // getetag, which has no token to give.
        EXPECT_EQ(all.value->syncToken.isEmpty(), !c.syncCollection);
        // Keyed by href because the order of the listing is not fixed. An href left out yields an
        // empty string, which does not match the non-empty ETag of a.
        QHash<QString, QString> etags;
        for (const RemoteItem& item : all.value->changed)
            etags.insert(item.href, item.etag);
        EXPECT_EQ(etags.value(a), *ea.value);
        EXPECT_EQ(etags.value(b), *eb.value);

        // An href the server does not have is dropped from the result and does not fail the whole
        // fetch, so two items come back for three asked.
        const Remote<QList<RemoteItem>> got = collection.fetch({a, b, base + "missing.x"});
        ASSERT_TRUE(got.ok()) << got.error.message.toStdString();
        ASSERT_EQ(hrefsOf(*got.value), (QStringList{a, b}));
        for (const RemoteItem& item : *got.value) {
            EXPECT_EQ(item.etag, etags.value(item.href));
            EXPECT_TRUE(QString::fromUtf8(item.body).contains(item.href == a ? "张三" : "李四"));
        }

        // A replace with a stale ETag is refused, with the current one it passes.
        const Remote<QString> ea2 = collection.put(a, body("a" + tag, "张三丰"), type, *ea.value);
        ASSERT_TRUE(ea2.ok()) << ea2.error.message.toStdString();
        EXPECT_NE(*ea2.value, *ea.value);
        // The same ETag that was accepted a moment ago; the replace just made has outdated it.
        const Remote<QString> stale = collection.put(a, body("a" + tag, "x"), type, *ea.value);
        ASSERT_FALSE(stale.ok());
        EXPECT_EQ(stale.error.kind, Kind::PreconditionFailed);
        // The ETag of a stands in for a wrong one on b. The refusal must leave b in place, as the
        // next line removes it with its own ETag.
        const Remote<bool> staleRemove = collection.remove(b, *ea.value);
        ASSERT_FALSE(staleRemove.ok());
        EXPECT_EQ(staleRemove.error.kind, Kind::PreconditionFailed);
        ASSERT_TRUE(collection.remove(b, *eb.value).ok());
        EXPECT_TRUE(collection.remove(b, {}).ok()); // already gone counts as done

        // Since the token: only the change and the deletion.
        const Remote<RemoteListing> since = collection.changesSince(all.value->syncToken);
        ASSERT_TRUE(since.ok()) << since.error.message.toStdString();
        if (c.syncCollection) {
            // An incomplete listing is a difference: what it does not mention is unchanged, and
            // deletions are named in removed.
            EXPECT_FALSE(since.value->complete);
            ASSERT_EQ(since.value->changed.size(), 1);
            EXPECT_EQ(since.value->changed[0].href, a);
            EXPECT_EQ(since.value->changed[0].etag, *ea2.value);
            EXPECT_EQ(since.value->removed, QStringList{b});
            EXPECT_NE(since.value->syncToken, all.value->syncToken);
        } else {
            // A complete listing names what exists now, so the deletion of b shows only by its
            // absence.
            EXPECT_TRUE(since.value->complete);
            EXPECT_EQ(hrefsOf(since.value->changed), QStringList{a});
        }
        // Empties the collection again. The third round expects a3.x alone in /alice/book/, so a
        // leftover a1.x would break it.
        ASSERT_TRUE(collection.remove(a, *ea2.value).ok());
    }
}

TEST_F(DavClient, ForgottenTokenListsEverythingAndBatchesFetch) {
    DavCollection book(http(), {server().url("/alice/book/"), {}, false, "3.0", true});
    QStringList hrefs;
    // Eight hrefs in batches of three leave a last batch of two, so the fetch has to join several
    // answers and handle a short one.
    book.setBatch(3);
    for (int n = 0; n < 8; ++n) {
        hrefs << QStringLiteral("/alice/book/p%1.vcf").arg(n);
        ASSERT_TRUE(book.put(hrefs.last(), card(QString::number(n), QStringLiteral("人%1").arg(n)),
                             "text/vcard", {})
                        .ok());
    }
    // A token the server never issued. The client must recover by listing everything and marking
    // it complete, so that the caller does not take the result for a difference.
    const Remote<RemoteListing> listing =
        book.changesSince(QStringLiteral("http://radicale.org/ns/sync/0000"));
    ASSERT_TRUE(listing.ok()) << listing.error.message.toStdString();
    EXPECT_TRUE(listing.value->complete);
    EXPECT_EQ(listing.value->changed.size(), hrefs.size());
    // The fallback also has to bring a usable token, or the next run would need a full listing
    // again.
    EXPECT_FALSE(listing.value->syncToken.isEmpty());

    const Remote<QList<RemoteItem>> got = book.fetch(hrefs);
    ASSERT_TRUE(got.ok()) << got.error.message.toStdString();
    QStringList sorted = hrefs;
    sorted.sort();
    EXPECT_EQ(hrefsOf(*got.value), sorted);
}

TEST_F(DavClient, FailuresHaveTheirKind) {
    // A copy, so the fixture's account keeps the right password for the later checks.
    DavAccount wrong = server().account();
    wrong.password = QStringLiteral("falsch");
    DavHttp denied(wrong);
    const Remote<Discovered> refused = discover(denied, server().root());
    ASSERT_FALSE(refused.ok());
    EXPECT_EQ(refused.error.kind, Kind::Unauthorized);
    // The message must not repeat the password, since error texts are easily displayed or logged.
    EXPECT_FALSE(refused.error.message.contains("falsch"));
    DavCollection noLogin(std::make_shared<DavHttp>(wrong),
                          {server().url("/alice/book/"), {}, false, "3.0", true});
    EXPECT_EQ(noLogin.changesSince({}).error.kind, Kind::Unauthorized);

    DavCollection gone(http(), {server().url("/alice/nothing/"), {}, false, "3.0", true});
    EXPECT_EQ(gone.changesSince({}).error.kind, Kind::NotFound);

    // The listing of /alice/ is larger than 200 bytes, so reading stops at the limit and the
    // failure counts as the server's, not the network's.
    DavHttp::Limits small;
    small.answerBytes = 200;
    DavCollection tooLarge(std::make_shared<DavHttp>(server().account(), small),
                           {server().url("/alice/"), {}, false, "3.0", false});
    EXPECT_EQ(tooLarge.changesSince({}).error.kind, Kind::Server);

    // Cancelling before the first request shows that the state sticks to the object: a later
    // request fails too, not only one under way.
    auto cancelled = http();
    cancelled->cancel();
    EXPECT_EQ(discover(*cancelled, server().root()).error.kind, Kind::Cancelled);

    // A password never goes out unencrypted to another machine; nothing is sent at all.
    DavHttp plain({QUrl("http://192.0.2.1/dav/"), "alice", "x", {}});
    const Remote<DavResponse> clear =
        plain.send({"PROPFIND", QUrl("http://192.0.2.1/dav/"), {}, {}, "0", {}, false});
    ASSERT_FALSE(clear.ok());
    EXPECT_EQ(clear.error.kind, Kind::Tls);

    // Stopped server: a network failure.
    const QUrl root = server().root();
    const DavAccount account = server().account();
    server().stop();
    DavHttp nobody(account);
    EXPECT_EQ(discover(nobody, root).error.kind, Kind::Network);
}

// The run's time limit: once it passed every request fails at once, named with the limit; the
// time the clock is held (a question to the user) does not count.
TEST_F(DavClient, TheTimeLimitLeavesOutTheTimeHeld) {
    using namespace std::chrono_literals;
    DavHttp limited(server().account());
    // One second for the whole object, not for each request. The first sleep of 1.3 seconds falls
    // between hold and resume and is not counted; the second one is, and uses the limit up.
    limited.setTimeLimit(1s);
    const DavRequest propfind{"PROPFIND",
                              server().url("/alice/book/"),
                              davxml::propfindEtags(),
                              "application/xml; charset=utf-8",
                              "0",
                              {},
                              false};
    ASSERT_TRUE(limited.send(propfind).ok());
    limited.holdClock();
    QThread::msleep(1300);
    limited.resumeClock();
    const Remote<DavResponse> afterHold = limited.send(propfind);
    ASSERT_TRUE(afterHold.ok()) << afterHold.error.message.toStdString();
    QThread::msleep(1300);
    // Asked twice, because an expired limit must stay expired and give the same message again.
    for (int k = 0; k < 2; ++k) {
        const Remote<DavResponse> late = limited.send(propfind);
        ASSERT_FALSE(late.ok());
        EXPECT_EQ(late.error.kind, Kind::TimedOut);
        EXPECT_EQ(late.error.message, QStringLiteral("同步超时（1秒）"));
    }
    // The largest unit that divides evenly is used: 600 seconds become 10 minutes and 7200 become
    // 2 hours, but 90 seconds stay seconds because they are no whole number of minutes.
    EXPECT_EQ(DavHttp::limitText(10min), QStringLiteral("10分钟"));
    EXPECT_EQ(DavHttp::limitText(90s), QStringLiteral("90秒"));
    EXPECT_EQ(DavHttp::limitText(2h), QStringLiteral("2小时"));
}

// A redirect is followed only on the same server: the login never goes elsewhere, and a loop ends.
TEST(DavRedirect, OnlyToTheSameServer) {
    // The statuses differ from row to row, so the rule is tried with four kinds of redirect. The
    // text {port} goes to the script as it stands, since the port is known only once the script is
    // running.
    const struct {
        const char* location;
        const char* status;
    } cases[] = {
        {"http://127.0.0.2:{port}/dav/", "301"}, // another host, even on this machine
        {"http://127.0.0.1:1/dav/", "307"},      // another port
        {"ftp://127.0.0.1:{port}/dav/", "308"},  // another protocol
        {"/again", "302"},                       // a loop
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.location);
        QProcess server;
        server.start(QStringLiteral("/usr/bin/python3"),
                     {QStringLiteral(DAV_TEST_DIR "/redirect_server.py"),
                      QString::fromLatin1(c.location), QString::fromLatin1(c.status)});
        // Output may arrive in pieces, so this waits until a whole line is there. A script that
        // prints nothing within ten seconds fails the test instead of hanging it.
        while (!server.canReadLine())
            ASSERT_TRUE(server.waitForReadyRead(10000));
        const QByteArray ready = server.readLine().trimmed();
        ASSERT_TRUE(ready.startsWith("READY ")) << ready.constData();
        // The prefix with its blank is six characters long, so "READY 8123" leaves 8123 as the
        // port.
        const QUrl url(QStringLiteral("http://127.0.0.1:%1/start/").arg(ready.mid(6).toInt()));
        DavHttp http({url, "alice", "x", {}});
        const Remote<DavResponse> answer = http.send({"PROPFIND", url, {}, {}, "0", {}, false});
        ASSERT_FALSE(answer.ok());
        // The kind tells the two apart: following the redirect to a closed port would end as a
        // network error.
        EXPECT_EQ(answer.error.kind, Kind::Server); // refused, not tried and failed
        EXPECT_TRUE(answer.error.message.contains(QStringLiteral("未跟随")))
            << answer.error.message.toStdString();
        // Ended and waited for in each round, so that no running process is left when the QProcess
        // is destroyed.
        server.kill();
        server.waitForFinished(5000);
    }
}

// Built on the base fixture, not on DavClient, so no collection exists until the test makes one.
class DavClientTls : public RadicaleTest {
protected:
    bool tls() const override { return true; }
};

TEST_F(DavClientTls, TrustsOnlyTheGivenCertificate) {
    ASSERT_TRUE(server().makeAddressBook("/alice/book/", "通讯录"));
    DavAccount untrusted = server().account();
    // Without the CA file only the system's certificates count, and these do not vouch for the
    // test server.
    untrusted.caFile.clear();
    DavHttp refused(untrusted);
    const Remote<Discovered> no = discover(refused, server().root());
    ASSERT_FALSE(no.ok());
    EXPECT_EQ(no.error.kind, Kind::Tls);

    const Remote<DavAccountCollections> yes =
        openCollections(std::make_shared<DavHttp>(server().account()));
    ASSERT_TRUE(yes.ok()) << yes.error.message.toStdString();
    EXPECT_EQ(yes.value->addressBook->url(), server().url("/alice/book/").toString());
    // No calendar was made here, and its absence must not make opening the address book fail.
    EXPECT_FALSE(yes.value->calendar);

    DavAccount missing = server().account();
    // A CA file that cannot be read must end in a TLS error, not in a silent return to the
    // system's certificates.
    missing.caFile = QStringLiteral("/nonexistent/ca.pem");
    DavHttp noFile(missing);
    EXPECT_EQ(discover(noFile, server().root()).error.kind, Kind::Tls);
}

} // namespace
