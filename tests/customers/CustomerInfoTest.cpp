// SPDX-License-Identifier: GPL-3.0-or-later
#include "customers/CustomerInfo.h"

#include <gtest/gtest.h>

namespace {

using namespace customers;

TEST(CustomerCategories, TickedOrderIsKeptAndUntickingRemoves) {
    QString text;
    // Each call returns the new text, and a ticked digit goes at the end: 8 and then 0 gives "80",
    // not "08".
    text = toggleCategory(text, 8, true); // 合作方
    text = toggleCategory(text, 0, true); // 需求方
    EXPECT_EQ(text, "80");
    EXPECT_EQ(toggleCategory(text, 8, false), "0");
    // Unticking removes every copy of the digit, so a text that holds 8 twice does not stay
    // ticked.
    EXPECT_EQ(toggleCategory("808", 8, false), "0");
    EXPECT_EQ(toggleCategory("８0８", 8, false), "0"); // a full-width digit is unticked too
    EXPECT_EQ(categoryName(8), "合作方");
    EXPECT_EQ(categoryBoxName(1), "潜在需求选择框");

    // Full-width digits count as ticks and the full-width space between them is skipped. The loop
    // checks every category, so a stray tick fails too.
    const std::array<bool, categoryCount> fullWidth = tickedCategories("０ ５");
    for (int d = 0; d < categoryCount; ++d)
        EXPECT_EQ(fullWidth[static_cast<std::size_t>(d)], d == 0 || d == 5) << d;
    EXPECT_EQ(tickedCategories("")[0], false);
}

TEST(CustomerEvaluation, ReadAndWritten) {
    const QStringList empty = parseEvaluation("");
    EXPECT_EQ(empty, QStringList(8, "0"));
    EXPECT_EQ(formatEvaluation(empty), "0◎0◎0◎0◎0◎0◎0◎0◎");
    // The space before 20 is dropped, and the six missing values are filled with "0" to make
    // eight.
    EXPECT_EQ(parseEvaluation("10◎ 20◎"), QStringList({"10", "20", "0", "0", "0", "0", "0", "0"}));
    const QString full = "1◎2◎3◎4◎5◎6◎7◎120◎";
    EXPECT_EQ(formatEvaluation(parseEvaluation(full)), full);
    // A ninth value is ignored, so the list keeps its fixed length of eight.
    EXPECT_EQ(parseEvaluation(full + "9◎").size(), 8);
    EXPECT_EQ(barValue("abc"), 0);
    EXPECT_EQ(barValue("-12"), -12);
    EXPECT_EQ(barValue("3000000000"), 2147483647); // never wraps round to a negative bar
    // The lowest int is written as a subtraction because 2147483648 does not fit an int, and
    // negating it would give a wider type.
    EXPECT_EQ(barValue("-3000000000"), -2147483647 - 1);
    EXPECT_EQ(evaluationItems().size(), 8);
}

// A chart 466 wide: bar slots of 50 from x = 36, the colour mark at 440…447 × 18…30.
TEST(CustomerEvaluation, ChartClicks) {
    // bar counts from 1, and 0 means the click hit no bar. value is the text read from the height;
    // it is filled in even when bar is 0, and is empty only on the colour mark.
    struct Case {
        double x, y;
        bool mark;
        int bar;
        const char* value;
    };
    // The heights fit (150 − y) × 100 / 132, rounded: y = 18 gives 100, y = 0 gives 113.6 and so
    // 114, y = 200 gives −37.9 and so −38. The x values probe the slot borders: 86 belongs to
    // neither bar 1 nor bar 2, and 436 = 36 + 8 × 50 is already past bar 8. The last two rows lie
    // just outside the mark and read as plain heights.
    const Case cases[] = {
        {60, 150, false, 1, "0"},    {60, 18, false, 1, "100"}, {60, 0, false, 1, "114"},
        {60, 200, false, 1, "-38"},  {60, 84, false, 1, "50"},  {36.5, 84, false, 0, "50"},
        {37, 84, false, 1, "50"},    {86, 84, false, 0, "50"},  {86.5, 84, false, 2, "50"},
        {435.9, 84, false, 8, "50"}, {436, 84, false, 0, "50"}, {440, 18, true, 0, ""},
        {447, 30, true, 0, ""},      {448, 20, false, 0, "98"}, {440, 31, false, 0, "90"},
    };
    for (const Case& c : cases) {
        const ChartClick click = chartClick(c.x, c.y, 466);
        EXPECT_EQ(click.colourMark, c.mark) << c.x << "," << c.y;
        EXPECT_EQ(click.bar, c.bar) << c.x << "," << c.y;
        EXPECT_EQ(click.value, c.value) << c.x << "," << c.y;
    }
}

} // namespace
