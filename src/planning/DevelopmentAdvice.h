// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <QStringList>

struct SocialSummary;

// The development directions of 意向组合框 (0 is the placeholder) and the advice for each.
namespace advice {

QStringList directions();
// Main sentence and risk ending for direction 1–5 from the latest summary; the invitation to
// choose for 0 or anything else.
QString adviceText(int direction, const SocialSummary& summary);

} // namespace advice
