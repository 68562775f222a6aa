// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <QStringList>
#include <array>

// A person as a customer: the categories (客户类别, a text of digits in the order they were
// ticked) and the eight-value evaluation (客户评估, each value followed by ◎).
namespace customers {

inline constexpr int categoryCount = 10;
// 需求方, 潜在需求方, … 潜在合作方 for the digits 0–9.
QString categoryName(int digit);
// The check box of a digit: 需求选择框 … 潜在合作选择框.
QString categoryBoxName(int digit);
// The boxes ticked by a category text: spaces removed, full-width digits read as digits.
std::array<bool, categoryCount> tickedCategories(const QString& text);
// The working text after a box was clicked: a ticked digit is appended, an unticked one
// removed wherever it occurs, in half and in full width (a full-width digit ticks its box too).
QString toggleCategory(const QString& text, int digit, bool ticked);

inline constexpr int evaluationCount = 8;
// 经营水平, 财务信誉, … 竞争关系: the bars in order.
QStringList evaluationItems();
// Always eight texts: the empty text is eight "0"; missing values read as "0".
QStringList parseEvaluation(const QString& text);
QString formatEvaluation(const QStringList& values);
// The height a value text gives its bar (0 for a text that is no number; beyond the range
// of int the nearest end of it).
int barValue(const QString& text);
// The value box takes at most this many digits: every such value fits an int, the chart's
// labels and the field 客户评估 (eight values of at most ten characters).
inline constexpr int maxValueDigits = 9;

// A left click into the chart of width `width` at (x, y): on the colour mark, or on a bar with
// the value the height gives (0 at y = 150, 100 at y = 18, beyond both as clicked).
struct ChartClick {
    bool colourMark = false;
    int bar = 0; // 1–8, 0 for none
    QString value;
};
ChartClick chartClick(double x, double y, int width);

// The chart's geometry, shared by the drawing and the clicks.
inline constexpr double chartLeft = 36;
inline constexpr double chartTop = 18;     // a value of 100
inline constexpr double chartBottom = 150; // a value of 0
float barSlotWidth(int width);

} // namespace customers
