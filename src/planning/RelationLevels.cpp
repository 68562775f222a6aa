// SPDX-License-Identifier: GPL-3.0-or-later
#include "planning/RelationLevels.h"

#include "planning/SocialEnergy.h"
#include "store/ContactDatabase.h"
#include "store/ContactSchema.h"
#include "store/NumberText.h"
#include "store/RecordStore.h"

#include <algorithm>

namespace relationlevels {

using levels::Scale;
using levels::valueAt;

// Supplies the level window with its rows, texts and advice. levelRows takes the user's own
// ratings once, then evaluates each person against them and has recommendation turn the numbers
// into advice. The smaller functions translate a star level between its combo position, its number
// and its text.
QString windowTitle(int direction) {
    static const char16_t* const titles[] = {
        u"人员交往设置 — 我要全面发展", u"人员交往设置 — 权力方向发展",
        u"人员交往设置 — 商业方向发展", u"人员交往设置 — 技术方向发展",
        u"人员交往设置 — 人际方向发展"};
    return direction >= 1 && direction <= 5 ? QString::fromUtf16(titles[direction - 1]) : QString();
}

// The sign is dropped: 3 and −3 both give "×3", and the icon beside the text has to tell gold from
// blue.
QString levelText(int starLevel) {
    if (starLevel == 0)
        return QStringLiteral("零级");
    return QStringLiteral("×%1").arg(std::abs(starLevel));
}

// The order is tied to starLevelOfChoice, which computes the level from the position alone.
QStringList levelChoices() {
    return {QStringLiteral("请选择"), QStringLiteral("金星×3"), QStringLiteral("金星×2"),
            QStringLiteral("金星×1"), QStringLiteral("零级"),   QStringLiteral("蓝星×1"),
            QStringLiteral("蓝星×2"), QStringLiteral("蓝星×3")};
}

// Valid for 1 to 7 only; the placeholder at 0 would give 4, so callers must sort it out first.
int starLevelOfChoice(int item) {
    return 4 - item; // 1 → 3, 4 → 0, 7 → −3
}

QString recommendation(const levels::Values& v, int direction, int myEnergy, double myPower,
                       double myBusiness, double myTechnical) {
    const double r = levels::benefitValue(v);
    const double e = myEnergy;
    auto above = [](double x, double t) {
        return x - t > comparisonTolerance;
    };
    // Whether the person is ahead of the user in the chosen direction. Direction 1 has no channel
    // of its own and stays true.
    bool channel = true;
    switch (direction) {
    case 2:
        channel = above(valueAt(v, Scale::Power), myPower);
        break;
    case 3:
        channel = above(valueAt(v, Scale::Business), myBusiness);
        break;
    case 4:
        channel = above(valueAt(v, Scale::Technical), myTechnical);
        break;
    case 5:
        channel = above(valueAt(v, Scale::Social), 30);
        // Compared with a fixed 30, since the user has no social rating of his own.
        break;
    default:
        break;
    }
    QString text;
    // With myEnergy 100 and channel true, a benefit of 120 gives 密切交往, 60 gives 增加交往, 30 gives
    // 一般交往 and −5 gives 慎重交往; without the channel the first two drop one step. At energy 0 the
    // middle range is empty, so a benefit of 0 falls to 一般交往.
    if (above(r, e))
        text = channel ? QStringLiteral("密切交往") : QStringLiteral("增加交往");
    else if (approxAtLeast(r, e / 2) && approxAtMost(r, e) && r > comparisonTolerance)
        text = channel ? QStringLiteral("增加交往") : QStringLiteral("一般交往");
    else if (approxAtLeast(r, 0))
        text = QStringLiteral("一般交往");
    else
        text = QStringLiteral("慎重交往");
    // A high trust number is a bad one here. With energy 90, a debt or legal number above 30
    // counts as a risk; with energy 0, any clearly positive one does.
    const bool risky = approxAtLeast(valueAt(v, Scale::Trust), 50) ||
                       above(valueAt(v, Scale::Debt), e / 3) ||
                       above(valueAt(v, Scale::Legal), e / 3);
    return risky ? text + QStringLiteral("，防范风险") : text;
}

std::vector<Row> levelRows(RecordStore& store, int direction) {
    std::vector<Row> rows;
    // Without ratings of his own the user counts with default values, and the persons are still
    // listed.
    const OwnRatings own = ownRatings(store).value_or(OwnRatings{});
    const int energy = own.energy();
    const TableReader table = store.table(ContactDatabase::alias());
    if (!table.isOpen())
        return rows;
    for (int record : contact::personsOncePerNumber(table)) {
        const RecordView r = table.at(record);
        Row row;
        row.itemNumber = r.integer(contact::itemNumber);
        row.name = r.text(contact::name);
        row.gender = r.integer(contact::gender);
        row.starLevel = r.integer(contact::starLevel);
        bool anyRating = false;
        for (std::size_t i = 0; i < levels::allScales.size(); ++i) {
            row.ratings[i] = r.text(levels::fieldOf(levels::allScales[i]));
            anyRating = anyRating || !row.ratings[i].isEmpty();
        }
        // Empty texts also stand for numbers, 6 on 助人级别 and 10000 on 关系级别, so evaluating a person
        // without ratings would give a result that looks real. One rating is enough for an
        // evaluation.
        if (!anyRating) {
            row.energy = row.benefit = QStringLiteral("无数据");
        } else {
            const levels::Values values = levels::valuesOf(row.ratings);
            const levels::Evaluation e = levels::evaluateRelation(values, energy);
            row.energy = e.energyText;
            row.benefit = e.benefitText;
            row.advice =
                recommendation(values, direction, energy, own.power, own.business, own.technical);
        }
        rows.push_back(std::move(row));
    }
    return rows;
}

QString ratingShown(const QString& stored) {
    return stored.isEmpty() ? QStringLiteral("未记录") : stored;
}

} // namespace relationlevels
