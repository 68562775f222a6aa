// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QString>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

// Reads the fuzzer's bytes as the parts a harness needs.
class FuzzInput {
public:
    FuzzInput(const uint8_t* data, size_t size) : data_(data), size_(size) {}

    bool empty() const { return size_ == 0; }

    uint8_t byte() {
        if (size_ == 0)
            return 0;
        --size_;
        return *data_++;
    }
    double number() {
        double value = 0;
        const size_t n = size_ < sizeof value ? size_ : sizeof value;
        std::memcpy(&value, data_, n);
        data_ += n;
        size_ -= n;
        return value;
    }
    // Up to `count` bytes.
    QByteArray bytes(size_t count) {
        const size_t n = size_ < count ? size_ : count;
        QByteArray taken(reinterpret_cast<const char*>(data_), static_cast<qsizetype>(n));
        data_ += n;
        size_ -= n;
        return taken;
    }
    // The rest of the input as UTF-16 code units, unpaired surrogates included.
    QString rest() {
        QString text(static_cast<qsizetype>(size_ / 2), Qt::Uninitialized);
        std::memcpy(text.data(), data_, static_cast<size_t>(text.size()) * 2);
        return text;
    }

private:
    const uint8_t* data_;
    size_t size_;
};

// A broken property ends the run with a crash the fuzzer records.
inline void require(bool holds) {
    if (!holds)
        std::abort();
}
