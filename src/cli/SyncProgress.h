// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QElapsedTimer>
#include <QString>
#include <cstdio>

namespace cli {

// The sync's progress on standard error, so that a long first sync is not silent while
// standard output keeps only the summary. On a terminal one line is rewritten in place; else a
// line per phase and at most one every second within it.
class SyncProgress {
public:
    explicit SyncProgress(std::FILE* stream);
    ~SyncProgress();
    void operator()(int done, int total, const QString& phase);

private:
    void write(const QByteArray& bytes);

    std::FILE* stream_;
    bool terminal_;
    bool lineOpen_ = false;
    QString phase_;
    QElapsedTimer since_;
};

} // namespace cli
