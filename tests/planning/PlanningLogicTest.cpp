// SPDX-License-Identifier: GPL-3.0-or-later
#include "planning/DevelopmentAdvice.h"
#include "planning/LevelScales.h"
#include "planning/RelationLevels.h"
#include "planning/SocialEnergy.h"
#include "platform/ProgramDirectory.h"
#include "store/ContactDatabase.h"
#include "store/ContactSchema.h"
#include "store/RecordStore.h"
#include "support/TestFiles.h"
#include "tree/TreeEditing.h"

#include <gtest/gtest.h>

namespace {

using levels::Scale;

// Nine label texts in scale order: power, business, technical, social, trust, help, debt,
// legal, closeness.
levels::Values rated(std::array<QString, levels::scaleCount> texts) {
    // Texts left out at the end of the list become empty strings, so rated({}) is a person with no
    // ratings.
    return levels::valuesOf(texts);
}

TEST(LevelScales, EvaluateRelation) {
    // The ratings behind the figure 936, used again with the same texts in the RelationLevels
    // test.
    const levels::Values worked = rated({"县处级正职", "无商业收入", "中级", "活跃分子", "基本守信",
                                         "乐于助人", "负债1万～5万元", "无违法风险", "联系密切"});
    const levels::Values unrated = rated({});
    // Only the fourth text, the social one, is given, and it alone pulls the benefit down to −30.
    const levels::Values weak = rated({"", "", "", "弱势者"});
    // The same weak person with help and closeness filled in: the benefit stays at −30, but a
    // percentage can now be checked against an own energy of 100.
    const levels::Values weakClose =
        rated({"", "", "", "弱势者", "", "有求必应", "", "", "亲密无间"});
    struct Case {
        const char* name;
        levels::Values values;
        int myEnergy;
        double benefit;
        const char* energyText;
        const char* benefitText;
    };
    // With an own energy of 0 there is nothing to divide by, so the share becomes a word: 有益 for
    // 936, 无害 for 0 and 有害 for −30. In the two rows with negative energy the energy text is empty.
    const Case cases[] = {
        {"worked example", worked, 1300, 936, "强人1150", "12%"},
        {"worked example, no own energy", worked, 0, 936, "强人1150", "有益"},
        {"unrated", unrated, 1300, 0, "弱势0", "0%"},
        {"unrated, no own energy", unrated, 0, 0, "弱势0", "无害"},
        {"negative energy", weak, 0, -30, "", "有害"},
        {"negative share", weakClose, 100, -30, "", "-30%"}, // -30 / (1 × 1 × 100)
    };
    for (const Case& c : cases) {
        // Names the row in a failure message, since the three checks below don't mention it.
        SCOPED_TRACE(c.name);
        const levels::Evaluation e = levels::evaluateRelation(c.values, c.myEnergy);
        EXPECT_NEAR(e.benefit, c.benefit, 1e-9);
        EXPECT_EQ(e.energyText, c.energyText);
        EXPECT_EQ(e.benefitText, c.benefitText);
    }
}

TEST(LevelScales, IndexesValuesAndLabels) {
    // An empty text and a label outside the scale both give −1, while known labels count from 0.
    EXPECT_EQ(levels::levelIndex(Scale::Closeness, u""), -1);
    EXPECT_EQ(levels::levelIndex(Scale::Closeness, u"毫无关系"), 6);
    EXPECT_EQ(levels::levelIndex(Scale::Power, u"一般人员"), 19);
    EXPECT_EQ(levels::levelIndex(Scale::Power, u"局长"), -1);
    // The lowest label and an unknown one both have the value 0, so levelValue can't tell them
    // apart; levelIndex can, with 19 against −1.
    EXPECT_EQ(levels::levelValue(Scale::Power, u"一般人员"), 0);
    EXPECT_EQ(levels::levelValue(Scale::Power, u"局长"), 0);
    EXPECT_EQ(levels::levelValue(Scale::Power, u"大型企事业单位正职"), 10000);
    // An empty text is not 0 on every scale: Help gives 6 and Closeness 10000, so an unrated
    // person still gets usable figures there.
    EXPECT_EQ(levels::levelValue(Scale::Help, u""), 6);
    EXPECT_EQ(levels::levelValue(Scale::Closeness, u""), 10000);
    EXPECT_EQ(levels::levelValue(Scale::Legal, u"严重刑事违法"), 20000);
    EXPECT_EQ(levels::labels(Scale::Business).size(), 9);
    EXPECT_EQ(levels::labels(Scale::Debt).last(), "负债500万元以上");
    EXPECT_EQ(levels::fieldOf(Scale::Closeness), "关系级别");

    using levels::Channel;
    // Scores on and just beside the limits of a level. A limit belongs to the level above it: 20
    // is ＜1千元/月 and 19.9999 is not. 19.99999999 still counts as 20, so the tolerance lies between
    // 0.00000001 and 0.0001. A score below the lowest level, such as −3 for power, takes the
    // lowest label.
    const std::tuple<Channel, double, const char*> bounds[] = {
        {Channel::Business, 20, "商业能量：＜1千元/月"},
        {Channel::Business, 19.9999, "商业能量：无商业收入"},
        {Channel::Business, 19.99999999, "商业能量：＜1千元/月"}, // within the tolerance
        {Channel::Power, 3999.9, "权力能量：厅局级副职"},
        {Channel::Power, 4500, "权力能量"}, // the gap names no level
        {Channel::Power, 5000, "权力能量：厅局级正职"},
        {Channel::Power, -3, "权力能量：一般人员"},
        {Channel::Social, -20, "人际能量：弱势者"},
        {Channel::Social, -19.9, "人际能量：不活跃"},
        {Channel::Social, 76, "人际能量：活跃分子"},
        {Channel::Debt, 3000, "债务风险：负债500万元以上"},
        {Channel::Legal, 99.99, "违法风险：极小违法风险"},
        {Channel::Technical, 10000, "技术能量：超级"},
    };
    for (const auto& [channel, score, text] : bounds)
        EXPECT_EQ(levels::energyLabel(channel, score), text) << score;
}

// Builds the input of computeSocialEnergy without a table. The related flag is worked out here
// from the closeness text, because valuesOf returns only numbers, and an empty closeness does not
// count as related.
RatedPerson person(int number, std::array<QString, levels::scaleCount> texts) {
    RatedPerson p;
    p.itemNumber = number;
    p.values = levels::valuesOf(texts);
    const QString closeness = texts[8];
    p.related = !closeness.isEmpty() && closeness != "毫无关系";
    return p;
}

// Six persons of higher power than the user, all 互有来往, each of positive benefit.
std::vector<RatedPerson> powerful(int count) {
    std::vector<RatedPerson> persons;
    // The numbers start at 10 and differ, so the persons are distinct entries.
    for (int i = 0; i < count; ++i)
        persons.push_back(person(10 + i, {"县处级正职", "", "", "", "", "", "", "", "互有来往"}));
    return persons;
}

TEST(SocialEnergy, CountsLabelsAndTrend) {
    // The first figure is the user's own power; 200 is below the 1000 of each person from
    // powerful(), so all of them count as power allies.
    const OwnRatings me{200, 0, 0};
    // Five related persons are too few for a trend and six are enough, so the two calls sit on
    // either side of the limit.
    SocialSummary five = computeSocialEnergy(powerful(5), me);
    EXPECT_EQ(five.related, 5);
    EXPECT_EQ(five.trend, "目前交往趋向：已进行交往对象评估人员中有关系的人数量过少");
    SocialSummary six = computeSocialEnergy(powerful(6), me);
    EXPECT_EQ(six.related, 6);
    EXPECT_EQ(six.powerAllies, 6);
    EXPECT_EQ(six.businessAllies, 0);
    EXPECT_EQ(six.trend, "目前交往趋向：权力>商业=技术=人际");
    // power: sum 6 × 1000 / 4 = 1500, / 10 = 150, + max 250 / 4 → 212.5
    EXPECT_EQ(six.labels.value(0), "权力能量：乡科级正职");
    // Guards against totals carried over from an earlier call.
    EXPECT_EQ(six, computeSocialEnergy(powerful(6), me)); // the same twice

    // Nobody is an ally: six related persons of lower power than the user.
    const SocialSummary none = computeSocialEnergy(powerful(6), OwnRatings{60000, 0, 0});
    EXPECT_EQ(none.trend, "目前交往趋向：权力=商业=技术=人际");

    // 毫无关系 and an empty closeness are not related; nobody related: the bare captions.
    const SocialSummary unrelated =
        computeSocialEnergy({person(1, {"国家级正职", "", "", "", "", "", "", "", "毫无关系"}),
                             person(2, {"国家级正职"})},
                            me);
    EXPECT_EQ(unrelated.related, 0);
    EXPECT_EQ(unrelated.labels, QStringList({"权力能量", "商业能量", "技术能量", "人际能量",
                                             "债务风险", "违法风险"}));

    // One related person is too few for a trend but enough for the labels, which are filled
    // whatever the number. The 76 reached here is the same score that the bounds table places at
    // 活跃分子.
    const SocialSummary leader =
        computeSocialEnergy({person(1, {"", "", "", "人际领袖", "", "", "", "", "亲密无间"})}, me);
    EXPECT_EQ(leader.labels.value(3), "人际能量：活跃分子"); // 1000 / 10 + 1 − 25 = 76
    EXPECT_EQ(leader.socialAllies, 1);

    // Both persons carry the same debt and differ in closeness, so the single debt risk below can
    // only come from the closeness rule.
    const SocialSummary risky = computeSocialEnergy(
        {person(1, {"", "", "", "", "", "", "负债10万～50万元", "较轻民事违法风险", "亲朋好友"}),
         person(2, {"", "", "", "", "", "", "负债10万～50万元", "", "相互熟悉"})},
        me);
    EXPECT_EQ(risky.debtRisks, 1); // the second is not close enough
    EXPECT_EQ(risky.legalRisks, 1);
}

// The summary's input from a real table: persons only, not 我, not groups, each 项目编号 once.
TEST(SocialEnergy, PersonsOfTheTableOncePerNumber) {
    // The store is declared first because the database works on it and must be destroyed before
    // it.
    RecordStore store;
    ContactDatabase db(store, programDirectory());
    ASSERT_TRUE(treeedit::createDatabase(db, testfiles::homePath("圈子.edb"), {"朋友"}));
    ASSERT_TRUE(db.createWorkTables());
    // Position 1 is the group 朋友, as 我 takes the first record.
    const treeedit::Placement place = treeedit::lastChildOf(db, 1);
    const int number =
        treeedit::insertItemRecord(db, "张三", place.position, place.parent, contact::MaleIcon);
    ASSERT_NE(number, 0);
    // writeFields writes to the current record, so each change of person needs its move first;
    // without the goToFirst below, the user's own ratings would overwrite those of 张三.
    ASSERT_TRUE(db.goToPerson(number));
    ASSERT_TRUE(store.writeFields({{"职权级别", "县处级正职"}, {"关系级别", "互有来往"}}));
    store.goToFirst(); // 我
    ASSERT_TRUE(store.writeFields({{"职权级别", "乡科级正职"}, {"技术级别", "中级"}}));
    // A second item of 张三 (same number), added as a copy would.
    ASSERT_TRUE(store.addBlankRecord());
    // The copy has the number of 张三 but says 毫无关系. If the later record won, related would be false
    // below; if both counted, there would be two persons.
    ASSERT_TRUE(store.writeFields({{contact::itemNumber, number},
                                   {contact::itemIndex, 3},
                                   {contact::parentIndex, 0},
                                   {contact::itemName, "张三"},
                                   {"关系级别", "毫无关系"}}));
    const std::vector<RatedPerson> persons = ratedPersons(store);
    ASSERT_EQ(persons.size(), 1u);
    EXPECT_EQ(persons[0].itemNumber, number);
    EXPECT_TRUE(persons[0].related); // the first record of the person in table order
    const std::optional<OwnRatings> own = ownRatings(store);
    ASSERT_TRUE(own.has_value());
    // 200 comes from 乡科级正职 and 120 from 中级; the rating left blank adds nothing.
    EXPECT_EQ(own->energy(), 200 + 120);
}

TEST(DevelopmentAdvice, BandsAndEndings) {
    SocialSummary s;
    // With nobody related, a chosen direction gets the text for zero. Direction 0 asks for a
    // choice even then, so the missing choice comes before the count.
    EXPECT_EQ(advice::adviceText(2, s),
              "已进行交往对象评估人员中有关系的人数量为零，宜增加高职位人员交往。");
    EXPECT_EQ(advice::adviceText(0, s), " 选择您的意向后，系统将给出相应建议。");
    // A number of related persons well above zero, so that the bands below depend on the allies.
    s.related = 30;
    struct Case {
        int direction;
        int allies;
        const char* start;
    };
    // The neighbouring counts mark the limits, which differ by direction: 5 and 6 for direction 1,
    // 15 and 16 for direction 2, 20 and 21 for direction 3. Direction 5 is still favourable at 40.
    const Case cases[] = {
        {1, 5, "已进行交往对象评估的人员中对您有益的高人较少"},
        {1, 6, "已进行交往对象评估的人员中高人数量对您发展有利"},
        {2, 15, "已进行交往对象评估的高职位人员数量对权力发展有利"},
        {2, 16, "已进行交往对象评估的人员中对您有益的高职位人员较多"},
        {3, 20, "已进行交往对象评估的商业高人数量对商业发展有利"},
        {3, 21, "已进行交往对象评估人员中对您有益的商业高人较多"},
        {4, 16, "已进行交往对象评估的人员中对您有益的技术高人较多"},
        {5, 5, "已进行交往对象评估的人员中人际活跃人员偏少"},
        {5, 40, "已进行交往对象评估的活跃人员数对人脉发展有利"},
    };
    for (const Case& c : cases) {
        SocialSummary t = s;
        // Indexed by direction − 1. The first entry only fills the place of direction 1, which is
        // handled separately, and the pointers lead into the fresh copy t, so no count leaks into
        // the next row.
        int* counts[] = {&t.powerAllies, &t.powerAllies, &t.businessAllies, &t.technicalAllies,
                         &t.socialAllies};
        if (c.direction == 1) { // spread over the channels: 3 + 2 + … sums to the count
            // 5 splits into 3 and 2, and 6 into 3 and 3. The power count is 3 both times, so the
            // different advice shows that direction 1 looks at the sum.
            t.powerAllies = c.allies / 2 + c.allies % 2;
            t.businessAllies = c.allies / 2;
        } else {
            *counts[c.direction - 1] = c.allies;
        }
        EXPECT_TRUE(advice::adviceText(c.direction, t).startsWith(c.start))
            << c.direction << " " << c.allies << " "
            << advice::adviceText(c.direction, t).toStdString();
    }
    // Legal risk comes first and debt risk second. With neither, the sentence keeps its plain
    // ending.
    const std::tuple<int, int, const char*> endings[] = {
        {1, 0, "，应注意交往人员违法对自已的影响。"},
        {0, 1, "，应注意交往人员债务对自已的影响。"},
        {1, 1, "，应注意交往人员违法或债务对自已的影响。"},
        {0, 0, "有益人员的交往。"},
    };
    for (const auto& [legal, debt, ending] : endings) {
        SocialSummary t = s;
        t.powerAllies = 10;
        t.legalRisks = legal;
        t.debtRisks = debt;
        EXPECT_TRUE(advice::adviceText(1, t).endsWith(ending)) << legal << debt;
    }
}

TEST(RelationLevels, RecommendationsAndLevels) {
    // The figures worked out for these ratings decide the rows below: 936 is compared with the
    // user's own energy and with half of it.
    const levels::Values worked =
        rated({"县处级正职", "无商业收入", "中级", "活跃分子", "基本守信", "乐于助人",
               "负债1万～5万元", "无违法风险", "联系密切"}); // R = 936, D = 70
    const levels::Values hostile =
        rated({"", "", "", "弱势者", "失信", "", "", "", "亲密无间"}); // R < 0, I = 500
    struct Case {
        const char* name;
        levels::Values values;
        int direction;
        int myEnergy;
        double myPower;
        const char* advice;
    };
    // With an own energy of 1300 the half is 650, so 936 lies between the two and gives 增加交往; with
    // 5000 the half is 2500 and the advice falls to 一般交往. In direction 2 the contact's power must
    // also exceed the user's: 1000 against 500 holds, 1000 against 1000 does not, and a failed
    // test lowers the advice by one step.
    const Case cases[] = {
        {"no own energy: all above it", worked, 1, 0, 0, "密切交往，防范风险"},
        {"no own energy, power direction", worked, 2, 0, 0, "密切交往，防范风险"},
        {"between half and all of it", worked, 1, 1300, 1000, "增加交往"},
        {"the same, channel test fails", worked, 2, 1300, 1000, "一般交往"},
        {"the same, channel test holds", worked, 2, 1300, 500, "增加交往"},
        {"below half of it", worked, 1, 5000, 0, "一般交往"},
        {"above it, channel test fails", worked, 2, 900, 3000, "增加交往"},
        {"negative benefit", hostile, 3, 1000, 0, "慎重交往，防范风险"},
    };
    // The last two arguments stay 0 in all rows, so power is the channel whose test is tried from
    // both sides.
    for (const Case& c : cases)
        EXPECT_EQ(
            relationlevels::recommendation(c.values, c.direction, c.myEnergy, c.myPower, 0, 0),
            c.advice)
            << c.name;
    // Turns a position in the choice list into a signed level. Both pairs here fit 4 minus the
    // position: 4 − 6 = −2 and 4 − 1 = 3.
    EXPECT_EQ(relationlevels::starLevelOfChoice(6), -2); // 蓝星×2
    EXPECT_EQ(relationlevels::starLevelOfChoice(1), 3);
    EXPECT_EQ(relationlevels::levelChoices().value(6), "蓝星×2");
    // The text for a level leaves out the colour that the choice list shows, so −2 gives ×2 and
    // not 蓝星×2.
    EXPECT_EQ(relationlevels::levelText(-2), "×2");
    EXPECT_EQ(relationlevels::levelText(0), "零级");
    EXPECT_EQ(relationlevels::windowTitle(3), "人员交往设置 — 商业方向发展");
}

} // namespace
