// SPDX-License-Identifier: GPL-3.0-or-later
#include "store/ContactDatabase.h"
#include "store/ContactSchema.h"
#include "store/RecordStore.h"
#include "support/CliRun.h"
#include "support/TestFiles.h"
#include "tree/TreeEditing.h"

#include <QProcess>
#include <QThread>
#include <gtest/gtest.h>

namespace {

// Two records, one filled and one left blank, with the password set last. The store is local, so
// it is destroyed before the caller runs the tool on the returned path.
QString makeContacts(const QString& password) {
    RecordStore store;
    const QString path = testfiles::homePath("人际.edb");
    createContactTable(store, path);
    store.openTable(path, "人际库");
    EXPECT_TRUE(store.addBlankRecord());
    // One value for each way of printing: text, date with time, flag, text holding a line break,
    // tab and backslash, raw bytes and a negative number.
    EXPECT_TRUE(store.writeFields({{"姓名", "张三"},
                                   {"出生日", QDateTime(QDate(2013, 5, 1), QTime(8, 5))},
                                   {"生日准确", true},
                                   {"常规备注", "第一行\n第二行\t制表\\反斜"},
                                   {"照片", QByteArray(1234, 'p')},
                                   {"星级", -2}}));
    EXPECT_TRUE(store.addBlankRecord());
    EXPECT_TRUE(store.setPassword(password));
    return path;
}

TEST(CliDump, OneLinePerRecordInSchemaOrder) {
    const QString path = makeContacts(QString());
    const CliRun run = runCli({"dump", path});
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    // Splitting on line breaks gives one entry per record only because breaks inside a text are
    // printed escaped; the same goes for tabs between the pairs.
    const QStringList lines = run.out.split(u'\n', Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), 2);
    const QStringList pairs = lines[0].split(u'\t');
    ASSERT_EQ(pairs.size(), 96);
    EXPECT_EQ(pairs[0], "姓名=张三");
    EXPECT_EQ(pairs[2], "出生日=2013年5月1日8时5分");
    EXPECT_EQ(pairs[4], "生日准确=1");
    // The output holds a backslash followed by n or t, and a backslash in the text is doubled, so
    // the three stay distinguishable.
    EXPECT_EQ(pairs[59], "常规备注=第一行\\n第二行\\t制表\\\\反斜");
    // Binary fields print their length in bytes, here 1234, not their content.
    EXPECT_EQ(pairs[63], "照片=1234");
    EXPECT_EQ(pairs[75], "星级=-2");
    // The blank record's date prints as day zero of OLE Automation dates, without hour and minute.
    EXPECT_EQ(lines[1].split(u'\t')[2], "出生日=1899年12月30日");
}

// No password given is exit 2, a wrong one exit 1. The file ends in a line break and the standard
// input does not, yet both open the database, so that break is no part of the password.
TEST(CliDump, PasswordOnlyFromAFileOrStandardInput) {
    const QString path = makeContacts(QStringLiteral("口令"));
    EXPECT_EQ(runCli({"dump", path}).exitCode, 2);
    const QString passwordFile = testfiles::homePath("pw.txt");
    testfiles::writeAll(passwordFile, QStringLiteral("口令\n").toUtf8());
    const CliRun fromFile = runCli({"dump", path, "--password-file", passwordFile});
    EXPECT_EQ(fromFile.exitCode, 0);
    EXPECT_TRUE(fromFile.out.startsWith("姓名=张三\t"));
    const CliRun fromStdin =
        runCli({"dump", path, "--password-file", "-"}, QStringLiteral("口令").toUtf8());
    EXPECT_EQ(fromStdin.out, fromFile.out);
    testfiles::writeAll(passwordFile, "wrong");
    EXPECT_EQ(runCli({"dump", path, "--password-file", passwordFile}).exitCode, 1);
}

TEST(CliTree, NewThenTreeFollowsTheGroupSetting) {
    // Written before new runs. The empty entries and the blank after 供应商 must vanish, which leaves
    // two groups.
    testfiles::writeAll(testfiles::homePath("SET.INI"),
                        QStringLiteral("[GROUP]\r\nsetup=、客户、、供应商 、\r\n").toUtf8());
    const QString path = testfiles::homePath("新.edb");
    ASSERT_EQ(runCli({"new", path}).exitCode, 0);
    const CliRun run = runCli({"tree", path});
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    // Columns are position, 项目编号, icon and name, indented by two spaces per level.
    EXPECT_EQ(run.out, "0 1 0 我\n  1 2 4 客户\n  2 3 4 供应商\n");
}

// Commands name items by position, and positions shift after each edit, so every step depends on
// the ones before it.
TEST(CliTree, EditingCommands) {
    const QString path = testfiles::homePath("编辑.edb");
    ASSERT_EQ(runCli({"new", path}).exitCode, 0);
    // new uses numbers 1 to 4, so the person gets 5; as child of position 2 it lands at 3. The
    // blank in a person's name is dropped, while the group 家 人 below keeps its own.
    EXPECT_EQ(runCli({"add", path, "2", "male", "张 三"}).out, "项目索引=3 项目编号=5\n");
    ASSERT_EQ(runCli({"add", path, "-1", "group", "另组"}).exitCode, 0);
    ASSERT_EQ(runCli({"rename", path, "1", "家 人"}).exitCode, 0);
    // The copy keeps number 5, being the same person in a second place. It takes position 2 and
    // pushes 同事 from 4 to 5, the position the next command names.
    ASSERT_EQ(runCli({"copy-paste", path, "3", "1", "child"}).exitCode, 0);
    ASSERT_EQ(runCli({"cut-paste", path, "5", "0", "before"}).exitCode, 0); // 同事 before 我
    ASSERT_EQ(runCli({"delete", path, "5"}).exitCode, 0);                   // 张三 under 朋友
    // The add opened 朋友 (icon 6); deleting its only child closed it again.
    EXPECT_EQ(runCli({"tree", path}).out,
              "0 4 4 同事\n1 1 0 我\n  2 2 4 家 人\n    3 5 0 张三\n  4 3 4 朋友\n5 6 4 另组\n");
    // 我 already follows 同事 here; a move to the place an item has is still a success.
    EXPECT_EQ(runCli({"cut-paste", path, "1", "0", "after"}).exitCode, 0);
    EXPECT_EQ(runCli({"delete", path, "99"}).exitCode, 2);
    EXPECT_EQ(runCli({"add", path, "0", "robot", "x"}).exitCode, 2);
}

TEST(CliLunar, PrintsTheLunarDateAndSigns) {
    // This day opens the leap second month of 2023, so month 2 comes with leap=1.
    EXPECT_EQ(
        runCli({"lunar", "2023-03-22"}).out,
        "lunar_year=2023\nlunar_month=2\nlunar_day=1\nleap=1\nzodiac=兔\nconstellation=牡羊座\n");
    // The day before the lunar year 1901 began: the lunar values are zero and the zodiac unknown,
    // but the constellation still comes from the solar date.
    EXPECT_EQ(
        runCli({"lunar", "1901-02-18"}).out,
        "lunar_year=0\nlunar_month=0\nlunar_day=0\nleap=0\nzodiac=未知\nconstellation=水瓶座\n");
    EXPECT_EQ(runCli({"lunar", "2023-02-30"}).exitCode, 2);
}

TEST(CliSample, EncryptedSampleOpensOnlyWithItsPasswordAndHoldsTheSameRecords) {
    const QString plain = testfiles::homePath("示例.edb");
    const QString locked = testfiles::homePath("示例密.edb");
    const QString passwordFile = testfiles::homePath("pw.txt");
    testfiles::writeAll(passwordFile, QStringLiteral("示例口令\n").toUtf8());
    ASSERT_EQ(runCli({"sample", plain, "3"}).exitCode, 0);
    ASSERT_EQ(runCli({"sample", locked, "3", "--password-file", passwordFile}).exitCode, 0);
    EXPECT_FALSE(RecordStore::isEncrypted(plain));
    EXPECT_TRUE(RecordStore::isEncrypted(locked));

    EXPECT_EQ(runCli({"dump", locked}).exitCode, 2);
    const CliRun opened = runCli({"dump", locked, "--password-file", passwordFile});
    ASSERT_EQ(opened.exitCode, 0) << opened.err.toStdString();
    EXPECT_EQ(opened.out.count(u'\n'), 5); // 我, one group, three persons
    // Both samples were made with the same count, so their dumps can be compared as a whole.
    EXPECT_EQ(opened.out, runCli({"dump", plain}).out);
    testfiles::writeAll(passwordFile, "wrong");
    EXPECT_EQ(runCli({"dump", locked, "--password-file", passwordFile}).exitCode, 1);
    EXPECT_EQ(
        runCli({"sample", locked, "3", "--password-file", testfiles::homePath("无.txt")}).exitCode,
        2);
}

// A tree edit killed at any moment leaves the tree as it was before or after, never half
// renumbered.
TEST(CliTree, KilledAddLeavesASoundTree) {
    const QString path = testfiles::homePath("大.edb");
    ASSERT_EQ(runCli({"sample", path, "3000"}).exitCode, 0);
    // Every round works on the file the previous one left, so damage from an earlier kill would
    // show up later too.
    for (int round = 0; round < 8; ++round) {
        QProcess add;
        add.start(QStringLiteral(CLI_PATH),
                  {"add", path, "1", "male", QStringLiteral("新%1").arg(round)});
        ASSERT_TRUE(add.waitForStarted());
        // The delay grows from 20 to 125 ms, so the kills fall at different stages of the add; one
        // that comes after its end is fine as well.
        QThread::msleep(static_cast<unsigned long>(20 + 15 * round));
        // On Unix this is SIGKILL, which the tool cannot catch, so none of its own cleanup runs.
        add.kill();
        add.waitForFinished();
        RecordStore store;
        ContactDatabase db(store, testfiles::homePath("work"));
        ASSERT_TRUE(db.open(path, QString())) << "round " << round;
        EXPECT_EQ(treeedit::checkInvariants(db), "") << "round " << round;
    }
}

} // namespace
