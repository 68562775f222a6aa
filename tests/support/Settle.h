// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QThread>

// Waiting for something another thread, process or queued event brings: the events are let in
// until it holds, which is at once on an idle machine; the deadline only ends a wait that
// would never end, so it is long enough for a machine busy with other builds.
namespace settle {

inline constexpr int deadlineMs = 30000;

// Whether `done` held before the deadline.
template <typename Done> bool until(Done done, int ms = deadlineMs) {
    const QDeadlineTimer deadline(ms);
    while (!done()) {
        if (deadline.hasExpired())
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QThread::msleep(2);
    }
    return true;
}

} // namespace settle
