// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/ProcessFigures.h"

#include <QByteArray>
#include <QFile>
#include <QList>
#include <malloc.h>

namespace processfigures {

namespace {

// Takes figures about the running process from /proc as text and turns them into numbers. An
// unreadable file or an absent field gives an empty array, which converts to 0.
QByteArray lineValue(const QString& file, const QByteArray& field) {
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly))
        return QByteArray();
    for (const QByteArray& line : f.readAll().split('\n'))
        if (line.startsWith(field))
            return line.mid(field.size()).trimmed().split(' ').first();
    return QByteArray();
}

} // namespace

double statusMegabytes(const char* field) {
    // The kernel counts these lines in kB, so "VmRSS:  20480 kB" gives "20480" and then 20.0.
    return lineValue(QStringLiteral("/proc/self/status"), field).toDouble() / 1024.0;
}

double residentAfterTrim() {
    malloc_trim(0);
    return statusMegabytes("VmRSS:");
}

qint64 bytesWritten() {
    return lineValue(QStringLiteral("/proc/self/io"), "write_bytes:").toLongLong();
}

} // namespace processfigures
