// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "planning/LevelScales.h"

#include <QString>
#include <QStringList>
#include <optional>

class RecordStore;

// The summary of the user's whole circle: how many related persons, how many of them are
// allies on each channel or carry a risk, a label per channel and the trend of the allies.
struct SocialSummary {
    int related = 0;
    int powerAllies = 0;
    int businessAllies = 0;
    int technicalAllies = 0;
    int socialAllies = 0;
    int debtRisks = 0;
    int legalRisks = 0;
    QStringList labels; // power, business, technical, social, debt, legal
    QString trend;      // 目前交往趋向：…
    friend bool operator==(const SocialSummary&, const SocialSummary&) = default;
};

// One row of the summary's input: a person of the table, its 项目编号 and nine ratings.
struct RatedPerson {
    int itemNumber = 0;
    levels::Values values{};
    bool related = false; // 关系级别 is neither empty nor 毫无关系
};

// The persons (male or female items, not the user's own record) of the open contacts table in
// ascending 项目编号, each number once (its first record in table order).
std::vector<RatedPerson> ratedPersons(RecordStore& store);

// The user's own record ("我", a person): power, business and technical values; none when the
// table has no such record.
struct OwnRatings {
    double power = 0;
    double business = 0;
    double technical = 0;
    int energy() const { return static_cast<int>(power + business + technical); }
};
std::optional<OwnRatings> ownRatings(RecordStore& store);

SocialSummary computeSocialEnergy(const std::vector<RatedPerson>& persons, const OwnRatings& own);
