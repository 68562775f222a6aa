// SPDX-License-Identifier: GPL-3.0-or-later
#include "RadicaleServer.h"
#include "platform/ProgramDirectory.h"
#include "store/ContactDatabase.h"
#include "store/ContactSchema.h"
#include "support/TestFiles.h"
#include "sync/DavCollection.h"
#include "tree/TreeEditing.h"

#include <QElapsedTimer>
#include <QProcess>
#include <QThread>

namespace {

// Drives the command line program against a live Radicale server, once with a large database and
// once with syncs that are killed midway. cli() runs a call to its end and returns its exit code
// and output, while the kill test handles its own QProcess because it has to stop the child in
// between. Both tests check that a sync following a complete one reports zero for all five counts.
// The kill test also talks to the server directly, to place foreign cards beforehand and to count
// the cards afterwards.
struct CliRun {
    int exitCode = -1;
    QString out;
    QString err;
};

// The real quelmora-cli; a first sync of a thousand persons takes a while on a busy machine.
CliRun cli(const QStringList& args, const QByteArray& input = {}) {
    // Closing the write channel matters even with empty input: a child that reads standard input
    // then meets its end and does not hang until the timeout.
    QProcess p;
    p.start(QStringLiteral(CLI_PATH), args);
    p.write(input);
    p.closeWriteChannel();
    p.waitForFinished(600000);
    return {p.exitCode(), QString::fromUtf8(p.readAllStandardOutput()),
            QString::fromUtf8(p.readAllStandardError())};
}

} // namespace

// The base class starts a fresh server for each test, so both can use the path /alice/book/
// without seeing each other's cards.
class SyncCli : public RadicaleTest {};

TEST_F(SyncCli, AThousandPersonsGoUpOnceAndTheNextSyncHasNothingToDo) {
    ASSERT_TRUE(server().makeAddressBook(QStringLiteral("/alice/book/"), QStringLiteral("通讯录")));
    ASSERT_TRUE(server().makeCalendar(QStringLiteral("/alice/calendar/"), QStringLiteral("日历")));
    const QString file = testfiles::homePath(QStringLiteral("千人.edb"));
    ASSERT_EQ(cli({QStringLiteral("sample"), file, QStringLiteral("1000")}).exitCode, 0);
    const QByteArray password = QByteArray(RadicaleServer::password) + '\n';
    // The address given is the user's home, not a collection, so the address book and the calendar
    // below it have to be found by the sync itself.
    const CliRun first = cli({QStringLiteral("sync"), file, QStringLiteral("--url"),
                              server().url(QStringLiteral("/alice/")).toString(),
                              QStringLiteral("--user"), QString::fromLatin1(RadicaleServer::user),
                              QStringLiteral("--password-file"), QStringLiteral("-")},
                             password);
    ASSERT_EQ(first.exitCode, 0) << first.err.toStdString() << server().log().toStdString();
    EXPECT_TRUE(first.out.startsWith(QStringLiteral("up 1000\ndown 0\ndeleted 0\nconflicts 0\n")))
        << first.out.toStdString();
    // The stored account: only the password is given again.
    const CliRun second =
        cli({QStringLiteral("sync"), file, QStringLiteral("--password-file"), QStringLiteral("-")},
            password);
    ASSERT_EQ(second.exitCode, 0) << second.err.toStdString();
    // The calendar count is compared here too, though the first run left it open: entries already
    // written must not be written again.
    EXPECT_EQ(second.out, QStringLiteral("up 0\ndown 0\ndeleted 0\nconflicts 0\ncalendar 0\n"));
    // Without the password nothing is tried.
    const CliRun noPassword = cli({QStringLiteral("sync"), file});
    // The exact code is expected, so a failure reported with another code does not pass for this
    // refusal.
    EXPECT_EQ(noPassword.exitCode, 2);
}

// Syncs killed at moments spread over the first sync, with another client's cards waiting on
// the server: afterwards both sides hold every person once, and a sync has nothing left to do.
TEST_F(SyncCli, KilledSyncsLoseAndDoubleNobody) {
    ASSERT_TRUE(server().makeAddressBook(QStringLiteral("/alice/book/"), QStringLiteral("通讯录")));
    // This connection belongs to the test process, so it outlives the killed children and can look
    // at the server between rounds.
    auto http = std::make_shared<davsync::DavHttp>(server().account());
    auto book = davsync::DavCollection::open(http, server().url(QStringLiteral("/alice/book/")));
    ASSERT_TRUE(book.ok());
    // The single arg(k) fills every %1 in the card: k = 3 gives UID other-3, the name 别处3 and the
    // mobile 13600000003, so the five cards share no name or number. The last argument is empty
    // because no earlier version exists to match.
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
    const QStringList first{QStringLiteral("sync"),
                            file,
                            QStringLiteral("--url"),
                            server().url(QStringLiteral("/alice/book/")).toString(),
                            QStringLiteral("--user"),
                            QString::fromLatin1(RadicaleServer::user),
                            QStringLiteral("--password-file"),
                            QStringLiteral("-")};
    QStringList killed;
    // The delays run from 250 ms to 950 ms in steps of 100. All rounds use the same database and
    // address book, so each starts from whatever the one before left half done.
    for (int round = 0; round < 8; ++round) {
        QProcess p;
        p.start(QStringLiteral(CLI_PATH), first);
        p.write(password);
        p.closeWriteChannel();
        // The password is handed over before the delay begins; otherwise the kill could hit a
        // program still waiting for it.
        p.waitForBytesWritten(5000);
        QThread::msleep(static_cast<unsigned long>(250 + 100 * round));
        p.kill();
        p.waitForFinished(10000);
        // A sync that finished before the kill ends normally and is not listed. A round whose
        // listing failed is recorded as -1, apart from a true count of 0.
        if (p.exitStatus() == QProcess::CrashExit) {
            const auto seen = (*book.value)->changesSince(QString());
            killed << QString::number(seen.ok() ? seen.value->changed.size() : -1);
        }
    }
    // Which rounds were cut short, and how many cards the server held then.
    RecordProperty("killed_rounds_cards_on_server", killed.join(u',').toStdString());
    // The time is only recorded, not checked, since it depends on the machine and on how much the
    // killed rounds had done.
    QElapsedTimer clock;
    clock.start();
    const CliRun finish = cli(first, password);
    RecordProperty("finishing_sync_ms", static_cast<int>(clock.elapsed()));
    ASSERT_EQ(finish.exitCode, 0) << finish.err.toStdString();
    // The finishing sync may report any counts, as they depend on where the kills fell; only this
    // further run has a fixed result.
    const CliRun again = cli(first, password);
    EXPECT_EQ(again.out, QStringLiteral("up 0\ndown 0\ndeleted 0\nconflicts 0\ncalendar 0\n"))
        << again.err.toStdString();

    const auto listing = (*book.value)->changesSince(QString());
    ASSERT_TRUE(listing.ok());
    // 60 persons of the sample and 5 foreign cards make 65. More would mean a card sent twice
    // after a kill, fewer a lost one.
    EXPECT_EQ(listing.value->changed.size(), 65);
    RecordStore store;
    ContactDatabase db(store, programDirectory());
    ASSERT_TRUE(treeedit::openDatabase(db, file, QString(), {}));
    // The local side must reach the same 65, which shows that the foreign cards came down once
    // each.
    EXPECT_EQ(contact::personsOncePerNumber(store).size(), 65u);
}
