// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QtGlobal>

// Figures of this process as the kernel counts them, for the benchmarks.
namespace processfigures {

// A memory line of /proc/self/status ("VmRSS:", "VmHWM:") in megabytes; 0 when unreadable.
double statusMegabytes(const char* field);
// The resident size after handing freed memory back to the system.
double residentAfterTrim();
// Bytes this process caused to be written to storage so far (/proc/self/io write_bytes).
qint64 bytesWritten();

} // namespace processfigures
