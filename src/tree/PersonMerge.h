// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <QStringList>
#include <QVariant>
#include <optional>
#include <vector>

class ContactDatabase;

// Merging persons who stand in the database more than once into one 项目编号. Every item of
// the merged persons keeps its place in the tree and becomes an item of the kept person; their
// lists (plans, plan history, related files, products, orders) are united with no entry twice,
// the star level is the highest; for every other field that differs one person's value is
// taken.
namespace personmerge {

// One field whose values differ among the persons, and whose value is taken.
struct FieldChoice {
    QString field;
    std::vector<QVariant> values; // one per person, in the order of the proposal
    std::size_t chosen = 0;       // default: the first non-empty value, then the longer one
};

struct Proposal {
    std::vector<int> numbers; // 项目编号 of the persons; the first is kept
    QStringList names;        // 项目名称 of each
    std::vector<FieldChoice> choices;
};

// The merge of the persons with these numbers (at least two, distinct, all persons of the
// table); nothing when one is no person.
std::optional<Proposal> propose(ContactDatabase& db, const std::vector<int>& numbers);

// The value of each field as the merge writes it (choices as the proposal holds them, the
// united lists, the highest star level); nothing when one of the persons is gone.
std::optional<QList<std::pair<QString, QVariant>>> mergedValues(ContactDatabase& db,
                                                                const Proposal& proposal);

// The proposal still shows the persons as they are: the same fields differ, with the same values.
bool stillCurrent(ContactDatabase& db, const Proposal& proposal);

// Writes the merge as one action: every record of the persons (and their copies in the
// clipboard) gets the kept 项目编号 and the merged values. False leaves the tables as before.
[[nodiscard]] bool merge(ContactDatabase& db, const Proposal& proposal);

// The lists united, first list's entries first, no entry twice.
QString uniteEntries(const QStringList& lists, int fieldCount);
QString unitePaths(const QStringList& lists);

} // namespace personmerge
