// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <algorithm>
#include <limits>
#include <vector>

// How a table's columns hold their values in memory, shared by the files of StoredTable: a
// column is only as long as its last non-default value, and reads as default beyond its end.
namespace columnvalues {

template <typename T> void put(std::vector<T>& values, int row, T value) {
    if (static_cast<std::size_t>(row) >= values.size()) {
        if (value == T())
            return; // a shorter column reads as default beyond its end
        values.resize(static_cast<std::size_t>(row) + 1);
    }
    values[static_cast<std::size_t>(row)] = std::move(value);
}

template <typename T> T get(const std::vector<T>& values, int row) {
    return static_cast<std::size_t>(row) < values.size() ? values[static_cast<std::size_t>(row)]
                                                         : T();
}

inline qint32 clampInt(qint64 v) {
    return static_cast<qint32>(std::clamp<qint64>(v, std::numeric_limits<qint32>::min(),
                                                  std::numeric_limits<qint32>::max()));
}

inline QString foldName(const QString& name) {
    return name.toCaseFolded();
}

} // namespace columnvalues
