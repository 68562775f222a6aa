// SPDX-License-Identifier: GPL-3.0-or-later
#include "planning/LevelScales.h"

#include "store/NumberText.h"
#include "store/RecordView.h"

#include <limits>
#include <vector>

namespace levels {

namespace {

// Gives each rating label a number and turns a person's numbers into a benefit, an energy class
// and readable texts. Texts from a record or from the page are matched against the label tables
// and become a Values array, on which benefitValue and evaluateRelation work. The way back, from a
// score to a label, uses separate lists of lower bounds, which also place scores equal to no table
// value. The Scale value is the index into the tables, so their order and the enum must stay in
// step.
struct Level {
    const char16_t* label;
    int value;
};

// One rating: the record field that stores it, its labels in list order and their numbers.
struct ScaleTable {
    const char16_t* field;
    std::vector<Level> levels;
    int fallback; // the number of a text that is none of the labels
};

// Built once, on first use. The labels are not sorted by number: 大型企事业单位正职 (10000) stands after
// 省部级副职 (8000), so a position is not a rank. An unknown text counts 0 except in two scales: 6 for
// 助人级别, the same as 没助人意愿, and 10000 for 关系级别, the same as 毫无关系.
const ScaleTable& tableOf(Scale scale) {
    static const std::array<ScaleTable, scaleCount> tables = {{
        {u"职权级别",
         {{u"国家级正职", 60000},
          {u"国家级副职", 30000},
          {u"省部级正职", 12000},
          {u"省部级副职", 8000},
          {u"大型企事业单位正职", 10000},
          {u"大型企事业单位副职", 4000},
          {u"厅局级正职", 5000},
          {u"厅局级副职", 3000},
          {u"中型企事业单位正职", 2000},
          {u"中型企事业单位副职", 900},
          {u"县处级正职", 1000},
          {u"县处级副职", 500},
          {u"小型企事业单位正职", 300},
          {u"小型企事业单位副职", 180},
          {u"乡科级正职", 200},
          {u"乡科级副职", 150},
          {u"一般企事业单位正职", 180},
          {u"一般企事业单位副职", 100},
          {u"办事员", 50},
          {u"一般人员", 0}},
         0},
        {u"商业收入",
         {{u"无商业收入", 0},
          {u"＜1千元/月", 20},
          {u"1千～3千元/月", 90},
          {u"3千～5千元/月", 140},
          {u"5千～1万元/月", 300},
          {u"1万～3万元/月", 600},
          {u"3万～10万元/月", 1000},
          {u"10万～30万元/月", 5000},
          {u"＞30万元/月", 10000}},
         0},
        {u"技术级别",
         {{u"超级", 10000},
          {u"特级", 1000},
          {u"高级", 260},
          {u"中级", 120},
          {u"初级", 30},
          {u"辅助", 10},
          {u"无技", 0}},
         0},
        {u"人际能量",
         {{u"人际领袖", 1000},
          {u"人际名流", 240},
          {u"网络广泛", 90},
          {u"活跃分子", 30},
          {u"不活跃", 0},
          {u"弱势者", -30}},
         0},
        {u"诚信级别",
         {{u"守信", 0}, {u"基本守信", 18}, {u"不确定", 50}, {u"守信差", 200}, {u"失信", 500}},
         0},
        {u"助人级别",
         {{u"有求必应", 1},
          {u"乐于助人", 2},
          {u"愿意助人", 3},
          {u"没助人意愿", 6},
          {u"厌倦助人", 20},
          {u"求而不助", 1000}},
         6},
        {u"债务级别",
         {{u"零负债", 0},
          {u"负债1千元以下", 1},
          {u"负债1千～5千元", 10},
          {u"负债5千～1万元", 30},
          {u"负债1万～5万元", 70},
          {u"负债5万～10万元", 150},
          {u"负债10万～50万元", 300},
          {u"负债50万～100万元", 800},
          {u"负债100万～500万元", 1500},
          {u"负债500万元以上", 3000}},
         0},
        {u"违法风险",
         {{u"无违法风险", 0},
          {u"较轻民事违法风险", 200},
          {u"较轻刑事违法风险", 350},
          {u"严重民事违法风险", 600},
          {u"严重刑事违法风险", 10000},
          {u"较轻民事违法", 400},
          {u"较轻刑事违法", 600},
          {u"严重民事违法", 2000},
          {u"严重刑事违法", 20000}},
         0},
        {u"关系级别",
         {{u"亲密无间", 1},
          {u"亲朋好友", 2},
          {u"联系密切", 3},
          {u"互有来往", 4},
          {u"相互熟悉", 10},
          {u"相互认识", 20},
          {u"毫无关系", 10000}},
         10000},
    }};
    return tables[static_cast<std::size_t>(scale)];
}

// A score's label: the last range whose lower bound the score reaches (within the tolerance).
struct Band {
    double from;
    const char16_t* text;
};

// The bands must be in ascending order, since the last one reached wins. A technical score of 300
// passes 10, 30, 120 and 260 and gives 高级. A score below the first bound still gets the first
// text. The texts must not be null here.
QString bandOf(const std::vector<Band>& bands, double score) {
    const char16_t* text = bands.front().text;
    for (const Band& band : bands)
        if (approxAtLeast(score, band.from))
            text = band.text;
    return QString::fromUtf16(text);
}

// As a first bound it takes in negative scores too, so they get the lowest label.
constexpr double lowest = -std::numeric_limits<double>::infinity();

} // namespace

QString fieldOf(Scale scale) {
    return QString::fromUtf16(tableOf(scale).field);
}

// In table order, so a position in this list is the index levelIndex returns.
QStringList labels(Scale scale) {
    QStringList list;
    for (const Level& level : tableOf(scale).levels)
        list << QString::fromUtf16(level.label);
    return list;
}

// The whole text must match exactly, full-width signs included. An empty or unknown text gives -1.
int levelIndex(Scale scale, QStringView text) {
    const std::vector<Level>& levels = tableOf(scale).levels;
    for (std::size_t i = 0; i < levels.size(); ++i)
        if (text == QStringView(levels[i].label))
            return static_cast<int>(i);
    return -1;
}

// For the technical scale 高级 is at index 2 and gives 260; an empty text gives that scale's
// fallback, 0.
int levelValue(Scale scale, QStringView text) {
    const int index = levelIndex(scale, text);
    const ScaleTable& table = tableOf(scale);
    return index < 0 ? table.fallback : table.levels[static_cast<std::size_t>(index)].value;
}

// Texts and values both follow the order of allScales, so callers must fill the array in that
// order.
Values valuesOf(const std::array<QString, scaleCount>& texts) {
    Values values{};
    for (std::size_t i = 0; i < allScales.size(); ++i)
        values[i] = levelValue(allScales[i], texts[i]);
    return values;
}

// Brings the record's fields into the same order, so stored and displayed ratings are valued by
// the same steps.
Values valuesOf(const RecordView& record) {
    std::array<QString, scaleCount> texts;
    for (std::size_t i = 0; i < allScales.size(); ++i)
        texts[i] = record.text(fieldOf(allScales[i]));
    return valuesOf(texts);
}

// The social rating is left out here, though it counts in the energy of other persons. The largest
// sum is 60000 + 10000 + 10000 = 80000, well within an int.
int myEnergy(const RecordView& self) {
    int sum = 0;
    for (Scale scale : {Scale::Power, Scale::Business, Scale::Technical})
        sum += levelValue(scale, self.text(fieldOf(scale)));
    return sum;
}

// Poor trust is subtracted itself and also multiplies debt and legal risk. With energy 1000 + 120
// + 30 = 1150, trust 18, debt 70 and no legal risk: 1150 - 18 - 70 × 2.8 = 936. With trust 0 the
// factor is 1 and the risks count once.
double benefitValue(const Values& v) {
    const double energy = valueAt(v, Scale::Power) + valueAt(v, Scale::Business) +
                          valueAt(v, Scale::Technical) + valueAt(v, Scale::Social);
    const double trust = valueAt(v, Scale::Trust);
    return energy - trust - (valueAt(v, Scale::Debt) + valueAt(v, Scale::Legal)) * (trust / 10 + 1);
}

// Gives the benefit as a number, the person's energy as class and figure, and the benefit in
// relation to the user as a percentage or a word.
Evaluation evaluateRelation(const Values& v, int myEnergy) {
    Evaluation result;
    result.benefit = benefitValue(v);
    const double energy = valueAt(v, Scale::Power) + valueAt(v, Scale::Business) +
                          valueAt(v, Scale::Technical) + valueAt(v, Scale::Social);
    // These classes judge energy before any deduction: 1150 becomes 强人1150. A negative energy, as
    // 弱势者 (-30) with nothing else gives, leaves energyText empty.
    static const std::vector<Band> classes = {
        {0, u"弱势"}, {10, u"常人"}, {200, u"能人"}, {1000, u"强人"}, {10000, u"超人"}};
    if (approxAtLeast(energy, 0))
        result.energyText = bandOf(classes, energy) + numberToText(energy);
    // Both numbers grow as the person is less willing or less close, so a larger weight shrinks
    // the benefit. Labels and fallbacks of the two scales are at least 1, so the divisions below
    // cannot meet a zero weight.
    const double weight = valueAt(v, Scale::Help) * valueAt(v, Scale::Closeness);
    if (myEnergy != 0) {
        // Rounding to three decimals before the factor 100 leaves one decimal in the percentage. A
        // benefit of 936 with help 2, closeness 3 and own energy 260 gives 936 / 1560 = 0.6, shown
        // as 60%.
        const double share = roundHalfAway(result.benefit / (weight * myEnergy), 3) * 100;
        result.benefitText = numberToText(share) + u'%';
    } else {
        // Without own energy there is nothing to measure against, so only the sign is told; values
        // within the tolerance of zero count as 无害.
        const double y = result.benefit / weight;
        result.benefitText = y > comparisonTolerance    ? QStringLiteral("有益")
                             : y < -comparisonTolerance ? QStringLiteral("有害")
                                                        : QStringLiteral("无害");
    }
    return result;
}

// The captions stand in the order of the Channel enum, which is used as the index.
QString channelCaption(Channel channel) {
    static const char16_t* const captions[] = {u"权力能量", u"商业能量", u"技术能量",
                                               u"人际能量", u"债务风险", u"违法风险"};
    return QString::fromUtf16(captions[static_cast<int>(channel)]);
}

QString energyLabel(Channel channel, double score) {
    // These bounds are not simply the rating numbers: 厅局级副职 starts at 2000 here, while the rating
    // itself counts 3000. A change in one list does not carry over to the other.
    static const std::vector<Band> power = {
        {lowest, u"一般人员"}, {50, u"办事员"},        {150, u"乡科级副职"},
        {200, u"乡科级正职"},  {500, u"县处级副职"},   {1000, u"县处级正职"},
        {2000, u"厅局级副职"}, {4000, nullptr},        {5000, u"厅局级正职"},
        {8000, u"省部级副职"}, {12000, u"省部级正职"}, {30000, u"国家级副职"},
        {60000, u"国家级正职"}};
    static const std::vector<Band> business = {
        {lowest, u"无商业收入"},   {20, u"＜1千元/月"},        {90, u"1千～3千元/月"},
        {140, u"3千～5千元/月"},   {300, u"5千～1万元/月"},    {600, u"1万～3万元/月"},
        {1000, u"3万～10万元/月"}, {5000, u"10万～30万元/月"}, {10000, u"＞30万元/月"}};
    static const std::vector<Band> technical = {{lowest, u"无技"}, {10, u"辅助"},  {30, u"初级"},
                                                {120, u"中级"},    {260, u"高级"}, {1000, u"特级"},
                                                {10000, u"超级"}};
    static const std::vector<Band> social = {{lowest, u"不活跃"},
                                             {30, u"活跃分子"},
                                             {90, u"网络广泛"},
                                             {240, u"人际名流"},
                                             {1000, u"人际领袖"}};
    static const std::vector<Band> debt = {
        {lowest, u"零负债"},        {1, u"负债1千元以下"},       {10, u"负债1千～5千元"},
        {30, u"负债5千～1万元"},    {70, u"负债1万～5万元"},     {150, u"负债5万～10万元"},
        {300, u"负债10万～50万元"}, {800, u"负债50万～100万元"}, {1500, u"负债100万～500万元"},
        {3000, u"负债500万元以上"}};
    // This channel has grades of its own instead of the rating's labels: a score of 250 reads
    // 较小违法风险.
    static const std::vector<Band> legal = {{lowest, u"无违法风险"},
                                            {20, u"极小违法风险"},
                                            {100, u"较小违法风险"},
                                            {350, u"较大违法风险"}};
    const QString caption = channelCaption(channel);
    QString level;
    switch (channel) {
    case Channel::Power: {
        // The gap between 4000 and 5000 names no level: the caption alone.
        const char16_t* text = nullptr;
        // bandOf cannot serve here because one band has a null text. A score of 4500 ends on that
        // band and returns just 权力能量, while 5200 goes on to 厅局级正职.
        for (const Band& band : power)
            if (approxAtLeast(score, band.from))
                text = band.text;
        if (!text)
            return caption;
        level = QString::fromUtf16(text);
        break;
    }
    case Channel::Business:
        level = bandOf(business, score);
        break;
    case Channel::Technical:
        level = bandOf(technical, score);
        break;
    case Channel::Social:
        // The weak label is tested first, as it lies below the bands: -30 gives 弱势者, while -10
        // falls to the lowest band, 不活跃.
        level = approxAtMost(score, -20) ? QStringLiteral("弱势者") : bandOf(social, score);
        break;
    case Channel::Debt:
        level = bandOf(debt, score);
        break;
    case Channel::Legal:
        level = bandOf(legal, score);
        break;
    }
    // A technical score of 300 comes out as 技术能量：高级.
    return caption + u'：' + level;
}

} // namespace levels
