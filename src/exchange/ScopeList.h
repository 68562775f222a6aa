// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <optional>
#include <vector>

// The persons of an export written as text: 项目编号 and ranges of them, "3,6-10,12", separated
// by commas, spaces or line breaks (as typed on a command line or kept in a file).
namespace scopelist {

struct Range {
    int first;
    int last; // first <= last; a single number is a range of one
};

// The ranges in the order written; nothing, with the message in `error`, for a part that is no
// number or range, or a range written backwards.
std::optional<std::vector<Range>> parse(const QString& text, QString* error);

// The most numbers an export scope may hold.
inline constexpr std::size_t maxNumbers = 10'000'000;

// The numbers of the ranges in order. A range is cut at `highest` (the highest 项目编号 there
// is), so that "1-2000000000" costs no more than the persons that exist. Nothing, with the
// message in `error`, when the list would still hold more than `limit` numbers.
std::optional<std::vector<int>> expand(const std::vector<Range>& ranges, int highest,
                                       QString* error, std::size_t limit = maxNumbers);

} // namespace scopelist
