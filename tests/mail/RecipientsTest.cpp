// SPDX-License-Identifier: GPL-3.0-or-later
#include "mail/Recipients.h"

#include "mail/AddressCheck.h"

#include "platform/ProgramDirectory.h"
#include "store/ContactDatabase.h"
#include "store/ContactSchema.h"
#include "store/RecordStore.h"
#include "support/TestFiles.h"
#include "tree/ExportScope.h"
#include "tree/TreeEditing.h"

#include <gtest/gtest.h>
#include <map>

namespace {

using namespace mail;

TEST(TypedAddress, NormalisedAndRead) {
    struct Case {
        const char* typed;
        const char* name; // nullptr: refused
        const char* address;
    };
    const Case cases[] = {
        {"Zhang San <Zhang.San@Example.COM> trailing", "zhangsan", "zhang.san@example.com"},
        {"张三<zs@qq.com>", "张三", "zs@qq.com"},
        {"ＬＩ＠ｅｘａｍｐｌｅ．ｃｏｍ", "li", "li@example.com"},
        {" wang@163.com ", "wang", "wang@163.com"},
        {"a@b", "a", "a@b"},
        {"wang@", nullptr, nullptr},           // the only "@" is the last character
        {"<wang@163.com>", nullptr, nullptr},  // no name before "<"
        {"wang>x@163.com<", nullptr, nullptr}, // ">" before "@"
        {"wang<x@163.com", nullptr, nullptr},  // "<" without ">"
        {"@163.com", nullptr, nullptr},        // nothing before "@"
        {"no-at-sign", nullptr, nullptr},
        // Nothing but a plain address reaches the server; control characters leave the name.
        {"张\t三<zs@qq.com>", "张三", "zs@qq.com"},
        {"张三<zs@qq.com\r\nrset>", nullptr, nullptr},
        {"张三<zs@qq.com\nrcpt to:<v@evil.example>", nullptr, nullptr},
        {"zs@qq.com\r", nullptr, nullptr},
        {"a@b@c.com", nullptr, nullptr},
        {"张三<\"zs\"@qq.com>", nullptr, nullptr},
        {"zs@qq..com", nullptr, nullptr},
        // A list typed as one address stays refused: the server would read several recipients.
        {"a@b.com,c@d.com", nullptr, nullptr},
        {"张三<a@b.com;c@d.com>", nullptr, nullptr},
    };
    for (const Case& c : cases) {
        const std::optional<Recipient> r = parseTypedAddress(QString::fromUtf8(c.typed));
        if (!c.name) {
            EXPECT_FALSE(r.has_value()) << c.typed;
            continue;
        }
        ASSERT_TRUE(r.has_value()) << c.typed;
        EXPECT_EQ(r->name, QString::fromUtf8(c.name)) << c.typed;
        EXPECT_EQ(r->address, QString::fromUtf8(c.address)) << c.typed;
    }
}

// One address and nothing more: a comma or semicolon would make the header a list, and any of
// these characters would change what the server reads.
TEST(PlainAddress, OneAddressOnly) {
    const struct {
        const char* address;
        bool plain;
    } cases[] = {
        {"zs@qq.com", true},        {"zhang.san+work@mail.example.com", true},
        {"a@b.com,c@d.com", false}, {"a@b.com;c@d.com", false},
        {"a,b@c.com", false},       {"a;b@c.com", false},
        {"a@b.com,c", false},       {"a@b.com;", false},
        {"a b@c.com", false},       {"a:b@c.com", false},
        {"a@b.com>", false},        {"<a@b.com", false},
        {"a\\b@c.com", false},      {"a@-b.com", false},
        {"a@b-.com", false},        {"a@b.com.", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(isPlainAddress(QString::fromUtf8(c.address)), c.plain) << c.address;
    EXPECT_TRUE(isPlainAddress(QString(64, u'a') + QStringLiteral("@") + QString(189, u'b')));
    EXPECT_FALSE(isPlainAddress(QString(64, u'a') + QStringLiteral("@") + QString(190, u'b')));
}

// 朋友 (2) holds 甲 (3) with 乙 (4) under him, a sub-group 同学 (5) with 丙 (6); 同事 follows.
class HarvestTest : public testing::Test {
protected:
    RecordStore store;
    ContactDatabase db{store, programDirectory()};
    std::map<int, int> numberOf; // tree position → 项目编号

    void SetUp() override {
        ASSERT_TRUE(treeedit::createDatabase(db, testfiles::homePath("邮件.edb"),
                                             {"亲人", "朋友", "同事"}));
        add(2, "甲", contact::MaleIcon,
            {{"姓名", "甲"}, {"个人电邮1", "jia@a.cn"}, {"个人电邮2", "jia2@b.cn"}});
        add(3, "乙", contact::FemaleIcon, {{"个人电邮1", "yi@a.cn"}, {"个人电邮2", "yi2@b.cn"}});
        add(2, "同学", contact::GroupIcon, {});
        add(5, "丙", contact::MaleIcon, {{"个人电邮2", "bing@c.cn"}});
    }
    void add(int parent, const QString& name, int icon,
             const QList<std::pair<QString, QVariant>>& fields) {
        const treeedit::Placement place = treeedit::lastChildOf(db, parent);
        const int number = treeedit::insertItemRecord(db, name, place.position, place.parent, icon);
        ASSERT_NE(number, 0);
        numberOf[place.position] = number;
        if (!fields.isEmpty()) {
            ASSERT_TRUE(db.goToPerson(number));
            ASSERT_TRUE(store.writeFields(fields));
        }
    }
};

TEST_F(HarvestTest, PersonsAndGroups) {
    using R = std::vector<Recipient>;
    EXPECT_EQ(harvestPerson(store, 3, false), R({{"甲", "jia@a.cn"}}));
    EXPECT_EQ(harvestPerson(store, 3, true), R({{"甲", "jia@a.cn"}, {"甲", "jia2@b.cn"}}));
    // No name: both rows are named by the first address found.
    EXPECT_EQ(harvestPerson(store, 4, true), R({{"yi", "yi@a.cn"}, {"yi", "yi2@b.cn"}}));
    EXPECT_EQ(harvestPerson(store, 6, true), R({{"bing", "bing@c.cn"}}));
    EXPECT_TRUE(harvestPerson(store, 6, false).empty());
    // A group: every person below it, sub-groups passed over but their persons taken.
    EXPECT_EQ(harvestGroup(store, 2, false), R({{"甲", "jia@a.cn"}, {"yi", "yi@a.cn"}}));
    EXPECT_EQ(harvestGroup(store, 2, true).size(), 5u);
    EXPECT_TRUE(harvestGroup(store, 1, true).empty()); // 亲人 is empty
    // Brought in by an old import with line breaks in the name and the address: the address is
    // taken as stored (the list shows it as invalid and it is never sent), the name cleaned.
    add(7, "丁", contact::MaleIcon,
        {{"姓名", "丁\r\nBcc: v@evil.example"},
         {"个人电邮1", "x@a.cn>\r\nRCPT TO:<v@evil.example>"}});
    EXPECT_EQ(harvestPerson(store, 8, false),
              R({{"丁Bcc: v@evil.example", "x@a.cn>\r\nRCPT TO:<v@evil.example>"}}));
}

TEST_F(HarvestTest, ExportScopes) {
    using V = std::vector<int>;
    using namespace exportscope;
    EXPECT_EQ(scopeOf(store, 3, Command::OnlyThis), V({numberOf[3]}));
    EXPECT_EQ(scopeOf(store, 3, Command::ThisAndChildren), V({numberOf[3], numberOf[4]}));
    EXPECT_EQ(scopeOf(store, 2, Command::Children), V({numberOf[3]}));
    EXPECT_EQ(scopeOf(store, 2, Command::Branch), V({numberOf[3], numberOf[4], numberOf[6]}));
    EXPECT_EQ(scopeOf(store, 5, Command::Branch), V({numberOf[6]}));
    EXPECT_EQ(scopeOf(store, 3, Command::ThisAndBranch), V({numberOf[3], numberOf[4]}));
    // 同事 (7), holding only groups, has no persons directly under it.
    add(7, "空组", contact::GroupIcon, {});
    add(7, "子组", contact::GroupIcon, {});
    store.goToRecord(2); // the record the pages show stays current
    EXPECT_TRUE(scopeOf(store, 7, Command::Children).empty());
    EXPECT_EQ(store.recordNumber(), 2);
}

} // namespace
