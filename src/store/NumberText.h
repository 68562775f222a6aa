// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <QStringView>

// The program's one way of turning numbers into text and back, and of comparing computed values.

// At most 13 significant digits, trailing zeros dropped; exponent form (1E-05, 1.5E+13) only
// below 0.0001 or from 10^13 up.
QString numberToText(double value);

// The leading decimal number of a text (sign, digits, point, exponent), 0 when there is none.
double textToNumber(QStringView text);

// Rounds to `places` decimals, half away from zero; 1e-12 is added to the scaled magnitude so
// that values such as 2.675 that are stored just below the half still round up.
double roundHalfAway(double value, int places);

// Full-width letters, digits and signs (U+FF01…U+FF5E) and the ideographic space as their
// half-width forms.
QString toHalfWidth(QString text);

constexpr double comparisonTolerance = 1e-7;
inline bool approxEqual(double x, double t) {
    return x - t <= comparisonTolerance && t - x <= comparisonTolerance;
}
inline bool approxAtLeast(double x, double t) {
    return x - t >= -comparisonTolerance;
}
inline bool approxAtMost(double x, double t) {
    return t - x >= -comparisonTolerance;
}
