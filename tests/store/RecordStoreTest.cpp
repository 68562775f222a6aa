// SPDX-License-Identifier: GPL-3.0-or-later
#include "SmallTable.h"
#include "store/FieldValue.h"
#include "store/Sqlite.h"

#include <gtest/gtest.h>
#include <map>

namespace {

// Drives a store that keeps several tables open under aliases, one of them current, each with its
// own current record. Each test builds its own store, and calls without an alias act on the table
// that was opened or selected last. Small tables come from makeSmallTable, which leaves the new
// table open and current with 数量 numbered from 1. Where an operation must last, the test closes
// the tables, opens the same path again and repeats the comparison, so a result that is right only
// in memory fails.
const QString nameField = QStringLiteral("名称");
const QString countField = QStringLiteral("数量");

// The two cursors are parked on record 2 of A and record 1 of B, and the reader below is asked for
// other records. If reading moved either cursor, the checks of alias and record number further
// down would fail.
TEST(RecordStore, TableReaderReadsWithoutMovingTheCurrentTableOrRecord) {
    RecordStore store;
    ASSERT_FALSE(makeSmallTable(store, "a.edb", {"甲", "乙", "丙"}, "A").isEmpty());
    ASSERT_FALSE(makeSmallTable(store, "b.edb", {"子", "丑"}, "B").isEmpty());
    ASSERT_TRUE(store.selectTable("A"));
    ASSERT_TRUE(store.goToRecord(2));
    ASSERT_TRUE(store.selectTable("B"));
    ASSERT_TRUE(store.goToRecord(1));

    // B is the current table here, so what this reader returns for A cannot come from the cursor's
    // own table.
    const TableReader a = store.table("A");
    ASSERT_TRUE(a.isOpen());
    EXPECT_EQ(a.count(), 3);
    EXPECT_EQ(a.at(3).text(nameField), "丙");
    // Records count from 1, so 4 is one past the last of the three. The reader answers with an
    // invalid view, not with an error.
    EXPECT_FALSE(a.at(4).isValid());
    EXPECT_EQ(a.find(fieldIs(nameField, "丙")), 3);
    // The second argument is the record where the search begins. 甲 stands only at record 1, so a
    // search from 2 misses, and a miss is 0, which cannot be mistaken for a record number.
    EXPECT_EQ(a.find(fieldIs(nameField, "甲"), 2), 0);
    EXPECT_EQ(a.readIntColumn(countField), std::vector<int>({1, 2, 3}));
    EXPECT_EQ(*a.textColumn(1), std::vector<QString>({"甲", "乙", "丙"}));
    EXPECT_EQ(store.table("B").at(2).text(nameField), "丑");
    // An unknown alias yields a closed reader that counts as empty, so asking it for its count
    // needs no check of isOpen() first.
    EXPECT_FALSE(store.table("无此表").isOpen());
    EXPECT_EQ(store.table("无此表").count(), 0);

    EXPECT_EQ(store.currentAlias(), "B");
    EXPECT_EQ(store.recordNumber(), 1);
    // A's parked position can be seen only once A is current again. This also puts the write below
    // on record 2 of A.
    ASSERT_TRUE(store.selectTable("A"));
    EXPECT_EQ(store.recordNumber(), 2);

    // A write through the cursor is seen by the reader at once, with a new stamp.
    const quint64 stamp = a.stamp();
    // The reader was taken before this write, yet its record 2 must change from 乙 to 新. Comparing
    // stamps is how a holder of older results can notice that they are out of date.
    ASSERT_TRUE(store.writeField(nameField, "新"));
    EXPECT_EQ(a.at(2).text(nameField), "新");
    EXPECT_NE(a.stamp(), stamp);
}

TEST(RecordStore, AliasesCurrentTableAndPerTableCurrentRecord) {
    RecordStore store;
    // The order of the two calls matters: B is made second and is therefore the current table in
    // the checks that follow.
    const QString a = makeSmallTable(store, "a.edb", {"甲", "乙", "丙"}, "A");
    const QString b = makeSmallTable(store, "b.edb", {"子", "丑"}, "B");
    ASSERT_FALSE(a.isEmpty());
    ASSERT_FALSE(b.isEmpty());
    EXPECT_EQ(store.currentAlias(), "B");
    EXPECT_EQ(store.tableFileName(), b);
    EXPECT_EQ(store.recordCount(), 2);

    ASSERT_TRUE(store.selectTable("A"));
    store.goToRecord(3);
    ASSERT_TRUE(store.selectTable("B"));
    store.goToRecord(1);
    ASSERT_TRUE(store.selectTable("A"));
    EXPECT_EQ(store.readText(nameField), "丙"); // each table keeps its own current record
    // A failed selection must leave the current table as it was, so later calls without an alias
    // still reach A.
    EXPECT_FALSE(store.selectTable("无此表"));
    EXPECT_EQ(store.currentAlias(), "A");

    // Without alias the path is the alias; the same file cannot be open twice.
    store.closeTable("A");
    // B is still open at this point, but the store does not fall back to it: closing the current
    // table leaves an empty file name until another table is opened or selected.
    EXPECT_TRUE(store.tableFileName().isEmpty());
    EXPECT_TRUE(store.openTable(a));
    EXPECT_TRUE(store.selectTable(a));
    // The refusal goes by the file, so a fresh alias does not get round it.
    EXPECT_FALSE(store.openTable(a, "again"));
    store.closeTable(a);
    EXPECT_FALSE(store.isOpen(a));
    store.closeAllTables();
    // With no table open the count is 0 and not an error, so a loop over the records simply does
    // not run.
    EXPECT_EQ(store.recordCount(), 0);
}

TEST(RecordStore, NavigationAndFind) {
    RecordStore store;
    const QString path = makeSmallTable(store, "t.edb", {"甲", "乙", "甲", "丁"});
    EXPECT_EQ(store.recordNumber(), 4); // a new record becomes current
    // The position is not kept in the file: it was 4 before closing and is 1 after opening.
    store.closeAllTables();
    ASSERT_TRUE(store.openTable(path));
    EXPECT_EQ(store.recordNumber(), 1); // an opened table starts at its first record
    EXPECT_TRUE(store.goToRecord(4));
    EXPECT_EQ(store.readInt(countField), 4);
    // Going past the last record reports failure but still moves: the cursor leaves record 4 and
    // stands at the end. A missed findRecord differs, as it leaves the position alone.
    EXPECT_FALSE(store.goToRecord(5));
    EXPECT_TRUE(store.atEnd());
    EXPECT_EQ(store.readText(nameField), ""); // past the end reads defaults
    store.goToFirst();
    store.skipRecord();
    EXPECT_EQ(store.recordNumber(), 2);
    // From record 2 a skip of 10 would overshoot the four records, and it stops at the end. The
    // loops in these tests rely on the same rule: atEnd() turns true only after a step beyond the
    // last record, so the last one is visited too.
    store.skipRecord(10);
    EXPECT_TRUE(store.atEnd());

    // findRecord scans from the current record inclusive; a miss leaves the position alone.
    store.goToRecord(3);
    EXPECT_TRUE(store.findRecord(fieldIs(nameField, "甲")));
    EXPECT_EQ(store.recordNumber(), 3);
    // From record 4 on only 丁 is left, and the search does not wrap round to the 甲 at records 1
    // and 3.
    store.goToRecord(4);
    EXPECT_FALSE(store.findRecord(fieldIs(nameField, "甲")));
    EXPECT_EQ(store.recordNumber(), 4);
    store.goToFirst();
    EXPECT_TRUE(store.findRecord(fieldIs(nameField, "乙")));
    EXPECT_EQ(store.recordNumber(), 2);
}

TEST(RecordStore, NeverWrittenFieldsReadAsDefaults) {
    RecordStore store;
    makeSmallTable(store, "t.edb", {});
    // A blank record holds no written values, so each read below has to supply the default of the
    // field's type.
    ASSERT_TRUE(store.addBlankRecord());
    EXPECT_EQ(store.readField(nameField), QVariant(QString()));
    EXPECT_EQ(store.readField(countField), QVariant(0));
    EXPECT_EQ(store.readField("金额"), QVariant(0.0));
    EXPECT_EQ(store.readField("有效"), QVariant(false));
    // Dates are day numbers counted from 30 December 1899, so an unwritten date is day 0 and reads
    // as that day, not as a null date.
    EXPECT_EQ(store.readDate("日期").date(), QDate(1899, 12, 30));
    EXPECT_EQ(store.readField("备注"), QVariant(QString()));
    EXPECT_EQ(store.readField("数据"), QVariant(QByteArray()));
    // An unknown field gives an invalid value, which keeps it apart from a known field that was
    // merely never written.
    EXPECT_FALSE(store.readField("无此字段").isValid());
    // Fields count from 1 while the list from smallFields() is indexed from 0, hence n - 1. Number
    // 8 is one past the seven fields and reads as invalid.
    for (int n = 1; n <= 7; ++n)
        EXPECT_EQ(store.readFieldAt(n), defaultFieldValue(smallFields()[n - 1].type)) << n;
    EXPECT_FALSE(store.readFieldAt(8).isValid());
}

TEST(RecordStore, WritesConvertToTheFieldTypeAndSurviveReopen) {
    struct Case {
        const char* field;
        QVariant written;
        QVariant read;
    };
    // The length is given because the data begins with a zero byte: taken as a C string it would
    // end there and be empty.
    const QByteArray bytes("\x00\x01\xff", 3);
    const QString longText = QString(200, u'长'); // far over the width of 10 bytes: kept whole
    // Text gives its leading number, so "12个" becomes 12. Halves round away from zero: 2.5 becomes
    // 3 and -2.5 becomes -3, where rounding to even would give 2 and -2. Any number other than
    // zero counts as true, as 2 does here. A date is stored as its day number, 1 May 2013 being
    // 41395, and a fraction is the time of day, so 41395.5 is noon.
    const Case cases[] = {
        {"名称", longText, longText},
        {"名称", 2.5, "2.5"},
        {"数量", "12个", 12},
        {"数量", 2.5, 3},
        {"数量", -2.5, -3},
        {"数量", true, 1},
        {"金额", "3.25元", 3.25},
        {"有效", 2, true},
        {"有效", "False", false},
        {"日期", QDate(2013, 5, 1), QVariant::fromValue(OleDate(41395))},
        {"日期", 41395.5, QVariant::fromValue(OleDate(41395.5))},
        {"备注", QStringLiteral("多行\n备注\t制表"), QStringLiteral("多行\n备注\t制表")},
        {"数据", bytes, bytes},
    };
    RecordStore store;
    const QString path = makeSmallTable(store, "t.edb", {});
    for (const Case& c : cases) {
        // Each case gets a record of its own, in the order of the array. The loop after the reopen
        // depends on this when it pairs the first case with record 1, the second with record 2 and
        // so on.
        EXPECT_TRUE(store.addBlankRecord());
        ASSERT_TRUE(store.writeField(c.field, c.written)) << c.field;
        EXPECT_EQ(store.readField(c.field), c.read) << c.field;
    }
    EXPECT_FALSE(store.writeField("无此字段", 1));
    // The file must be closed first, since opening it while it is still open would be refused. The
    // second round of reads then comes from what was stored, not from values left in memory.
    store.closeAllTables();
    ASSERT_TRUE(store.openTable(path, "t"));
    int n = 0;
    for (const Case& c : cases) {
        store.goToRecord(++n);
        EXPECT_EQ(store.readField(c.field), c.read) << "after reopen: " << c.field;
    }
}

TEST(RecordStore, AppendFromMatchesFieldsByName) {
    RecordStore store;
    const QString source = testfiles::homePath("source.edb");
    ASSERT_TRUE(store.createTable(source, {{"名称", FieldType::Text, 20},
                                           {"数量", FieldType::Text, 10}, // other type: converted
                                           {"只在来源", FieldType::Integer, 0},
                                           {"备注", FieldType::Memo, 0}}));
    ASSERT_TRUE(store.openTable(source, "来源"));
    for (const auto& [name, count, memo] :
         {std::tuple("甲", "5", "备注甲"), std::tuple("乙", "6", ""),
          std::tuple("丙", "7", "备注丙")}) {
        EXPECT_TRUE(store.addBlankRecord());
        EXPECT_TRUE(store.writeFields(
            {{nameField, name}, {countField, count}, {"只在来源", 9}, {"备注", memo}}));
    }
    // Made last so that it is the current table: appendFrom names only the source and appends to
    // whichever table is current. Its single record has 数量 1, the first value expected below.
    makeSmallTable(store, "target.edb", {"原有"}, "目标");
    // The condition is asked about source records. It drops 乙, so one old record and two new ones
    // make three. The field 只在来源 has no counterpart in the target and is left out without making
    // the call fail.
    ASSERT_TRUE(
        store.appendFrom("来源", [](const RecordView& r) { return r.text("名称") != "乙"; }));
    EXPECT_EQ(store.recordCount(), 3);
    EXPECT_EQ(column(store, nameField), QStringList({"原有", "甲", "丙"}));
    EXPECT_EQ(column(store, countField), QStringList({"1", "5", "7"}));
    EXPECT_EQ(column(store, "备注"), QStringList({"", "备注甲", "备注丙"}));
    EXPECT_EQ(column(store, "金额"), QStringList({"0", "0", "0"})); // missing in the source
    EXPECT_FALSE(store.appendFrom("无此表"));
}

TEST(RecordStore, ReplaceWhereWithValuesAndExpressions) {
    RecordStore store;
    makeSmallTable(store, "t.edb", {"甲", "乙", "丙", "丁"});
    // With 数量 running from 1 to 4 this picks records 2 and 4. The others must keep what they had.
    const Condition even = [](const RecordView& r) {
        return r.integer("数量") % 2 == 0;
    };
    // For record 2 the count becomes 20, yet 金额 becomes 2 + 0.5 = 2.5 and not 20.5, although it is
    // assigned later in the list. Expressions therefore give the same result in whatever order the
    // assignments stand.
    ASSERT_TRUE(store.replaceWhere(
        even,
        {Assignment("备注", QVariant("偶数")),
         Assignment("数量", Expression([](const RecordView& r) { return r.integer("数量") * 10; })),
         // sees the record before this row's assignments
         Assignment("金额",
                    Expression([](const RecordView& r) { return r.number("数量") + 0.5; }))}));
    EXPECT_EQ(column(store, countField), QStringList({"1", "20", "3", "40"}));
    EXPECT_EQ(column(store, "金额"), QStringList({"0", "2.5", "0", "4.5"}));
    EXPECT_EQ(column(store, "备注"), QStringList({"", "偶数", "", "偶数"}));
    // An empty condition stands for every record, so a wrong field name could touch the whole
    // table. The call is refused and the counts stay as they were.
    EXPECT_FALSE(store.replaceWhere({}, {Assignment("无此字段", QVariant(1))}));
    EXPECT_EQ(column(store, countField), QStringList({"1", "20", "3", "40"}));
}

TEST(RecordStore, DeleteMarksThenPurgeMovesLaterRecordsUp) {
    RecordStore store;
    const QString path = makeSmallTable(store, "t.edb", {"甲", "乙", "丙", "丁", "戊"});
    store.goToRecord(4);
    // This marks records 2 and 4. A marked record keeps its number and can still be visited until
    // the purge, which is why isDeleted() can be asked at record 2.
    ASSERT_TRUE(store.deleteWhere([](const RecordView& r) { return r.integer("数量") % 2 == 0; }));
    EXPECT_EQ(store.recordCount(), 5); // marked, still there
    store.goToRecord(2);
    EXPECT_TRUE(store.isDeleted());
    // The cursor is put behind both marked records. Purging 2 and 4 moves 戊 from record 5 to 3,
    // and the cursor has to follow it there.
    store.goToRecord(5);
    ASSERT_TRUE(store.purgeDeleted());
    EXPECT_EQ(store.recordCount(), 3);
    EXPECT_EQ(store.readText(nameField), "戊"); // the current record moved up with the rest
    EXPECT_EQ(column(store, nameField), QStringList({"甲", "丙", "戊"}));
    store.closeAllTables();
    ASSERT_TRUE(store.openTable(path));
    EXPECT_EQ(column(store, nameField), QStringList({"甲", "丙", "戊"}));
    // Clearing needs no purge afterwards: the count is 0 at once, and still 0 after the reopen.
    ASSERT_TRUE(store.clearTable());
    EXPECT_EQ(store.recordCount(), 0);
    store.closeAllTables();
    ASSERT_TRUE(store.openTable(path));
    EXPECT_EQ(store.recordCount(), 0);
}

TEST(RecordStore, SortIntoOrdersFiltersAndProjects) {
    RecordStore store;
    makeSmallTable(store, "t.edb", {"甲", "乙", "丙", "丁", "戊"});
    // The keys belong to 甲, 乙, 丙, 丁 and 戊 in turn. With 乙 marked as deleted and 丁 refused by the
    // condition, 3, 3 and 1 remain, and descending order gives 甲, 丙, 戊.
    const int keys[] = {3, 1, 3, 2, 1};
    int n = 0;
    // Items in a braced list are evaluated from left to right, so n++ takes effect before arg(n):
    // the first record gets key 3 and the text 备注1. Swapping the two items would shift the numbers
    // by one.
    for (store.goToFirst(); !store.atEnd(); store.skipRecord())
        EXPECT_TRUE(
            store.writeFields({{"金额", keys[n++]}, {"备注", QStringLiteral("备注%1").arg(n)}}));
    store.goToRecord(2);
    EXPECT_TRUE(store.deleteWhere(fieldIs(nameField, "乙"))); // marked records are left out
    const QString sorted = testfiles::homePath("sorted.edb");
    ASSERT_TRUE(store.sortInto(sorted, "金额", false,
                               [](const RecordView& r) { return r.text("名称") != "丁"; },
                               {"名称", "备注", "金额"}));
    // Opening the result makes it the current table, so the checks below look at the copy. It has
    // just the three fields asked for, and fieldName answers with an empty name for the one left
    // out.
    ASSERT_TRUE(store.openTable(sorted));
    EXPECT_EQ(store.fields().size(), 3);
    EXPECT_EQ(store.fieldName("数量"), "");
    EXPECT_EQ(column(store, nameField), QStringList({"甲", "丙", "戊"})); // stable among equal keys
    EXPECT_EQ(column(store, "备注"), QStringList({"备注1", "备注3", "备注5"}));

    // sortInto reads from the current table, so the source has to be selected again. 小表 is the
    // alias it got because none was passed to makeSmallTable.
    ASSERT_TRUE(store.selectTable("小表"));
    EXPECT_FALSE(store.sortInto(sorted, "金额")); // the target is open
    EXPECT_FALSE(store.sortInto(testfiles::homePath("x.edb"), "无此字段"));
    EXPECT_FALSE(store.sortInto(testfiles::homePath("x.edb"), "金额", true, {}, {"无此字段"}));
}

TEST(RecordStore, ReorderByRewritesTheTableInKeyOrder) {
    RecordStore store;
    const QString path = makeSmallTable(store, "t.edb", {"丙", "甲", "丁", "乙", "戊"});
    // The keys follow the names as created: 丙 2, 甲 0, 丁 3, 乙 1, 戊 4. Ascending order is therefore
    // 甲, 乙, 丙, 丁, 戊.
    const int keys[] = {2, 0, 3, 1, 4};
    int n = 0;
    for (store.goToFirst(); !store.atEnd(); store.skipRecord()) {
        EXPECT_TRUE(
            store.writeFields({{"金额", keys[n]}, {"备注", QStringLiteral("注%1").arg(keys[n])}}));
        // Only records 1, 3 and 5 get bytes, namely 丙, 丁 and 戊, with a letter made from their key:
        // c, d and e. As 甲 and 乙 stay empty, a value that did not travel with its row shows up
        // after the reorder.
        if (n % 2 == 0) {
            EXPECT_TRUE(store.writeField("数据", QByteArray(3, char('a' + keys[n]))));
        }
        ++n;
    }
    // Set before the reorder, so that the rows are rewritten in a table that has a password. The
    // reopen below must then pass the same one.
    EXPECT_TRUE(store.setPassword("pw"));
    store.goToRecord(1); // 丙 stays current wherever it moves
    ASSERT_TRUE(store.reorderBy("金额"));
    EXPECT_EQ(store.readText(nameField), "丙");
    EXPECT_EQ(store.recordNumber(), 3);
    const QStringList names = {"甲", "乙", "丙", "丁", "戊"};
    EXPECT_EQ(column(store, nameField), names);
    ASSERT_TRUE(store.reorderBy("金额")); // already in order: nothing to do
    store.closeAllTables();
    ASSERT_TRUE(store.openTable(path, "t", "pw"));
    EXPECT_EQ(column(store, nameField), names);
    EXPECT_EQ(column(store, "备注"), QStringList({"注0", "注1", "注2", "注3", "注4"}));
    EXPECT_EQ(column(store, "数据"), QStringList({"", "", "ccc", "ddd", "eee"}));
    EXPECT_FALSE(store.reorderBy("无此字段"));
}

// Inserting again and again at the same place exhausts the gaps between order values; the
// order must still survive a reopen.
TEST(RecordStore, RepeatedInsertsAtOnePlaceKeepTheirOrder) {
    RecordStore store;
    const QString path = makeSmallTable(store, "t.edb", {"首", "尾"});
    store.goToRecord(1);
    // The keys 0 and 1000 fence in the place of insertion. Each new row gets a key one lower than
    // the last, from 999 down to 940, and so lands directly behind 首 and before the rows inserted
    // earlier.
    EXPECT_TRUE(store.writeField("金额", 0));
    store.goToRecord(2);
    EXPECT_TRUE(store.writeField("金额", 1000));
    // Halving the gap between 1 and 2 uses up the precision of a double after 52 steps, so sixty
    // inserts at one place go beyond what plain halving can keep apart.
    for (int i = 1; i <= 60; ++i) {
        // The new row starts at the end and is current, which is why writeFields reaches it. Only
        // the reorder then moves it to its place.
        EXPECT_TRUE(store.addBlankRecord());
        EXPECT_TRUE(store.writeFields({{nameField, QString::number(i)}, {"金额", 1000 - i}}));
        ASSERT_TRUE(store.reorderBy("金额"));
    }
    const QStringList inMemory = column(store, nameField);
    EXPECT_EQ(inMemory.first(), "首");
    EXPECT_EQ(inMemory.at(1), "60");
    EXPECT_EQ(inMemory.last(), "尾");
    store.closeAllTables();
    ASSERT_TRUE(store.openTable(path));
    EXPECT_EQ(column(store, nameField), inMemory);
}

// Blocks pasted again and again at one place of a large table respread the order values of a
// few neighbours now and then, never of the whole table, and the order survives a reopen.
TEST(RecordStore, RepeatedBlocksAtOnePlaceRewriteFewRows) {
    RecordStore store;
    QStringList names;
    for (int i = 0; i < 500; ++i)
        names << QString::number(i);
    const QString path = makeSmallTable(store, "t.edb", names);
    // Keys become 2, 4, 6 and so on, which leaves room between 200 at row 100 and 202 at row 101
    // for the pasted blocks.
    ASSERT_TRUE(store.replaceWhere({}, {Assignment("金额", Expression([](const RecordView& r) {
                                                       return QVariant(r.recordNumber() * 2.0);
                                                   }))}));
    // Reads the order values over a connection of its own, which sees only committed data. It must
    // therefore run before the action begins and after its commit. Keying by seq lets one row be
    // compared with itself wherever it stands.
    auto orderValues = [&] {
        SqlConnection conn;
        std::map<qint64, double> ords;
        EXPECT_TRUE(conn.open(path, false, QByteArray()));
        SqlStatement q(conn.handle(), QStringLiteral("SELECT seq, ord FROM records"));
        while (q.step() == SQLITE_ROW)
            ords[q.columnInt(0)] = q.columnDouble(1);
        return ords;
    };
    std::size_t totalRewritten = 0;
    // The keys of a round start at 200 + 1 / (round + 1): 200.5 in round 1, about 200.333 in round
    // 2. Each block thus falls behind row 100 and ahead of all earlier blocks, while the tiny
    // share of i keeps its own rows in order.
    for (int round = 1; round <= 40; ++round) {
        const std::map<qint64, double> before = orderValues();
        RecordStore::Action action(store);
        // Just after the 100th row, before the blocks pasted earlier.
        for (int i = 0; i < 50; ++i)
            ASSERT_TRUE(store.addRecord({{nameField, QStringLiteral("块%1-%2").arg(round).arg(i)},
                                         {"金额", 200.0 + (1.0 + i * 1e-6) / (round + 1)}}));
        ASSERT_TRUE(store.reorderBy("金额"));
        ASSERT_TRUE(action.commit());
        const std::map<qint64, double> after = orderValues();
        std::size_t rewritten = 0;
        // Only rows that existed before the round are compared, so the 50 new ones do not count as
        // rewritten. at() throws for a missing seq, which means a reorder must keep the seq of
        // each row.
        for (const auto& [seq, ord] : before)
            rewritten += after.at(seq) != ord ? 1 : 0;
        // Fewer than a quarter of the earlier rows may change: at most 124 of the 500 in round 1.
        EXPECT_LT(rewritten * 4, before.size()) << "round " << round;
        totalRewritten += rewritten;
    }
    EXPECT_LT(totalRewritten, 2000u); // all 40 rounds together: less than the table once
    const QStringList inMemory = column(store, nameField);
    // The list is indexed from 0, so 100 is the record right behind the 100th row, where the first
    // row of the last block belongs.
    EXPECT_EQ(inMemory.at(100), "块40-0");
    EXPECT_EQ(inMemory.last(), "499");
    store.closeAllTables();
    ASSERT_TRUE(store.openTable(path));
    EXPECT_EQ(column(store, nameField), inMemory);
}

TEST(RecordStore, CopyIntoReplacesContentAndFields) {
    RecordStore store;
    const QString target = makeSmallTable(store, "target.edb", {"旧一", "旧二", "旧三"}, "旧");
    // A table can be replaced only while it is closed, so the old one is released before the copy.
    store.closeTable("旧");
    const QString other = testfiles::homePath("other.edb");
    ASSERT_TRUE(
        store.createTable(other, {{"姓名", FieldType::Text, 30}, {"照片", FieldType::Bytes, 0}}));
    ASSERT_TRUE(store.openTable(other, "新"));
    EXPECT_TRUE(store.addBlankRecord());
    EXPECT_TRUE(store.writeFields({{"姓名", "张三"}, {"照片", QByteArray(5000, 'x')}}));
    // The current table is the source and the path names what gets replaced. Two fields and one
    // record afterwards, instead of seven and three, show that nothing of the old content is
    // merged in.
    ASSERT_TRUE(store.copyInto(target));
    ASSERT_TRUE(store.openTable(target, "旧"));
    EXPECT_EQ(store.fields().size(), 2);
    EXPECT_EQ(store.recordCount(), 1);
    EXPECT_EQ(store.readText("姓名"), "张三");
    EXPECT_EQ(store.readBytes("照片"), QByteArray(5000, 'x'));
    EXPECT_FALSE(store.copyInto(target)); // cannot replace an open table
}

TEST(RecordStore, MaxMinAndFieldNames) {
    RecordStore store;
    makeSmallTable(store, "t.edb", {"甲", "乙", "丙"});
    EXPECT_EQ(store.maxOf(countField), 3);
    EXPECT_EQ(store.minOf(countField), 1);
    // When no record matches, the result is 0, which a caller cannot tell from a real maximum of
    // 0.
    EXPECT_EQ(store.maxOf(countField, fieldIs(nameField, "无")), 0);
    EXPECT_EQ(store.minOf([](const RecordView& r) { return -r.number("数量"); }), -3);
    // The computed values are -1, -2 and -3. A maximum that started from 0 instead of the first
    // value would wrongly give 0 here.
    EXPECT_EQ(store.maxOf([](const RecordView& r) { return -r.number("数量"); }), -1);

    EXPECT_EQ(store.fieldName("名称"), "名称");
    EXPECT_EQ(store.fieldName("姓名"), "");
    EXPECT_FALSE(store.renameField("名称", "数量"));               // taken
    // The limit of 16 bytes counts two for a Chinese character, as in GBK, not three as in UTF-8.
    // Nine characters are too long and eight just fit; createTable below applies the same limit.
    EXPECT_FALSE(store.renameField("名称", "一二三四五六七八九")); // 18 bytes
    EXPECT_FALSE(store.renameField("无此字段", "新名"));
    EXPECT_TRUE(store.renameField("名称", "一二三四五六七八")); // 16 bytes
    store.goToFirst();
    EXPECT_EQ(store.readText("一二三四五六七八"), "甲");
    EXPECT_FALSE(store.createTable(testfiles::homePath("bad.edb"),
                                   {{"一二三四五六七八九", FieldType::Text, 1}}));
    // Names that differ only in case count as the same field, so the table is refused even though
    // the two types differ.
    EXPECT_FALSE(store.createTable(testfiles::homePath("bad.edb"),
                                   {{"a", FieldType::Text, 1}, {"A", FieldType::Integer, 0}}));
}

} // namespace

// A large table's memo scan is split over two connections: every stored text is still handed
// on once, to its own record, wherever the record stands, and an open action's uncommitted
// text is the one seen.
TEST(RecordStore, MemoScanOfALargeTableVisitsEachTextOnce) {
    RecordStore store;
    const QString path = testfiles::homePath("大表.edb");
    ASSERT_TRUE(store.createTable(path, smallFields()));
    ASSERT_TRUE(store.openTable(path, "t"));
    const int rows = 20500;
    {
        RecordStore::Action action(store);
        for (int n = 1; n <= rows; ++n) {
            EXPECT_TRUE(store.addBlankRecord());
            // Negated keys turn the order round: after the sort, record r holds the row numbered
            // 20501 - r.
            EXPECT_TRUE(store.writeFields({{"数量", n}, {"金额", -n}}));
            // Every fifth row gets no memo, which leaves 4100 records that the scan must not visit
            // at all.
            if (n % 5 != 0) {
                EXPECT_TRUE(store.writeField("备注", QStringLiteral("注%1").arg(n)));
            }
        }
        ASSERT_TRUE(action.commit());
    }
    ASSERT_TRUE(store.setPassword("pw"));
    ASSERT_TRUE(store.reorderBy("金额")); // the records now stand in the reverse of their rows
    const auto scan = [&] {
        // One slot more than there are rows lets the record number, which starts at 1, serve as
        // the index. Slot 0 stays unused.
        std::vector<QString> texts(rows + 1);
        std::vector<int> visits(rows + 1, 0);
        EXPECT_TRUE(store.scanMemoTexts({6}, [&](int record, int field, QStringView text) {
            EXPECT_EQ(field, 6);
            texts[static_cast<std::size_t>(record)] = text.toString();
            ++visits[static_cast<std::size_t>(record)];
        }));
        int wrong = 0;
        for (int record = 1; record <= rows; ++record) {
            store.goToRecord(record);
            const QString expected = store.readText("备注");
            // A record counts as wrong if it was visited twice, missed, or visited without having
            // a text, or if the text belongs to another record. The expected text is read through
            // the cursor, so it includes uncommitted changes.
            wrong += visits[static_cast<std::size_t>(record)] != (expected.isEmpty() ? 0 : 1) ||
                     texts[static_cast<std::size_t>(record)] != expected;
        }
        return wrong;
    };
    EXPECT_EQ(scan(), 0);
    RecordStore::Action action(store);
    // Touches records 2, 1002 and so on up to 20002, spread over the whole table. The action is
    // still open during the second scan, so a scan that read only committed data would return the
    // old texts.
    for (int record = 2; record <= rows; record += 1000) {
        store.goToRecord(record);
        ASSERT_TRUE(store.writeField("备注", QStringLiteral("改过")));
    }
    EXPECT_EQ(scan(), 0);
}

// Reordering moves every in-memory column along with its rows, cycle by cycle: two cycles and
// a fixed point here, with columns that end early (a value only in the first rows).
TEST(RecordStore, ReorderMovesShortColumnsWithTheirRows) {
    RecordStore store;
    const QString path = makeSmallTable(store, "t.edb", {"甲", "乙", "丙", "丁", "戊", "己"});
    // 甲 and 乙 swap places, 丙, 丁 and 戊 move round in a ring (3 to 5, 4 to 3, 5 to 4), and 己 stays
    // at 6.
    const int keys[] = {1, 0, 4, 2, 3, 5}; // new order: 乙 甲 丁 戊 丙 己
    int n = 0;
    for (store.goToFirst(); !store.atEnd(); store.skipRecord())
        EXPECT_TRUE(store.writeField("金额", keys[n++]));
    // Only record 1 gets a truth value and only record 3 a date, so the later rows have nothing in
    // these columns. After the reorder True must stand at record 2 with 甲, and day 100 at record 5
    // with 丙, beyond where the dates ended before.
    store.goToRecord(1);
    EXPECT_TRUE(store.writeField("有效", true));
    store.goToRecord(3);
    EXPECT_TRUE(store.writeField("日期", QVariant::fromValue(OleDate(100))));
    ASSERT_TRUE(store.reorderBy("金额"));
    const QStringList names = {"乙", "甲", "丁", "戊", "丙", "己"};
    // Used twice with the same expectations, since memory and file must agree after the move. The
    // argument tells which of the two failed.
    const auto check = [&](const char* when) {
        EXPECT_EQ(column(store, nameField), names) << when;
        EXPECT_EQ(column(store, countField), QStringList({"2", "1", "4", "5", "3", "6"})) << when;
        EXPECT_EQ(column(store, "有效"),
                  QStringList({"False", "True", "False", "False", "False", "False"}))
            << when;
        QStringList dates;
        for (store.goToFirst(); !store.atEnd(); store.skipRecord())
            dates << QString::number(store.readDate("日期").days());
        EXPECT_EQ(dates, QStringList({"0", "0", "0", "0", "100", "0"})) << when;
    };
    check("in memory");
    store.closeAllTables();
    ASSERT_TRUE(store.openTable(path, "t"));
    check("after reopen");
}
