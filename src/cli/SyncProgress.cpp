// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/SyncProgress.h"

#include <unistd.h>

namespace cli {

SyncProgress::SyncProgress(std::FILE* stream)
    : stream_(stream), terminal_(::isatty(::fileno(stream)) == 1) {}

SyncProgress::~SyncProgress() {
    if (lineOpen_)
        write("\n");
}

void SyncProgress::operator()(int done, int total, const QString& phase) {
    const bool newPhase = phase != phase_;
    const bool last = done >= total;
    // Every phase is shown; within one, a terminal gets ten updates a second, a log one.
    const qint64 gap = terminal_ ? 100 : 1000;
    if (!newPhase && !last && since_.isValid() && since_.elapsed() < gap)
        return;
    if (!newPhase && last && !terminal_ && total <= 1)
        return; // a one-step phase: its start line said it all
    phase_ = phase;
    since_.start();
    const QString text =
        total > 1 ? QStringLiteral("%1 %2/%3").arg(phase).arg(done).arg(total) : phase;
    if (terminal_) {
        // \x1b[K clears what a longer previous line left.
        write("\r" + text.toUtf8() + "\x1b[K");
        lineOpen_ = true;
    } else {
        write(text.toUtf8() + '\n');
    }
}

void SyncProgress::write(const QByteArray& bytes) {
    std::fwrite(bytes.constData(), 1, static_cast<std::size_t>(bytes.size()), stream_);
    std::fflush(stream_);
}

} // namespace cli
