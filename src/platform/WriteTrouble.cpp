// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/WriteTrouble.h"

#include <QDir>
#include <QFileInfo>
#include <QStorageInfo>
#include <sys/resource.h>
#include <unistd.h>

namespace {

// Below this, a table of ours cannot even be created.
constexpr qint64 tooLittle = 1024 * 1024;

} // namespace

// Asks about four obstacles in a fixed order and returns the text of the first one found: the
// process's file-size limit, a read-only disk, a nearly full disk, then missing write permission.
// An empty result means only that none of the four applies.
QString writeTroubleIn(const QString& folder) {
    struct rlimit limit {};
    if (::getrlimit(RLIMIT_FSIZE, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY &&
        static_cast<qint64>(limit.rlim_cur) < tooLittle)
        return QStringLiteral("本程序可写的文件大小被限制为 %1 字节（ulimit -f）")
            .arg(static_cast<qint64>(limit.rlim_cur));
    const QStorageInfo storage(folder);
    if (storage.isValid() && storage.isReadOnly())
        return QStringLiteral("“%1”所在的磁盘是只读的").arg(QDir::toNativeSeparators(folder));
    // Less than 1 MiB counts as full, so 1,000,000 free bytes are reported. A negative figure is
    // not taken for a full disk.
    if (storage.isValid() && storage.bytesAvailable() >= 0 && storage.bytesAvailable() < tooLittle)
        return QStringLiteral("“%1”所在的磁盘已满").arg(QDir::toNativeSeparators(folder));
    if (::access(QFile::encodeName(folder).constData(), W_OK) != 0)
        return QStringLiteral("没有在“%1”中写文件的权限").arg(QDir::toNativeSeparators(folder));
    return QString();
}
