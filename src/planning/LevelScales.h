// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <QStringList>
#include <QStringView>
#include <array>

class RecordView;

// The nine rating scales of a person, their label tables and numbers, and what is computed from
// them: a person's energy class and the benefit of dealing with him.
namespace levels {

enum class Scale { Power, Business, Technical, Social, Trust, Help, Debt, Legal, Closeness };
inline constexpr int scaleCount = 9;
inline constexpr std::array<Scale, scaleCount> allScales = {
    Scale::Power, Scale::Business, Scale::Technical, Scale::Social,   Scale::Trust,
    Scale::Help,  Scale::Debt,     Scale::Legal,     Scale::Closeness};

// The record field that holds the scale's label text (职权级别, …).
QString fieldOf(Scale scale);
// The labels in combo order.
QStringList labels(Scale scale);
// The number of a label; a text that is no label of the scale (the empty one included) counts
// as 0, but as 6 on 助人级别 and 10000 on 关系级别.
int levelValue(Scale scale, QStringView text);
// The label's 0-based position, -1 for any other text.
int levelIndex(Scale scale, QStringView text);

// The nine numbers of a person, in the order of allScales.
using Values = std::array<double, scaleCount>;
Values valuesOf(const RecordView& record);
Values valuesOf(const std::array<QString, scaleCount>& texts);
inline double valueAt(const Values& values, Scale scale) {
    return values[static_cast<std::size_t>(scale)];
}

// The user's own energy: the sum of his power, business and technical numbers.
int myEnergy(const RecordView& self);

// R = E − I − (D + L) × (I / 10 + 1), with E the sum of power, business, technical, social.
double benefitValue(const Values& values);

struct Evaluation {
    double benefit = 0;
    QString energyText;  // 强人1150; empty for a negative energy
    QString benefitText; // 12%, or 有益 / 有害 / 无害 when myEnergy is 0
};
Evaluation evaluateRelation(const Values& values, int myEnergy);

// The six channels of the social-energy summary and their captions (权力能量, …).
enum class Channel { Power, Business, Technical, Social, Debt, Legal };
QString channelCaption(Channel channel);
// The label of a score on a channel, e.g. "商业能量：＜1千元/月". A power score between 4000 and
// 5000 has no level: it shows the bare caption.
QString energyLabel(Channel channel, double score);

} // namespace levels
