// SPDX-License-Identifier: GPL-3.0-or-later
#include "search/ContactSearch.h"

#include "platform/ProgramDirectory.h"
#include "store/ContactDatabase.h"
#include "store/ContactSchema.h"
#include "store/OleDate.h"
#include "store/RecordStore.h"
#include "support/TestFiles.h"
#include "tree/TreeEditing.h"

#include <gtest/gtest.h>
#include <tuple>

namespace {

using namespace search;

// Today 1 June 2024. 我 (a woman, married, born 1970), and under 朋友 (2) a group 男人帮 and six
// persons, each with what one rule looks at; of 丙 nothing is known.
class ContactSearchTest : public testing::Test {
protected:
    RecordStore store;
    ContactDatabase db{store, programDirectory()};
    const QDate today{2024, 6, 1};

    void SetUp() override {
        ASSERT_TRUE(treeedit::createDatabase(db, testfiles::homePath("搜索.edb"),
                                             {"亲人", "朋友", "同事"}));
        store.goToFirst(); // 我
        ASSERT_TRUE(store.writeFields(
            {{"姓名", "我"}, {"性别", 2}, {"婚姻", 2}, {"出生日", date(1970, 1, 1)}}));
        const treeedit::Placement group = treeedit::lastChildOf(db, 2);
        ASSERT_NE(treeedit::insertItemRecord(db, "男人帮", group.position, group.parent,
                                             contact::GroupIcon),
                  0);
        person("甲", contact::MaleIcon,
               {{"性别", 1},
                {"婚姻", 2},
                {"星级", 1},
                {"职业类型", 7},
                {"爱好", "Football"},
                {"单位名称", "男装公司"},
                {"客户类别", "80"},
                {"出生日", date(1994, 6, 15)}});
        person("乙", contact::FemaleIcon,
               {{"性别", 2}, {"婚姻", 1}, {"星级", 3}, {"出生日", date(1980, 3, 8)}});
        person("丙", contact::MaleIcon, {{"性别", 0}});
        person("丁", contact::MaleIcon, {{"性别", 1}, {"婚姻", 2}, {"出生日", date(1985, 10, 1)}});
        person("戊", contact::FemaleIcon,
               {{"性别", 2}, {"婚姻", 1}, {"出生日", date(1990, 6, 25)}}); // 农历闰5月3日
        person("己", contact::FemaleIcon,
               {{"性别", 2}, {"婚姻", 1}, {"出生日", date(1990, 7, 5)}}); // 农历闰5月13日
    }
    static QVariant date(int y, int m, int d) {
        return QVariant::fromValue(OleDate::fromDate(QDate(y, m, d)));
    }
    void person(const QString& name, int icon, const QList<std::pair<QString, QVariant>>& fields) {
        const treeedit::Placement place = treeedit::lastChildOf(db, 2);
        const int number = treeedit::insertItemRecord(db, name, place.position, place.parent, icon);
        ASSERT_TRUE(db.goToPerson(number));
        QList<std::pair<QString, QVariant>> all = fields;
        all.append({QStringLiteral("姓名"), name});
        ASSERT_TRUE(store.writeFields(all));
    }
    QString names(const QString& typed, Scope scope) {
        const Result result = searchContacts(&store, typed, scope, today);
        if (result.outcome != Outcome::Found)
            return result.message;
        QStringList found;
        for (const Hit& hit : result.hits)
            found << hit.name;
        return found.join(u',');
    }
};

TEST_F(ContactSearchTest, RulesAndScopes) {
    struct Case {
        const char* keyword;
        Scope scope;
        const char* expected;
    };
    const Case cases[] = {
        {" 　 ", Scope::All, "请输入搜索内容"},
        // Gender only where it counts; elsewhere the text decides.
        {"男", Scope::Occupation, "甲"},
        {"男", Scope::All, "甲,丁"},
        {"女性", Scope::Personal, "我,乙,戊,己"},
        {"男", Scope::Related, "搜索“男”未找到相关人"},
        // Stars, typed with any spaces.
        {" one  star ", Scope::General, "甲"},
        {"★★★", Scope::Interpersonal, "乙"},
        {"onestar", Scope::Personal, "搜索“onestar”未找到相关人"},
        {"已婚", Scope::General, "我,甲,丁"},
        {"未婚", Scope::Personal, "搜索“未婚”未找到相关人"},
        {"学生", Scope::Occupation, "甲"},
        // Zodiac and constellation (天枰 is read as 天秤; 天秤座 is an ordinary keyword).
        {"属猴", Scope::Personal, "乙"},
        {"猴", Scope::All, "乙"},
        {"天枰座", Scope::Personal, "丁"},
        {"天秤座", Scope::Personal, "搜索“天秤座”未找到相关人"},
        {"双鱼", Scope::Personal, "乙"},
        // Ages by calendar year; 0岁 is no age keyword.
        {"30岁", Scope::General, "甲"},
        {"30岁", Scope::Personal, "搜索“30岁”未找到相关人"},
        {"0岁", Scope::General, "搜索“0岁”未找到相关人"},
        {"30", Scope::General, "甲"},
        // Unknown values: each person once.
        {"未知", Scope::All, "丙"},
        {"未知", Scope::Occupation, "搜索“未知”未找到相关人"},
        {"未知性别", Scope::Personal, "丙"},
        {"未知婚否", Scope::General, "丙"},
        // Dates in the program's form and the usual ones; no birthday is never a date hit.
        {"1985-10-01", Scope::Personal, "丁"},
        {"1985年10月1日", Scope::All, "丁"},
        {"公历1985/10/1", Scope::Personal, "丁"},
        {"阳历1985.10.1", Scope::All, "丁"},
        {"1985-10-01", Scope::General, "搜索“1985-10-01”未找到相关人"},
        {"12月30日", Scope::Personal, "搜索“12月30日”未找到相关人"},
        {"1994年6月", Scope::Personal, "甲"},
        // The lunar text: 5月3日, not 5月13日.
        {"农历5月3日", Scope::Personal, "戊"},
        {"阴历1990年5月", Scope::All, "戊,己"},
        // Customer categories; ASCII letters in any case.
        {"需求方", Scope::Customers, "甲"},
        {"合作方", Scope::All, "甲"},
        {"经销方", Scope::Customers, "搜索“经销方”未找到相关人"},
        {"FOOTball", Scope::Personal, "甲"},
        {"football", Scope::General, "搜索“football”未找到相关人"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(names(QString::fromUtf8(c.keyword), c.scope), QString::fromUtf8(c.expected))
            << c.keyword << " in " << scopeName(c.scope).toStdString();
}

// Keywords found anywhere in memo and text fields, up to their ends, by each way of searching:
// digits only, a Chinese character after others, two characters.
TEST_F(ContactSearchTest, KeywordsInMemosAndTexts) {
    for (const auto& [name, field, text] : {std::tuple("乙", "常规备注", "电话13678859726"),
                                            std::tuple("丁", "个人备注", "住在朝阳路12号楼")}) {
        store.goToFirst();
        ASSERT_TRUE(store.findRecord(
            [&](const RecordView& r) { return r.text("姓名") == QString::fromUtf8(name); }));
        ASSERT_TRUE(store.writeField(QString::fromUtf8(field), QString::fromUtf8(text)));
    }
    const std::pair<const char*, const char*> cases[] = {
        {"13678859726", "乙"},
        {"3678859726", "乙"},
        {"电话1367", "乙"},
        {"136788597260", "搜索“136788597260”未找到相关人"},
        {"2号楼", "丁"},
        {"12号", "丁"},
        {"号楼住", "搜索“号楼住”未找到相关人"},
        {"装公", "甲"},
        {"男装公司", "甲"},
    };
    for (const auto& [keyword, expected] : cases)
        EXPECT_EQ(names(QString::fromUtf8(keyword), Scope::All), QString::fromUtf8(expected))
            << keyword;
}

// Hits in ascending 项目索引 with the tree path; a group is never listed; the table is left
// where it was; without a database the user is told so.
TEST_F(ContactSearchTest, HitsPathsAndNoDatabase) {
    store.selectTable(ContactDatabase::alias());
    ASSERT_TRUE(store.goToRecord(2));
    const Result result = searchContacts(&store, "男", Scope::All, today);
    EXPECT_EQ(store.recordNumber(), 2);
    ASSERT_EQ(result.hits.size(), 2u);
    EXPECT_LT(result.hits[0].index, result.hits[1].index);
    EXPECT_EQ(result.hits[0].path, "我\\朋友\\甲");
    EXPECT_EQ(result.hits[0].itemName, "甲");
    EXPECT_EQ(genderText(result.hits[0].gender), "男");

    const Result none = searchContacts(nullptr, "男", Scope::All, today);
    EXPECT_EQ(none.outcome, Outcome::NoDatabase);
    EXPECT_EQ(none.message, "请先打开数据库");
    EXPECT_EQ(searchContacts(&store, " 无此 人", Scope::All, today).message,
              "搜索“ 无此 人”未找到相关人");
}

} // namespace
