// SPDX-License-Identifier: GPL-3.0-or-later
#include "ExchangeFixture.h"

#include "exchange/VcardImport.h"
#include "exchange/VcardWriter.h"
#include "platform/LunarCalendar.h"
#include "store/OleDate.h"

#include <QFile>
#include <QJsonObject>
#include <QTemporaryDir>

namespace {

using vcardwriter::Version;

// Writes three persons from a database to a vCard file, in version 4.0 and 3.0, and checks the
// file from two sides: imported again through vcardimport, and read by python3-vobject in a
// separate process. The fixture fills the database before each test and keeps the persons'
// numbers; the export takes them in a fixed order, and the checks find the cards by that order. Li
// Ming's field list is both the input and the expected result of the round trip, so a field added
// there is checked on the way back too.
const QByteArray portrait = QByteArray("\x89PNG\r\n\x1A\n", 8) + QByteArray(5000, '\x07');

// Every field a card carries, with values that need escaping, folding and both calendars.
// (Built when asked: the date conversion has statics of its own.)
QList<std::pair<QString, QVariant>> liMingFields() {
    // The order counts: the reader test takes the note by its position, 40, so a field put in
    // before it shifts that index. The note holds a comma, a semicolon, a backslash and a line
    // break, which vCard text escapes, and its 60 repeated characters take 180 bytes in UTF-8,
    // more than one 75-byte line holds.
    return {
        {"姓名", "李明"},
        {"性别", 1},
        {"出生日", QVariant::fromValue(OleDate::fromDate(QDate(1984, 11, 27)))}, // lunar 10L-05
        {"显示农历", true},
        {"生日准确", true},
        {"英文名", "Li Ming"},
        {"网名", "明月"},
        {"昵称", "小明"},
        {"国家地区", "中国"},
        {"家址邮编", "310000"},
        {"家庭住址", "杭州市西湖区文三路1号; 3楼, 301室"},
        {"居住地址", "杭州市滨江区"},
        {"工作地址", "杭州市上城区"},
        {"通讯地址", "杭州市邮政信箱8号"},
        {"家庭电话", "0571-1111"},
        {"家庭传真", "0571-2222"},
        {"移动电话1", "13800000001"},
        {"移动电话2", "13800000002"},
        {"个人电邮1", "li@home.cn"},
        {"个人电邮2", "li2@home.cn"},
        {"QQ1", "10001"},
        {"QQ2", "10002"},
        {"MSN", "li@msn.example"},
        {"UC", "uc123"},
        {"个人主页1", "http://li.example.cn"},
        {"个人主页2", "http://li2.example.cn"},
        {"单位名称", "西湖科技"},
        {"单位邮编", "310012"},
        {"单位地址", "杭州市文一路9号"},
        {"职业", "工程师"},
        {"职位", "主任"},
        {"部门", "研发部"},
        {"单位电话1", "0571-3333"},
        {"单位电话2", "0571-4444"},
        {"单位传真1", "0571-5555"},
        {"单位传真2", "0571-6666"},
        {"单位电邮1", "li@corp.cn"},
        {"单位电邮2", "li2@corp.cn"},
        {"单位主页1", "http://corp.example.cn"},
        {"单位主页2", "http://corp2.example.cn"},
        {"常规备注", QString("第一行，含逗号, 分号; 反斜杠\\\n第二行") + QString(60, u'长')},
        {"照片", portrait},
    };
}

class VcardExportTest : public ExchangeFixture {
protected:
    void SetUp() override {
        // The base fixture goes first, as add() already works on its db and store.
        ExchangeFixture::SetUp();
        li = add("李明", liMingFields());
        wang = add("王芳", {{"姓名", "王芳"},
                            {"性别", 2},
                            {"出生日", QVariant::fromValue(OleDate::fromDate(QDate(1990, 2, 28)))},
                            {"生日准确", true},
                            {"移动电话1", "13900000000"}});
        // A birthday known without its year.
        noYear = add("赵六", {{"姓名", "赵六"},
                              {"出生日", QVariant::fromValue(OleDate::fromDate(QDate(1604, 7, 9)))},
                              {"生日准确", false}});
    }
    int add(const QString& name, const QList<std::pair<QString, QVariant>>& fields) {
        const treeedit::Placement place = treeedit::lastChildOf(db, 1);
        const int number =
            treeedit::insertItemRecord(db, name, place.position, place.parent, contact::MaleIcon);
        // The store has to stand on the new record before writeFields, which is given no number.
        // EXPECT is used because gtest's ASSERT macros cannot return from a function with a
        // result.
        EXPECT_TRUE(db.goToPerson(number));
        EXPECT_TRUE(store.writeFields(fields));
        // The item was inserted with the male icon, so a woman's two picture indexes are set here;
        // the round trip expects 图片索引 2 back. The match needs the int 2, as the pair holds a
        // QVariant.
        if (fields.contains({"性别", 2})) {
            EXPECT_TRUE(store.writeFields({{"图片索引", 2}, {"选中图片索引", 3}}));
        }
        return number;
    }
    QString exported(Version version) {
        const QString path = out.filePath(version == Version::V40 ? "名片4.vcf" : "名片3.vcf");
        // The file closes when the function returns, so its buffer is on disk before a reader
        // opens the path.
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(vcardwriter::cardsOf(store, {li, wang, noYear}, version, "数据库甲"));
        return path;
    }
    // Runs vcards.py (Debian's interpreter, with python3-vobject).
    static QJsonArray readByVobject(const QString& path) {
        QProcess p;
        p.start("/usr/bin/python3", {EXCHANGE_TEST_DIR "/vcards.py", path});
        p.waitForFinished(60000);
        EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
        // Output that is no JSON array turns into an empty one, which the caller's check for three
        // cards catches.
        return QJsonDocument::fromJson(p.readAllStandardOutput()).array();
    }
    int li = 0, wang = 0, noYear = 0;
    QTemporaryDir out;
};

// Imported again, every card gives the same person: every field the card carries.
TEST_F(VcardExportTest, RoundTripGivesTheSamePersons) {
    for (Version version : {Version::V40, Version::V30}) {
        SCOPED_TRACE(version == Version::V40 ? "4.0" : "3.0");
        // The second pass imports into a database that already holds the first pass's group; the
        // checks therefore count from groupIndex and not from a fixed row.
        const vcardimport::Outcome outcome = vcardimport::importFile(db, exported(version));
        ASSERT_TRUE(outcome.imported) << outcome.failure.toStdString();
        EXPECT_EQ(outcome.persons, 3);
        EXPECT_EQ(outcome.unmapped, QStringList()) << outcome.unmapped.join(u'|').toStdString();
        for (const auto& [field, value] : liMingFields())
            if (field != "照片") {
                // The group takes groupIndex and its persons follow in export order: +1 Li Ming,
                // +2 Wang Fang, +3 the one without a year. The picture is left out here and
                // compared as bytes below.
                EXPECT_EQ(valueAt(outcome.groupIndex + 1, field), fieldValueText(value))
                    << field.toStdString();
            }
        store.selectTable(ContactDatabase::alias());
        ASSERT_TRUE(contact::goToIndex(store, outcome.groupIndex + 1));
        EXPECT_EQ(store.currentRecord().bytes("照片"), portrait);
        EXPECT_EQ(valueAt(outcome.groupIndex + 2, "姓名"), "王芳");
        EXPECT_EQ(valueAt(outcome.groupIndex + 2, "性别"), "2");
        EXPECT_EQ(valueAt(outcome.groupIndex + 2, "图片索引"), "2");
        EXPECT_EQ(valueAt(outcome.groupIndex + 2, "出生日"), "1990年2月28日");
        // Her fields never set this one; a card without a lunar birthday has to come back as
        // False.
        EXPECT_EQ(valueAt(outcome.groupIndex + 2, "显示农历"), "False");
        EXPECT_EQ(valueAt(outcome.groupIndex + 3, "出生日"), "1604年7月9日");
        EXPECT_EQ(valueAt(outcome.groupIndex + 3, "生日准确"), "False");
    }
}

// python3-vobject reads every card with every field; the UID is the same on every export of
// one database and differs between databases.
TEST_F(VcardExportTest, ReadByAnIndependentReader) {
    const lunar::Date lunarBorn = lunar::fromSolar({1984, 11, 27});
    // Guards the test data: the "10L" expected below holds only if this day lies in a leap month.
    ASSERT_TRUE(lunarBorn.leap); // 1984 has a leap tenth month
    for (Version version : {Version::V40, Version::V30}) {
        const bool v4 = version == Version::V40;
        SCOPED_TRACE(v4 ? "4.0" : "3.0");
        const QJsonArray cards = readByVobject(exported(version));
        ASSERT_EQ(cards.size(), 3);
        const QJsonObject c = cards[0].toObject();
        // Compact text lets one string comparison cover a nested list; a missing key gives "[]".
        const auto json = [](const QJsonValue& v) {
            return QString::fromUtf8(QJsonDocument(v.toArray()).toJson(QJsonDocument::Compact));
        };
        EXPECT_EQ(c["version"].toString(), v4 ? "4.0" : "3.0");
        EXPECT_EQ(c["uid"].toString(), vcardwriter::uidOf("数据库甲", li));
        EXPECT_NE(vcardwriter::uidOf("数据库乙", li), vcardwriter::uidOf("数据库甲", li));
        EXPECT_EQ(c["fn"].toString(), "李明");
        EXPECT_EQ(json(c["n"]), R"(["李","明"])");
        EXPECT_EQ(json(c["nickname"]), R"(["小明"])");
        EXPECT_EQ(json(c["tel"]),
                  QString(R"([["0571-1111",["home","voice"]],["0571-2222",["fax","home"]],)"
                          R"(["0571-3333",["voice","work"]],["0571-4444",["voice","work"]],)"
                          R"(["0571-5555",["fax","work"]],["0571-6666",["fax","work"]],)"
                          R"(["13800000001",["cell"]],["13800000002",["cell"]]])"));
        // Version 3.0 adds the type "internet", which sorts before "work" but after "home"; so %1
        // brings its comma behind it and %2 in front.
        EXPECT_EQ(json(c["email"]),
                  QString(R"([["li2@corp.cn",[%1"work"]],)"
                          R"(["li2@home.cn",["home"%2]],)"
                          R"(["li@corp.cn",[%1"work"]],)"
                          R"(["li@home.cn",["home"%2]]])")
                      .arg(v4 ? "" : R"("internet",)", v4 ? "" : R"(,"internet")"));
        EXPECT_EQ(json(c["url"]), R"([["http://corp.example.cn",["work"]],)"
                                  R"(["http://corp2.example.cn",["work"]],)"
                                  R"(["http://li.example.cn",["home"]],)"
                                  R"(["http://li2.example.cn",["home"]]])");
        EXPECT_EQ(json(c["impp"]),
                  R"(["msnim:li@msn.example","x-qq:10001","x-qq:10002","x-uc:uc123"])");
        // Each entry is street, postcode, country and types. The home address keeps its own
        // semicolon and comma, so escaping held. "postal" is a type of 3.0 that 4.0 no longer has,
        // hence the x- name.
        EXPECT_EQ(json(c["adr"]),
                  QString(R"([["杭州市上城区","","",["x-workplace"]],)"
                          R"(["杭州市文一路9号","310012","",["work"]],)"
                          R"(["杭州市滨江区","","",["x-residence"]],)"
                          R"(["杭州市西湖区文三路1号; 3楼, 301室","310000","中国",["home"]],)"
                          R"(["杭州市邮政信箱8号","","",["%1"]]])")
                      .arg(v4 ? "x-postal" : "postal"));
        // Version 4.0 carries the birthday twice, solar and in the Chinese calendar; 3.0 has the
        // solar one, and the lunar property checked next is there in both.
        EXPECT_EQ(json(c["bday"]),
                  v4 ? R"([["19841127",""],["198410L05","chinese"]])" : R"([["1984-11-27",""]])");
        EXPECT_EQ(json(c["lunar"]), R"(["1984-10L-05"])");
        // Just the length, 8 + 5000 = 5008; the round trip compares the bytes.
        EXPECT_EQ(json(c["photo"]), QString("[%1]").arg(portrait.size()));
        EXPECT_EQ(json(c["org"]), R"([["西湖科技","研发部"]])");
        EXPECT_EQ(json(c["title"]), R"(["主任"])");
        EXPECT_EQ(json(c["role"]), R"(["工程师"])");
        EXPECT_EQ(c["note"].toArray()[0].toString(), liMingFields()[40].second.toString());
        EXPECT_EQ(json(c["gender"]), v4 ? R"(["M"])" : R"(["Male"])");
        // The stored year 1604 must not reach the card: 9 July goes out with dashes in its place.
        EXPECT_EQ(json(cards[2].toObject()["bday"]),
                  v4 ? R"([["--0709",""]])" : R"([["--07-09",""]])");
    }
}

} // namespace
