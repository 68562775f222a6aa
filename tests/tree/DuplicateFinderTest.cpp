// SPDX-License-Identifier: GPL-3.0-or-later
#include "tree/DuplicateFinder.h"

#include <gtest/gtest.h>

namespace {

using duplicates::Person;

// Tests the duplicate search in two steps: first the functions that reduce names, mobile numbers
// and e-mail addresses to comparable keys, then the grouping of persons who share a key. person()
// builds the input from a few values, and described() turns each group into one line such as "2,3
// 手机号相同", so the order of groups and of persons is compared as well. The cases stand in tables,
// each with a text that names it when it fails.
Person person(int number, const QString& name, const QStringList& mobiles = {},
              const QStringList& mails = {}) {
    Person p;
    p.number = number;
    p.position = number;
    // Both names get the same text, so a case cannot depend on a difference between them.
    p.itemName = name;
    p.name = name;
    p.mobiles = mobiles;
    p.mails = mails;
    return p;
}

// The 项目编号 of each group, and its reasons.
QStringList described(const std::vector<duplicates::Group>& groups) {
    QStringList lines;
    for (const auto& group : groups) {
        QStringList numbers;
        for (const Person& p : group.persons)
            numbers << QString::number(p.number);
        // A group with several reasons gets them all in one text, joined by 、 as in the chain case
        // below.
        lines << numbers.join(u',') + u' ' + duplicates::reasonText(group.reasons);
    }
    return lines;
}

TEST(DuplicateFinder, KeysFoldWidthBlanksCaseAndPrefixes) {
    struct Case {
        const char* what;
        QString key;
        QString expected;
    };
    // An empty expected key means that the input gives nothing to compare. For mobiles the country
    // prefix goes only when marked as one: +86 138 0013 8000 and 0086-13800138000 both become
    // 13800138000, while 8613800138000 stays whole.
    const Case cases[] = {
        {"blanks inside a Chinese name", duplicates::nameKey("张 三"), "张三"},
        {"full-width blank", duplicates::nameKey("张\u3000三"), "张三"},
        {"full-width Latin letters", duplicates::nameKey("ＺＨＡＮＧ Ｗｅｉ"), "zhangwei"},
        {"case", duplicates::nameKey("Zhang WEI"), "zhangwei"},
        {"reversed Latin name", duplicates::reversedNameKey("Zhang Wei"), "weizhang"},
        {"three Latin words reversed", duplicates::reversedNameKey("Mary Ann Lee"), "leeannmary"},
        {"a Chinese name has no reversed order", duplicates::reversedNameKey("张 三"), ""},
        {"one Latin word has no reversed order", duplicates::reversedNameKey("Wei"), ""},
        {"mobile with blanks and dashes", duplicates::mobileKey("138 0013-8000"), "13800138000"},
        {"mobile with +86", duplicates::mobileKey("+86 138 0013 8000"), "13800138000"},
        {"mobile with 0086", duplicates::mobileKey("0086-13800138000"), "13800138000"},
        {"mobile with a full-width plus and digits",
         duplicates::mobileKey("＋８６１３８００１３８０００"), "13800138000"},
        {"86 without a plus is a number of its own", duplicates::mobileKey("8613800138000"),
         "8613800138000"},
        {"too few digits", duplicates::mobileKey("12-34"), ""},
        {"e-mail case and blanks", duplicates::mailKey(" Zhang.San@Example.COM "),
         "zhang.san@example.com"},
        {"full-width at sign", duplicates::mailKey("li＠example.com"), "li@example.com"},
        {"no address without @", duplicates::mailKey("none"), ""},
    };
    // EXPECT lets the loop go on after a failure, so one run shows every case that is wrong.
    for (const Case& c : cases)
        EXPECT_EQ(c.key, c.expected) << c.what;
}

// Sharing is carried on from person to person. In the chain case 2 and 3 have the same name and 2
// and 4 the same mobile, so 3 and 4 land in one group with nothing in common themselves.
TEST(DuplicateFinder, GroupsPersonsByAnySharedKey) {
    struct Case {
        const char* what;
        std::vector<Person> persons;
        QStringList expected;
    };
    // In the mobile and e-mail cases the match is the second entry of person 3, so the whole list
    // has to be searched. A key repeated within one person makes no group, as 13800000001 and
    // +8613800000001 do for person 2.
    const Case cases[] = {
        {"half- and full-width, blanks",
         {person(2, "王 小明"), person(3, "王小明"), person(4, "王小红")},
         {"2,3 姓名相同"}},
        {"reversed Latin name in either order",
         {person(2, "Zhang Wei"), person(3, "李四"), person(4, "WEI ZHANG")},
         {"2,4 姓名次序颠倒"}},
        {"mobile numbers with and without the country prefix",
         {person(2, "甲", {"+86 139 1111 2222"}), person(3, "乙", {"", "13911112222"}),
          person(4, "丙", {"13911112223"})},
         {"2,3 手机号相同"}},
        {"e-mail in another case",
         {person(2, "甲", {}, {"A@B.CN"}), person(3, "乙", {}, {"x@y.cn", "a@b.cn"})},
         {"2,3 电子邮件相同"}},
        {"a chain of reasons makes one group",
         {person(2, "赵六", {"13800000001"}), person(3, "赵 六"),
          person(4, "阿六", {"13800000001"}), person(5, "钱七", {}, {"q@q.cn"}),
          person(6, "Qian Qi", {}, {"Q@Q.CN"})},
         {"2,3,4 姓名相同、手机号相同", "5,6 电子邮件相同"}},
        {"one person with the same number twice is no group",
         {person(2, "甲", {"13800000001", "+8613800000001"})},
         {}},
        {"placeholder names are not compared", {person(2, "未命名"), person(3, "未命名")}, {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(described(duplicates::findGroups(c.persons)), c.expected) << c.what;
}

} // namespace
