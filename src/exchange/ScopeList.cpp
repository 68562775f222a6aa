// SPDX-License-Identifier: GPL-3.0-or-later
#include "exchange/ScopeList.h"

#include <QRegularExpression>

namespace scopelist {

namespace {

// Turns scope text into a flat list of numbers in two steps: parse() yields ranges with first <=
// last, and expand() counts what they would hold before it allocates the list. Both give up with
// nullopt and write a message only if `error` is non-null. Overlaps and duplicates stay, so
// "3,1-3" can give 3, 1, 2, 3.
std::optional<int> number(const QString& text) {
    bool ok = false;
    const int value = text.toInt(&ok);
    return ok ? std::optional<int>(value) : std::nullopt;
}

} // namespace

// Text that is empty or holds only separators gives an empty list, not a failure.
std::optional<std::vector<Range>> parse(const QString& text, QString* error) {
    static const QRegularExpression separators(QStringLiteral("[,，\\s]+"));
    static const QRegularExpression shape(QStringLiteral("^(\\d+)(?:-(\\d+))?$"));
    std::vector<Range> ranges;
    for (const QString& part : text.split(separators, Qt::SkipEmptyParts)) {
        const QRegularExpressionMatch match = shape.match(part);
        const std::optional<int> first =
            match.hasMatch() ? number(match.captured(1)) : std::nullopt;
        const std::optional<int> last = match.hasCaptured(2) ? number(match.captured(2)) : first;
        // Digits too large for an int match the shape but fail in number(), so 2147483648 is
        // refused here too.
        if (!first || !last) {
            if (error)
                *error = QStringLiteral("项目编号应为数字或范围（如 3,6-10,12）：") + part;
            return std::nullopt;
        }
        if (*first > *last) {
            if (error)
                *error = QStringLiteral("范围的起点大于终点：") + part;
            return std::nullopt;
        }
        ranges.push_back({*first, *last});
    }
    return ranges;
}

std::optional<std::vector<int>> expand(const std::vector<Range>& ranges, int highest,
                                       QString* error, std::size_t limit) {
    std::size_t total = 0;
    for (const Range& range : ranges) {
        // A single number is not cut: with `highest` 10, "12" counts one, "8-20" counts three and
        // "12-20" none.
        const int last = range.first == range.last ? range.last : std::min(range.last, highest);
        if (last >= range.first)
            total += static_cast<std::size_t>(last - range.first) + 1;
    }
    if (total > limit) {
        if (error)
            *error = QStringLiteral("导出范围共有 %1 个编号，超过上限 %2，请缩小范围。")
                         .arg(total)
                         .arg(limit);
        return std::nullopt;
    }
    std::vector<int> numbers;
    numbers.reserve(total);
    for (const Range& range : ranges) {
        // Must cut exactly as the counting loop does, or `total` would no longer bound the list.
        const int last = range.first == range.last ? range.last : std::min(range.last, highest);
        for (int n = range.first; n <= last; ++n) {
            numbers.push_back(n);
            if (n == last)
                break; // no step past INT_MAX
        }
    }
    return numbers;
}

} // namespace scopelist
