// SPDX-License-Identifier: GPL-3.0-or-later
#include "customers/CustomerInfo.h"

#include "store/ListText.h"
#include "store/NumberText.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace customers {

namespace {

// Translates between the stored customer texts and what the form shows, and turns a click on the
// chart into a bar and a value. The functions keep no state: callers hold the texts and pass them
// in. This table is indexed by the category digit, so its order fixes the meaning of stored
// category texts and must not change.
const char16_t* const categoryNames[categoryCount] = {
    u"需求方",     u"潜在需求方", u"经销方",     u"潜在经销方", u"供货方",
    u"潜在供货方", u"竞争方",     u"潜在竞争方", u"合作方",     u"潜在合作方"};

} // namespace

QString categoryName(int digit) {
    return QString::fromUtf16(categoryNames[digit]);
}

QString categoryBoxName(int digit) {
    QString name = categoryName(digit);
    name.chop(1); // 方
    return name + QStringLiteral("选择框");
}

std::array<bool, categoryCount> tickedCategories(const QString& text) {
    std::array<bool, categoryCount> ticked{};
    const QString digits = toHalfWidth(text).remove(u' ');
    // Characters other than digits are skipped and repeats do no harm: "3 03" ticks boxes 0 and 3.
    for (const QChar c : digits)
        if (c >= u'0' && c <= u'9')
            ticked[static_cast<std::size_t>(c.unicode() - u'0')] = true;
    return ticked;
}

QString toggleCategory(const QString& text, int digit, bool ticked) {
    const QChar mark(static_cast<char16_t>(u'0' + digit));
    if (ticked)
        return text + mark;
    return QString(text).remove(mark).remove(QChar(static_cast<char16_t>(u'０' + digit)));
}

QStringList evaluationItems() {
    return {QStringLiteral("经营水平"), QStringLiteral("财务信誉"), QStringLiteral("购买份额"),
            QStringLiteral("经销份额"), QStringLiteral("供货份额"), QStringLiteral("利惠贡献"),
            QStringLiteral("价值潜力"), QStringLiteral("竞争关系")};
}

QStringList parseEvaluation(const QString& text) {
    QStringList values =
        listtext::split(QString(text).remove(u' '), listtext::entryMark, evaluationCount);
    // Padding lets callers index all eight positions even when the text is short or empty.
    while (values.size() < evaluationCount)
        values << QStringLiteral("0");
    return values;
}

QString formatEvaluation(const QStringList& values) {
    return listtext::joinTerminated(values, listtext::entryMark);
}

int barValue(const QString& text) {
    // Rounds halves away from zero, so 2.5 gives 3. The clamp has to come before the cast, because
    // converting a double outside the range of int is undefined.
    const double value = std::round(textToNumber(text));
    return static_cast<int>(std::clamp(value, double(std::numeric_limits<int>::min()),
                                       double(std::numeric_limits<int>::max())));
}

float barSlotWidth(int width) {
    return static_cast<float>((width - 66) / 8.0);
}

ChartClick chartClick(double x, double y, int width) {
    const double d = barSlotWidth(width);
    ChartClick click;
    // At width 466 a slot is (466 - 66) / 8 = 50 wide, so the mark spans x 440 to 447. It lies
    // right of the last bar's slot, which ends at 436.
    if (approxAtLeast(x, 8 * d + 40) && approxAtMost(x, 8 * d + 47) && approxAtLeast(y, 18) &&
        approxAtMost(y, 30)) {
        click.colourMark = true;
        return click;
    }
    // 132 is chartBottom - chartTop. A click at y = 84 gives 66 / 132 * 100 = 50, and one at y =
    // 160, below the base line, gives -8.
    click.value = QString::number(std::lround((chartBottom - y) / 132.0 * 100.0));
    for (int k = 1; k <= evaluationCount; ++k) {
        // Both edges are excluded, so a click on the border between two slots hits no bar. At
        // width 466 bar 2 takes x between 86 and 136.
        const bool inside = x - ((k - 1) * d + chartLeft) > comparisonTolerance &&
                            (k * d + chartLeft) - x > comparisonTolerance;
        if (inside && (k > 1 || approxAtLeast(x, 37))) {
            click.bar = k;
            break;
        }
    }
    return click;
}

} // namespace customers
