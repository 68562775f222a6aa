// SPDX-License-Identifier: GPL-3.0-or-later
#include "RadicaleServer.h"
#include "platform/ProgramDirectory.h"
#include "store/ContactDatabase.h"
#include "store/ContactSchema.h"
#include "support/TestFiles.h"
#include "tree/TreeEditing.h"
#include "tree/TreeTable.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>

namespace {

// Plays one exchange between the command line program and a separate Python client on a live
// Radicale server, then opens the database file to see what arrived. Both clients run as child
// processes through run(), which feeds standard input and hands back the exit code and both output
// streams. The order of steps matters: the first sync fills the address book, the script reads it
// and then changes it, and the second sync has to bring the changes down before the file is opened
// in this process.
struct Finished {
    int exitCode = -1;
    QString out;
    QString err;
};

// The input channel is closed after writing, so a child that reads standard input to its end does
// not wait for more. QProcess goes on collecting both streams during the wait, so a child with
// much output is not held up by a full pipe.
Finished run(const QString& program, const QStringList& args, const QByteArray& input) {
    QProcess p;
    p.start(program, args);
    p.write(input);
    p.closeWriteChannel();
    p.waitForFinished(300000);
    // The exit code of a crashed child means nothing, so -1 takes its place and a comparison with
    // 0 fails.
    return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1,
            QString::fromUtf8(p.readAllStandardOutput()),
            QString::fromUtf8(p.readAllStandardError())};
}

// The other client, a python script of its own (plain HTTP and vobject).
Finished otherClient(const QStringList& args) {
    // The password travels on standard input, not among the arguments, and its line break ends the
    // line for the reader.
    return run(QStringLiteral("/usr/bin/python3"),
               QStringList{QStringLiteral(DAV_TEST_DIR "/second_client.py")} + args,
               QByteArray(RadicaleServer::password) + '\n');
}

} // namespace

class SecondClient : public RadicaleTest {};

// Our sync and another client take turns on one address book: the other reads what we wrote,
// changes a phone, deletes one card (1 of 30: below the tenth that would ask) and adds one
// with a picture;
// our next sync takes all three over.
TEST_F(SecondClient, ReadsOurCardsAndItsChangesComeDown) {
    // The fixture checks for radicale only; vobject is a Python module of its own, and a failed
    // import gives a nonzero exit code.
    if (QProcess::execute(QStringLiteral("/usr/bin/python3"),
                          {QStringLiteral("-c"), QStringLiteral("import vobject")}) != 0)
        GTEST_SKIP() << "python3-vobject is not installed";
    ASSERT_TRUE(server().makeAddressBook(QStringLiteral("/alice/book/"), QStringLiteral("通讯录")));
    const QString book = server().url(QStringLiteral("/alice/book/")).toString();
    const QString user = QString::fromLatin1(RadicaleServer::user);
    const QString file = testfiles::homePath(QStringLiteral("两个客户端.edb"));
    const QString cliPath = QStringLiteral(CLI_PATH);
    ASSERT_EQ(run(cliPath, {QStringLiteral("sample"), file, QStringLiteral("30")}, {}).exitCode, 0);
    // Item 2 (胡娜芳, born 1989-03-20) shows the lunar birthday.
    ASSERT_EQ(run(cliPath,
                  {QStringLiteral("set"), file, QStringLiteral("2"), QStringLiteral("显示农历"),
                   QStringLiteral("1")},
                  {})
                  .exitCode,
              0);
    // Both syncs use exactly these arguments, so the second differs from the first only in what
    // has happened since.
    const QStringList sync{
        QStringLiteral("sync"),   file, QStringLiteral("--url"),           book,
        QStringLiteral("--user"), user, QStringLiteral("--password-file"), QStringLiteral("-")};
    const QByteArray password = QByteArray(RadicaleServer::password) + '\n';
    const Finished first = run(cliPath, sync, password);
    ASSERT_EQ(first.exitCode, 0) << first.err.toStdString();
    // The address book began empty, hence down 0. Only the first two counts are fixed here; the
    // rest of the output may vary.
    EXPECT_TRUE(first.out.startsWith(QStringLiteral("up 30\ndown 0\n"))) << first.out.toStdString();

    const Finished listing = otherClient({QStringLiteral("read"), book, user});
    ASSERT_EQ(listing.exitCode, 0) << listing.err.toStdString();
    // The object is keyed by name, so a size of 30 also shows that no two cards share a name: they
    // would fall together in one key.
    const QJsonObject cards = QJsonDocument::fromJson(listing.out.toUtf8()).object();
    EXPECT_EQ(cards.size(), 30);
    const QJsonObject hu = cards.value(QStringLiteral("胡娜芳")).toObject();
    // Solar in either vCard version's form, lunar in our own property.
    const QStringList bday = hu.value(QStringLiteral("bday")).toVariant().toStringList();
    // Stops the test here, because first() may not be called on an empty list.
    ASSERT_FALSE(bday.isEmpty());
    EXPECT_EQ(QString(bday.first()).remove(u'-'), QStringLiteral("19890320"));
    // Comparing whole lists also rules out a second lunar value. 1989-02-13 is the 13th day of the
    // second lunar month, the same day as the solar 1989-03-20.
    EXPECT_EQ(hu.value(QStringLiteral("lunar")).toVariant().toStringList(),
              QStringList{QStringLiteral("1989-02-13")});
    EXPECT_TRUE(hu.value(QStringLiteral("tel"))
                    .toVariant()
                    .toStringList()
                    .contains(QStringLiteral("13653362092")));

    // After the user come the person whose phone changes with the new number, the person to
    // delete, and the new person with a number.
    const Finished change =
        otherClient({QStringLiteral("change"), book, user, QStringLiteral("唐思"),
                     QStringLiteral("13900000001"), QStringLiteral("潘婷"),
                     QStringLiteral("新朋友"), QStringLiteral("13700000002")});
    ASSERT_EQ(change.exitCode, 0) << change.err.toStdString();

    const Finished second = run(cliPath, sync, password);
    ASSERT_EQ(second.exitCode, 0) << second.err.toStdString();
    // The changed card and the added one make down 2, and the deletion has its own count. Up 0
    // shows that the first sync's cards are not sent again.
    EXPECT_EQ(second.out, QStringLiteral("up 0\ndown 2\ndeleted 1\nconflicts 0\ncalendar 0\n"));

    RecordStore store;
    ContactDatabase db(store, programDirectory());
    ASSERT_TRUE(treeedit::openDatabase(db, file, QString(), {}));
    QHash<QString, int> byName; // 项目名称 → record
    // readText reads the current record, so the store has to be moved to each record first. Of 30
    // persons one went and one came, which leaves 30 names again.
    for (const int record : contact::personsOncePerNumber(store)) {
        store.goToRecord(record);
        byName.insert(store.readText(contact::name), record);
    }
    EXPECT_EQ(byName.size(), 30);
    EXPECT_FALSE(byName.contains(QStringLiteral("潘婷")));
    ASSERT_TRUE(byName.contains(QStringLiteral("唐思")));
    store.goToRecord(byName.value(QStringLiteral("唐思")));
    EXPECT_EQ(store.readText(QStringLiteral("移动电话1")), QStringLiteral("13900000001"));
    ASSERT_TRUE(byName.contains(QStringLiteral("新朋友")));
    store.goToRecord(byName.value(QStringLiteral("新朋友")));
    EXPECT_EQ(store.readText(QStringLiteral("移动电话1")), QStringLiteral("13700000002"));
    // Its picture, in the 3.0 form.
    EXPECT_TRUE(store.currentRecord().bytes(QStringLiteral("照片")).startsWith("\x89PNG"));
    EXPECT_EQ(store.readText(QStringLiteral("常规备注")), QString());
    // Only the end of the path is compared, so the items above the branch for new arrivals may
    // have other names.
    EXPECT_TRUE(treetable::treeItemPath(store, store.readInt(contact::itemIndex))
                    .endsWith(QStringLiteral("同步新增\\新朋友")));
}
