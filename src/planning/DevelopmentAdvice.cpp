// SPDX-License-Identifier: GPL-3.0-or-later
#include "planning/DevelopmentAdvice.h"

#include "planning/SocialEnergy.h"

namespace advice {

// Turns a summary of the user's circle into one line of advice for a chosen direction. adviceText
// takes the row of sentences for the direction, lets the number of helpful persons choose among
// them and closes with a warning when the summary holds legal or debt risks. The order of the list
// returned here is the numbering used throughout: entry 1 belongs to the first table row and to
// case 1 of the count.
QStringList directions() {
    return {QStringLiteral("请点击选择一项，以获得交往建议"),
            QStringLiteral("全面发展"),
            QStringLiteral("权力方向"),
            QStringLiteral("商业方向"),
            QStringLiteral("技术方向"),
            QStringLiteral("人际方向")};
}

namespace {

struct Sentences {
    const char16_t* zero;
    const char16_t* few;    // n ≤ 5
    const char16_t* middle; // up to `middleTop`
    const char16_t* many;   // above it; null: the middle sentence goes on
    int middleTop;
};

// Takes 1 to 5 only, which adviceText checks beforehand; the placeholder 0 has no row, hence the
// shift by one. The last row has no `many` sentence, so its middleTop is not consulted.
const Sentences& sentencesOf(int direction) {
    static const Sentences table[] = {
        {u"已进行交往对象评估人员中有关系的人数量为零，宜增加对您有益的人员交往",
         u"已进行交往对象评估的人员中对您有益的高人较少，宜增加有益的人员交往",
         u"已进行交往对象评估的人员中高人数量对您发展有利，宜加深有益人员的交往",
         u"已进行交往对象评估的人员中对您有益的高人较多，宜加深关键人员交往", 15},
        {u"已进行交往对象评估人员中有关系的人数量为零，宜增加高职位人员交往",
         u"已进行交往对象评估的人员中对您有益的高职位人员偏少，宜增加高职位人员交往",
         u"已进行交往对象评估的高职位人员数量对权力发展有利，宜加深高职位人员的交往",
         u"已进行交往对象评估的人员中对您有益的高职位人员较多，宜加深关键人员交往", 15},
        {u"已进行交往对象评估人员中有关系的人数量为零，宜增加商务人员交往",
         u"已进行交往对象评估的人员中对您有益的商业高人偏少，宜增加相关人员交往",
         u"已进行交往对象评估的商业高人数量对商业发展有利，宜加深有益人员的交往",
         u"已进行交往对象评估人员中对您有益的商业高人较多，宜加深关键人员交往", 20},
        {u"已进行交往对象评估人员中有关系的人数量为零，宜增加技术人员交往",
         u"已进行交往对象评估的人员中对您有益的技术高人偏少，宜增加技术人员交往",
         u"已进行交往对象评估的技术高人数量对技术发展有利，宜加深有益人员的交往",
         u"已进行交往对象评估的人员中对您有益的技术高人较多，宜加深关键人员交往", 15},
        {u"已进行交往对象评估人员中有关系的人数量为零，宜增加您的人际交往",
         u"已进行交往对象评估的人员中人际活跃人员偏少，宜增加该方面人员比例",
         u"已进行交往对象评估的活跃人员数对人脉发展有利，宜加深有益人员的交往", nullptr, 0},
    };
    return table[direction - 1];
}

// The general direction adds up the four kinds of allies; the others look at one kind each.
int countFor(int direction, const SocialSummary& s) {
    switch (direction) {
    case 1:
        return s.powerAllies + s.businessAllies + s.technicalAllies + s.socialAllies;
    case 2:
        return s.powerAllies;
    case 3:
        return s.businessAllies;
    case 4:
        return s.technicalAllies;
    default:
        return s.socialAllies;
    }
}

} // namespace

QString adviceText(int direction, const SocialSummary& summary) {
    if (direction < 1 || direction > 5)
        return QStringLiteral(" 选择您的意向后，系统将给出相应建议。");
    const Sentences& sentences = sentencesOf(direction);
    const int n = countFor(direction, summary);
    const char16_t* sentence = sentences.zero;
    // The zero sentence depends on `related`, not on n: with 8 related persons but no ally the
    // `few` sentence is used. In direction 3, n = 5 gives `few`, 20 `middle` and 21 `many`; in
    // direction 5, 40 still gives `middle`.
    if (summary.related != 0) {
        if (n <= 5)
            sentence = sentences.few;
        else if (!sentences.many || n <= sentences.middleTop)
            sentence = sentences.middle;
        else
            sentence = sentences.many;
    }
    // One person at risk is enough for a warning. The table sentences carry no full stop; the
    // ending supplies it, also after the zero sentence.
    const bool legal = summary.legalRisks >= 1;
    const bool debt = summary.debtRisks >= 1;
    const QString ending = legal && debt
                               ? QStringLiteral("，应注意交往人员违法或债务对自已的影响。")
                           : legal ? QStringLiteral("，应注意交往人员违法对自已的影响。")
                           : debt ? QStringLiteral("，应注意交往人员债务对自已的影响。")
                                  : QStringLiteral("。");
    return QString::fromUtf16(sentence) + ending;
}

} // namespace advice
