// SPDX-License-Identifier: GPL-3.0-or-later
#include "RadicaleServer.h"
#include "platform/ProgramDirectory.h"
#include "store/ContactDatabase.h"
#include "store/ContactSchema.h"
#include "support/CliRun.h"
#include "support/TestFiles.h"
#include "sync/DavCollection.h"
#include "tree/TreeEditing.h"

#include <QElapsedTimer>
#include <QProcess>
#include <QThread>

namespace {

// The real quelmora-cli; a sync of many persons takes a while on a busy machine.
CliRun cli(const QStringList& args, const QByteArray& input = {}) {
    return runCli(args, input, 600000);
}

// A sync of `file` with the book at `url` as alice, the server's password on standard input.
QStringList syncArgs(const QString& file, const QString& url, const QStringList& more = {}) {
    return QStringList{QStringLiteral("sync"),
                       file,
                       QStringLiteral("--url"),
                       url,
                       QStringLiteral("--user"),
                       QString::fromLatin1(RadicaleServer::user),
                       QStringLiteral("--password-file"),
                       QStringLiteral("-")} +
           more;
}

} // namespace

// The base class starts a fresh server for each test, so both can use the path /alice/book/
// without seeing each other's cards.
class SyncCli : public RadicaleTest {};

TEST_F(SyncCli, TwoHundredPersonsGoUpOnceAndTheNextSyncHasNothingToDo) {
    ASSERT_TRUE(server().makeAddressBook(QStringLiteral("/alice/book/"), QStringLiteral("通讯录")));
    ASSERT_TRUE(server().makeCalendar(QStringLiteral("/alice/calendar/"), QStringLiteral("日历")));
    const QString file = testfiles::homePath(QStringLiteral("二百人.edb"));
    ASSERT_EQ(cli({QStringLiteral("sample"), file, QStringLiteral("200")}).exitCode, 0);
    const QByteArray password = QByteArray(RadicaleServer::password) + '\n';
    const CliRun first = cli({QStringLiteral("sync"), file, QStringLiteral("--url"),
                              server().url(QStringLiteral("/alice/")).toString(),
                              QStringLiteral("--user"), QString::fromLatin1(RadicaleServer::user),
                              QStringLiteral("--password-file"), QStringLiteral("-")},
                             password);
    ASSERT_EQ(first.exitCode, 0) << first.err.toStdString() << server().log().toStdString();
    EXPECT_TRUE(first.out.startsWith(QStringLiteral("up 200\ndown 0\ndeleted 0\nconflicts 0\n")))
        << first.out.toStdString();
    // The stored account: only the password is given again.
    const CliRun second =
        cli({QStringLiteral("sync"), file, QStringLiteral("--password-file"), QStringLiteral("-")},
            password);
    ASSERT_EQ(second.exitCode, 0) << second.err.toStdString();
    EXPECT_EQ(second.out, QStringLiteral("up 0\ndown 0\ndeleted 0\nconflicts 0\ncalendar 0\n"));
    // Without the password nothing is tried.
    const CliRun noPassword = cli({QStringLiteral("sync"), file});
    EXPECT_EQ(noPassword.exitCode, 2);
}

// Syncs killed at moments spread over the first sync, with another client's cards waiting on
// the server: afterwards both sides hold every person once, and a sync has nothing left to do.
TEST_F(SyncCli, KilledSyncsLoseAndDoubleNobody) {
    ASSERT_TRUE(server().makeAddressBook(QStringLiteral("/alice/book/"), QStringLiteral("通讯录")));
    auto http = std::make_shared<davsync::DavHttp>(server().account());
    auto book = davsync::DavCollection::open(http, server().url(QStringLiteral("/alice/book/")));
    ASSERT_TRUE(book.ok());
    for (int k = 0; k < 5; ++k)
        ASSERT_TRUE((*book.value)
                        ->put(QStringLiteral("/alice/book/other%1.vcf").arg(k),
                              QStringLiteral("BEGIN:VCARD\r\nVERSION:3.0\r\nUID:other-%1\r\n"
                                             "FN:别处%1\r\nTEL;TYPE=CELL:1360000000%1\r\n"
                                             "END:VCARD\r\n")
                                  .arg(k)
                                  .toUtf8(),
                              QStringLiteral("text/vcard"), QString())
                        .ok());
    const QString file = testfiles::homePath(QStringLiteral("六十人.edb"));
    ASSERT_EQ(cli({QStringLiteral("sample"), file, QStringLiteral("60")}).exitCode, 0);
    const QByteArray password = QByteArray(RadicaleServer::password) + '\n';
    const QStringList first =
        syncArgs(file, server().url(QStringLiteral("/alice/book/")).toString());
    QStringList killed;
    for (int round = 0; round < 8; ++round) {
        QProcess p;
        p.start(QStringLiteral(CLI_PATH), first);
        p.write(password);
        p.closeWriteChannel();
        p.waitForBytesWritten(5000);
        QThread::msleep(static_cast<unsigned long>(250 + 100 * round));
        p.kill();
        p.waitForFinished(10000);
        if (p.exitStatus() == QProcess::CrashExit) {
            const auto seen = (*book.value)->changesSince(QString());
            killed << QString::number(seen.ok() ? seen.value->changed.size() : -1);
        }
    }
    // Which rounds were cut short, and how many cards the server held then.
    RecordProperty("killed_rounds_cards_on_server", killed.join(u',').toStdString());
    QElapsedTimer clock;
    clock.start();
    const CliRun finish = cli(first, password);
    RecordProperty("finishing_sync_ms", static_cast<int>(clock.elapsed()));
    ASSERT_EQ(finish.exitCode, 0) << finish.err.toStdString();
    const CliRun again = cli(first, password);
    EXPECT_EQ(again.out, QStringLiteral("up 0\ndown 0\ndeleted 0\nconflicts 0\ncalendar 0\n"))
        << again.err.toStdString();

    const auto listing = (*book.value)->changesSince(QString());
    ASSERT_TRUE(listing.ok());
    EXPECT_EQ(listing.value->changed.size(), 65);
    RecordStore store;
    ContactDatabase db(store, programDirectory());
    ASSERT_TRUE(treeedit::openDatabase(db, file, QString(), {}));
    EXPECT_EQ(contact::personsOncePerNumber(store).size(), 65u);
}

namespace {

// tests/sync/misbehaving_server.py in one of its modes, for the life of the object.
class MisbehavingServer {
public:
    explicit MisbehavingServer(const char* mode) {
        process_.start(
            QStringLiteral("/usr/bin/python3"),
            {QStringLiteral(DAV_TEST_DIR "/misbehaving_server.py"), QString::fromLatin1(mode)});
        while (!process_.canReadLine() && process_.waitForReadyRead(10000)) {
        }
        const QByteArray ready = process_.readLine().trimmed();
        if (ready.startsWith("READY "))
            port_ = ready.mid(6).toInt();
    }
    ~MisbehavingServer() {
        process_.kill();
        process_.waitForFinished(5000);
    }
    bool started() const { return port_ > 0; }
    QString url() const { return QStringLiteral("http://127.0.0.1:%1/book/").arg(port_); }
    // How many sync-collection REPORTs it answered.
    int reports() const {
        davsync::DavHttp http({QUrl(url()), {}, {}, {}});
        const auto answer =
            http.send({"GET", QUrl(url() + QStringLiteral("count")), {}, {}, {}, {}, false});
        return answer.ok() ? answer.value->body.toInt() : -1;
    }

private:
    QProcess process_;
    int port_ = 0;
};

QString dumpOf(const QString& file) {
    return cli({QStringLiteral("dump"), file}).out;
}

} // namespace

// A server that sends a byte now and then passes every stall check: the run's time limit ends
// it, and nothing of the database changes.
TEST(SyncLimits, ATrickleEndsAtTheTimeLimitAndChangesNothing) {
    MisbehavingServer server("trickle");
    ASSERT_TRUE(server.started());
    const QString file = testfiles::homePath(QStringLiteral("慢服务器.edb"));
    ASSERT_EQ(cli({QStringLiteral("sample"), file, QStringLiteral("3")}).exitCode, 0);
    const QString before = dumpOf(file);
    QElapsedTimer clock;
    clock.start();
    const CliRun run = cli(
        syncArgs(file, server.url(), {QStringLiteral("--timeout"), QStringLiteral("3")}), "x\n");
    RecordProperty("trickle_run_ms", static_cast<int>(clock.elapsed()));
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_TRUE(run.err.contains(QStringLiteral("同步超时（3秒），本机数据没有改变。")))
        << run.err.toStdString();
    EXPECT_EQ(server.reports(), 1);
    EXPECT_EQ(dumpOf(file), before);
    // A limit that is no number of seconds is refused before anything is tried.
    for (const char* wrong : {"0", "-5", "drei", "1.5"})
        EXPECT_EQ(cli(syncArgs(file, server.url(),
                               {QStringLiteral("--timeout"), QString::fromLatin1(wrong)}),
                      "x\n")
                      .exitCode,
                  2)
            << wrong;
    EXPECT_EQ(server.reports(), 1);
}

// A sync-collection answer that is always truncated is followed for a bounded number of pages;
// one that gives no next token is not taken for the whole listing.
TEST(SyncLimits, AnAnswerThatIsNeverCompleteEndsTheRun) {
    const struct {
        const char* mode;
        const char* says;
        int reports;
    } cases[] = {
        {"truncated", "服务器的同步回答在 1000 页之后仍不完整", 1000},
        {"stuck", "服务器的同步回答不完整，且没有给出下一页的同步标记", 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mode);
        MisbehavingServer server(c.mode);
        ASSERT_TRUE(server.started());
        const QString file = testfiles::homePath(QString::fromLatin1(c.mode) + ".edb");
        ASSERT_EQ(cli({QStringLiteral("sample"), file, QStringLiteral("3")}).exitCode, 0);
        const QString before = dumpOf(file);
        const CliRun run = cli(syncArgs(file, server.url()), "x\n");
        EXPECT_EQ(run.exitCode, 1);
        EXPECT_TRUE(run.err.contains(QStringLiteral("同步中断，本机数据没有改变：") +
                                     QString::fromUtf8(c.says)))
            << run.err.toStdString();
        EXPECT_EQ(server.reports(), c.reports);
        EXPECT_EQ(dumpOf(file), before);
    }
}

namespace {

// A vCard 3.0 with a photo of `photoBytes` random bytes, folded as the format wants.
QByteArray cardWithPhoto(const QString& uid, const QString& name, int photoBytes) {
    QByteArray photo(photoBytes, Qt::Uninitialized);
    for (int k = 0; k < photoBytes; ++k)
        photo[k] = static_cast<char>((static_cast<unsigned>(k) * 7919u + k / 251) & 0xffu);
    const QByteArray line = "PHOTO;ENCODING=b;TYPE=JPEG:" + photo.toBase64();
    QByteArray folded;
    for (qsizetype at = 0; at < line.size(); at += 74)
        folded += (at == 0 ? QByteArray() : QByteArray(" ")) + line.mid(at, 74) + "\r\n";
    return QStringLiteral("BEGIN:VCARD\r\nVERSION:3.0\r\nUID:%1\r\nFN:%2\r\nN:%2;;;;\r\n")
               .arg(uid, name)
               .toUtf8() +
           folded + "END:VCARD\r\n";
}

} // namespace

// A card with a 5 MB photo is named and left as it is; the others come down and go up.
TEST_F(SyncCli, ACardTooLargeIsNamedAndTheRestSyncs) {
    ASSERT_TRUE(server().makeAddressBook(QStringLiteral("/alice/book/"), QStringLiteral("通讯录")));
    auto http = std::make_shared<davsync::DavHttp>(server().account());
    auto book = davsync::DavCollection::open(http, server().url(QStringLiteral("/alice/book/")));
    ASSERT_TRUE(book.ok());
    for (int k = 0; k < 3; ++k)
        ASSERT_TRUE((*book.value)
                        ->put(QStringLiteral("/alice/book/small%1.vcf").arg(k),
                              cardWithPhoto(QStringLiteral("small-%1").arg(k),
                                            QStringLiteral("小卡%1").arg(k), 3000),
                              QStringLiteral("text/vcard"), QString())
                        .ok());
    const QString big = QStringLiteral("/alice/book/big.vcf");
    const QByteArray bigCard =
        cardWithPhoto(QStringLiteral("big"), QStringLiteral("大卡"), 5 * 1024 * 1024);
    ASSERT_TRUE((*book.value)->put(big, bigCard, QStringLiteral("text/vcard"), QString()).ok());

    const QString file = testfiles::homePath(QStringLiteral("大名片.edb"));
    ASSERT_EQ(cli({QStringLiteral("sample"), file, QStringLiteral("2")}).exitCode, 0);
    const QByteArray password = QByteArray(RadicaleServer::password) + '\n';
    const QStringList args =
        syncArgs(file, server().url(QStringLiteral("/alice/book/")).toString());
    const QString named = QStringLiteral("服务器上的名片太大（超过 4 MB），没有同步：");
    const CliRun first = cli(args, password);
    ASSERT_EQ(first.exitCode, 0) << first.err.toStdString() << server().log().toStdString();
    EXPECT_TRUE(first.out.startsWith(QStringLiteral("up 2\ndown 3\ndeleted 0\nconflicts 0\n")))
        << first.out.toStdString();
    EXPECT_TRUE(first.out.contains(named + big + u'\n')) << first.out.toStdString();

    // Named again at every sync while it is there; a known person by name. The rest still
    // goes both ways: a new card comes down.
    const auto listed = (*book.value)->changesSince(QString());
    ASSERT_TRUE(listed.ok());
    QString smallEtag;
    for (const davsync::RemoteItem& item : listed.value->changed)
        if (item.href.endsWith(QStringLiteral("small1.vcf")))
            smallEtag = item.etag;
    ASSERT_TRUE((*book.value)
                    ->put(QStringLiteral("/alice/book/small1.vcf"),
                          cardWithPhoto(QStringLiteral("small-1"), QStringLiteral("小卡1"),
                                        5 * 1024 * 1024),
                          QStringLiteral("text/vcard"), smallEtag)
                    .ok());
    ASSERT_TRUE((*book.value)
                    ->put(QStringLiteral("/alice/book/late.vcf"),
                          cardWithPhoto(QStringLiteral("late"), QStringLiteral("后来"), 100),
                          QStringLiteral("text/vcard"), QString())
                    .ok());
    const CliRun second = cli(args, password);
    ASSERT_EQ(second.exitCode, 0) << second.err.toStdString();
    EXPECT_TRUE(second.out.startsWith(QStringLiteral("up 0\ndown 1\ndeleted 0\nconflicts 0\n")))
        << second.out.toStdString();
    EXPECT_TRUE(second.out.contains(named + big + u'\n')) << second.out.toStdString();
    EXPECT_TRUE(second.out.contains(named + QStringLiteral("“小卡1”（/alice/book/small1.vcf）")))
        << second.out.toStdString();

    RecordStore store;
    ContactDatabase db(store, programDirectory());
    ASSERT_TRUE(treeedit::openDatabase(db, file, QString(), {}));
    EXPECT_EQ(contact::personsOncePerNumber(store).size(), 6u); // 2 + 3 + 1, no 大卡
    // The server's cards are as they were put: nothing was written over the large ones.
    const auto after = (*book.value)->fetch({big});
    ASSERT_TRUE(after.ok());
    ASSERT_EQ(after.value->size(), 1);
    EXPECT_TRUE(after.value->first().tooLarge);
    const auto all = (*book.value)->changesSince(QString());
    ASSERT_TRUE(all.ok());
    EXPECT_EQ(all.value->changed.size(), 7); // 3 small, big, late, and the two sample persons
}
