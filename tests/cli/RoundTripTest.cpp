// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/CliRun.h"
#include "support/TestFiles.h"

#include <QHash>
#include <gtest/gtest.h>

namespace {

using Record = QHash<QString, QString>;

// The records of a database in table order, field → value as dump writes them.
std::vector<Record> dumpedRecords(const QString& path) {
    std::vector<Record> records;
    const CliRun run = runCli({"dump", path});
    // ASSERT needs a function returning void, so a failed dump is recorded here and the caller's
    // size checks stop the test.
    EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
    // One line is one record and tabs part its fields, so the parsing relies on dump never writing
    // a raw tab or line feed inside a value.
    for (const QString& line : run.out.split(u'\n', Qt::SkipEmptyParts)) {
        Record record;
        for (const QString& pair : line.split(u'\t')) {
            // Splitting at the first = keeps later ones in the value: a=b=c gives field a with
            // value b=c.
            const qsizetype at = pair.indexOf(u'=');
            record.insert(pair.left(at), pair.mid(at + 1));
        }
        records.push_back(record);
    }
    return records;
}

bool isPerson(const Record& r) {
    // A record without 图片索引 yields an empty string and is not a person. 我 is kept out by its name,
    // whatever its 图片索引.
    return (r.value("图片索引") == "0" || r.value("图片索引") == "2") &&
           r.value("项目名称") != "我";
}

// All 54 export items of 1,000 sample persons (every item filled, some values with commas,
// quotes, line breaks and leading zeros) go out as CSV, .xls and .xlsx and come back into a new
// database equal, item for item. 年龄 is left out: it is computed from the birthday.
TEST(RoundTrip, EveryExportItemComesBack) {
    const QString source = testfiles::homePath("往返.edb");
    ASSERT_EQ(runCli({"sample", source, "1000", "--every-item"}).exitCode, 0);
    const std::vector<Record> all = dumpedRecords(source);
    std::vector<Record> persons;
    QStringList scope;
    for (const Record& r : all)
        if (isPerson(r)) {
            persons.push_back(r);
            // The scope lists the persons by 项目编号 in dump order. The comparison below pairs
            // records by index, so export and import must keep that order.
            scope << r.value("项目编号");
        }
    ASSERT_EQ(persons.size(), 1000u);
    const QStringList items =
        QString("姓名,性别,年龄,公历生日,婚姻,英文名,网名,昵称,身高体重,爱好,特长,"
                "学历,毕业院校,配偶,家庭成员,国家地区,家庭邮编,家庭住址,称呼称谓,"
                "与己关系,居住地址,工作地址,通讯地址,家庭电话,家庭传真,移动电话1,"
                "移动电话2,个人电邮1,个人电邮2,QQ1,QQ2,MSN,UC,个人主页1,个人主页2,"
                "职业类型,单位名称,单位邮编,单位地址,职业,职位,部门,办公室,领导,"
                "同事,工作内容,单位电话1,单位电话2,单位传真1,单位传真2,单位电邮1,"
                "单位电邮2,单位主页1,单位主页2")
            .split(u',');
    // Guards the joined literal above: a comma lost at a line end would fuse two items into one
    // and give 53.
    ASSERT_EQ(items.size(), 54);
    // Export items whose field in the dump has another name. The rest fall back to their own name
    // in the lookup below. A missing field reads as empty, so a wrong name here would compare
    // nothing.
    const QHash<QString, QString> fieldOf{{"公历生日", "出生日"}, {"家庭邮编", "家址邮编"}};

    for (const char* name : {"往返.csv", "往返.xls", "往返.xlsx"}) {
        SCOPED_TRACE(name);
        const QString file = testfiles::homePath(name);
        // Both .xls and .xlsx go through the same pair of commands and differ in the file name
        // alone.
        const bool csv = QString(name).endsWith(".csv");
        CliRun run = runCli({csv ? "export-csv" : "export-xls", source, file, "--items",
                             items.join(u','), "--scope", scope.join(u',')});
        ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
        // The format is part of the name, as in 往返.csv.edb, so each import starts from its own
        // empty database.
        const QString target = testfiles::homePath(QString(name) + ".edb");
        ASSERT_EQ(runCli({"new", target}).exitCode, 0);
        run = runCli({csv ? "import-csv" : "import-xls", target, file});
        ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
        EXPECT_EQ(run.out, "1000\n");
        std::vector<Record> back;
        for (const Record& r : dumpedRecords(target))
            if (isPerson(r))
                back.push_back(r);
        // Must stop the test on a mismatch, because the loop indexes back by the positions in
        // persons.
        ASSERT_EQ(back.size(), persons.size());
        int differences = 0;
        for (std::size_t p = 0; p < persons.size(); ++p)
            for (const QString& item : items) {
                if (item == "年龄")
                    continue;
                const QString field = fieldOf.value(item, item);
                // The counter rises on a mismatch alone, and the first five are spelled out. With
                // 8 mismatches the log shows five messages and the final check reports 8.
                if (back[p].value(field) != persons[p].value(field) && ++differences <= 5)
                    ADD_FAILURE() << "person " << p << " " << field.toStdString() << ": "
                                  << persons[p].value(field).toStdString() << " became "
                                  << back[p].value(field).toStdString();
            }
        EXPECT_EQ(differences, 0);
    }
}

} // namespace
