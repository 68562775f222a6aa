// SPDX-License-Identifier: GPL-3.0-or-later
#include "planning/SocialEnergy.h"

#include "store/ContactDatabase.h"
#include "store/ContactSchema.h"
#include "store/NumberText.h"
#include "store/RecordStore.h"

#include <algorithm>
#include <array>

using levels::Scale;
using levels::valueAt;

namespace {

// Turns the contacts table into a summary of the user's circle. ratedPersons and ownRatings read
// the table, and computeSocialEnergy works on their results alone, without the store. There each
// related person's ratings are divided by that person's closeness value, so a smaller value weighs
// more. The ratios feed sums and maxima for the labels, while a separate ally score decides the
// trend text. The user's own record is recognised by name and person icon together.
bool isOwnRecord(const RecordView& r) {
    return r.text(contact::itemName) == contact::selfName &&
           contact::isPersonIcon(r.integer(contact::iconIndex));
}

} // namespace

std::vector<RatedPerson> ratedPersons(RecordStore& store) {
    std::vector<RatedPerson> persons;
    const TableReader table = store.table(ContactDatabase::alias());
    if (!table.isOpen())
        return persons;
    const QString closeness = levels::fieldOf(Scale::Closeness);
    for (int record : contact::personsOncePerNumber(table)) {
        const RecordView r = table.at(record);
        RatedPerson person;
        person.itemNumber = r.integer(contact::itemNumber);
        person.values = levels::valuesOf(r);
        // computeSocialEnergy drops unrelated persons by this flag before it divides by their
        // closeness value.
        const QString level = r.text(closeness);
        person.related = !level.isEmpty() && level != QStringLiteral("毫无关系");
        persons.push_back(person);
    }
    return persons;
}

std::optional<OwnRatings> ownRatings(RecordStore& store) {
    const TableReader table = store.table(ContactDatabase::alias());
    const int own = table.find(isOwnRecord);
    // find gives 0 when no record matches.
    if (!own)
        return std::nullopt;
    const levels::Values values = levels::valuesOf(table.at(own));
    return OwnRatings{valueAt(values, Scale::Power), valueAt(values, Scale::Business),
                      valueAt(values, Scale::Technical)};
}

SocialSummary computeSocialEnergy(const std::vector<RatedPerson>& persons, const OwnRatings& own) {
    SocialSummary s;
    struct Sums {
        double sum = 0, max = 0, ally = 0;
    };
    Sums power, business, technical, social, debt, legal;
    // A rating that only equals the user's own, within the tolerance, does not count as higher.
    auto above = [](double x, double t) {
        return x - t > comparisonTolerance;
    };
    for (const RatedPerson& person : persons) {
        if (!person.related)
            continue;
        ++s.related;
        const levels::Values& v = person.values;
        const double k = valueAt(v, Scale::Closeness);
        const bool close = approxAtMost(k, 4);
        const bool gains = levels::benefitValue(v) > comparisonTolerance;
        // Every related person adds to the sum and maximum, but an ally must also be higher, close
        // (k up to 4) and of some benefit. Value 300 with k 4 adds 75 to the sum and, for an ally,
        // 0.25 to the ally score.
        auto ally = [&](Sums& c, double value, bool higher, int& count) {
            const double ratio = value / k;
            c.sum += ratio;
            c.max = std::max(c.max, ratio);
            if (higher && close && gains) {
                ++count;
                c.ally += roundHalfAway(1 / k, 2);
            }
        };
        ally(power, valueAt(v, Scale::Power), above(valueAt(v, Scale::Power), own.power),
             s.powerAllies);
        ally(business, valueAt(v, Scale::Business),
             above(valueAt(v, Scale::Business), own.business), s.businessAllies);
        ally(technical, valueAt(v, Scale::Technical),
             above(valueAt(v, Scale::Technical), own.technical), s.technicalAllies);
        // OwnRatings holds no social value, so this channel compares with a fixed 30.
        ally(social, valueAt(v, Scale::Social), approxAtLeast(valueAt(v, Scale::Social), 30),
             s.socialAllies);
        // Unlike ally, this rounds the ratio before adding it, and it counts by the undivided
        // value.
        auto risk = [&](Sums& c, double value, int& count) {
            const double ratio = roundHalfAway(value / k, 2);
            c.sum += ratio;
            c.max = std::max(c.max, ratio);
            if (approxAtLeast(value, 200) && close)
                ++count;
        };
        risk(debt, valueAt(v, Scale::Debt), s.debtRisks);
        risk(legal, valueAt(v, Scale::Legal), s.legalRisks);
    }

    QString trend;
    if (s.related > 5) {
        struct Tagged {
            double score;
            const char16_t* name;
        };
        // The offsets stay below half a thousandth, so they only order scores that are equal after
        // rounding. Rounding again below removes them, and ties show as '='. Ally scores 0.5, 0.5,
        // 0.75 and 0 give 技术>权力=商业>人际.
        std::array<Tagged, 4> tagged = {{{roundHalfAway(power.ally, 3) + 0.00004, u"权力"},
                                         {roundHalfAway(business.ally, 3) + 0.00003, u"商业"},
                                         {roundHalfAway(technical.ally, 3) + 0.00002, u"技术"},
                                         {roundHalfAway(social.ally, 3) + 0.00001, u"人际"}}};
        std::stable_sort(tagged.begin(), tagged.end(),
                         [](const Tagged& a, const Tagged& b) { return a.score > b.score; });
        trend = QString::fromUtf16(tagged[0].name);
        for (std::size_t i = 1; i < tagged.size(); ++i) {
            const bool same = approxEqual(roundHalfAway(tagged[i].score, 3),
                                          roundHalfAway(tagged[i - 1].score, 3));
            trend += (same ? u'=' : u'>') + QString::fromUtf16(tagged[i].name);
        }
    } else {
        trend = QStringLiteral("已进行交往对象评估人员中有关系的人数量过少");
    }
    s.trend = QStringLiteral("目前交往趋向：") + trend;

    using levels::Channel;
    // This order is the order of the labels. One person with power 200 and k 2 has ratio 100, so
    // the score is 10 + 25 = 35. Social uses the number of related persons instead of the maximum:
    // sum 50 with 30 persons gives 5 + 30 - 25 = 10.
    const std::pair<Channel, double> scores[] = {
        {Channel::Power, power.sum / 10 + power.max / 4},
        {Channel::Business, business.sum / 10 + business.max / 4},
        {Channel::Technical, technical.sum / 10 + technical.max / 4},
        {Channel::Social, social.sum / 10 + s.related - 25},
        {Channel::Debt, debt.sum / 10 + debt.max / 4},
        {Channel::Legal, legal.sum / 10 + legal.max / 4}};
    for (const auto& [channel, score] : scores)
        s.labels << (s.related < 1 ? levels::channelCaption(channel)
                                   : levels::energyLabel(channel, score));
    return s;
}
