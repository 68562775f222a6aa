// SPDX-License-Identifier: GPL-3.0-or-later
// Reordering rows: new order values for the rows that move, written to the .edb.
#include "store/StoredTable.h"

#include <algorithm>

namespace {

// Positions k of `sequence` that form a longest strictly increasing subsequence.
std::vector<char> longestIncreasing(const std::vector<int>& sequence) {
    std::vector<int> tails, tailAt, previous(sequence.size(), -1);
    for (std::size_t k = 0; k < sequence.size(); ++k) {
        const auto it = std::lower_bound(tails.begin(), tails.end(), sequence[k]);
        const std::size_t length = static_cast<std::size_t>(it - tails.begin());
        if (length > 0)
            previous[k] = tailAt[length - 1];
        if (it == tails.end()) {
            tails.push_back(sequence[k]);
            tailAt.push_back(static_cast<int>(k));
        } else {
            *it = sequence[k];
            tailAt[length] = static_cast<int>(k);
        }
    }
    std::vector<char> keep(sequence.size(), 0);
    for (int k = tailAt.empty() ? -1 : tailAt.back(); k >= 0;
         k = previous[static_cast<std::size_t>(k)])
        keep[static_cast<std::size_t>(k)] = 1;
    return keep;
}

} // namespace

bool StoredTable::reorder(const std::vector<int>& order) {
    // The rows that already stand in the right relative order keep their order value; only the
    // others get a new one between their neighbours, so moving one item writes one row.
    const std::size_t n = order.size();
    const std::vector<char> keep = longestIncreasing(order);
    std::vector<double> newOrds(n);
    // Values closer than `tightest` are spread out again, over a stretch widened (doubling) until
    // they are at least `roomy` apart: rows pasted again and again at one place rewrite a few
    // neighbours now and then instead of the whole table.
    constexpr double tightest = 1e-6, roomy = 1.0 / 1024;
    for (std::size_t k = 0; k < n;) {
        if (keep[k]) {
            newOrds[k] = ords_[static_cast<std::size_t>(order[k])];
            ++k;
            continue;
        }
        std::size_t end = k;
        while (end < n && !keep[end])
            ++end;
        // Positions a..b-1 get new values between lo (final already) and hi (a kept row's).
        std::size_t a = k, b = end;
        double lo = 0, step = 1;
        for (;;) {
            const bool left = a > 0, right = b < n;
            const double count = static_cast<double>(b - a);
            const double hi = right ? ords_[static_cast<std::size_t>(order[b])]
                                    : (left ? newOrds[a - 1] : 0.0) + count + 1.0;
            lo = left ? newOrds[a - 1] : hi - count - 1.0;
            step = (hi - lo) / (count + 1.0);
            const bool widened = a != k || b != end;
            if ((step >= tightest && !widened) || step >= roomy || (!left && !right))
                break;
            const std::size_t width = std::max<std::size_t>(b - a, 1);
            a = a > width ? a - width : 0;
            b = std::min(n, b + width);
            while (b < n && !keep[b])
                ++b;
        }
        for (std::size_t j = a; j < b; ++j)
            newOrds[j] = lo + step * static_cast<double>(j - a + 1);
        k = b;
    }
    SqlStatement& place =
        conn_.cached(QStringLiteral("UPDATE main.records SET ord = ? WHERE seq = ?"));
    for (std::size_t k = 0; k < n; ++k) {
        const std::size_t row = static_cast<std::size_t>(order[k]);
        if (newOrds[k] == ords_[row])
            continue;
        place.reset();
        place.bindDouble(1, newOrds[k]);
        place.bindInt(2, seqs_[row]);
        if (place.step() != SQLITE_DONE)
            return false;
    }
    permuteRows(order);
    ords_ = std::move(newOrds);
    return true;
}
