// SPDX-License-Identifier: GPL-3.0-or-later
#include "reference/ReferencePages.h"

#include "platform/PrivateFiles.h"
#include "platform/TextCodec.h"

#include <QDir>
#include <QFile>

namespace referencepages {

QString folderOf(const QString& programDirectory) {
    return QDir(programDirectory).filePath(QStringLiteral("相关工具"));
}

// Compares names exactly, case included. The returned array doesn't copy the page: fromRawData
// only points at the bytes in the page table, so it is valid just as long as they are.
QByteArray bytesOf(const QString& fileName) {
    for (const RawPage& page : rawPages())
        if (QString::fromUtf16(page.fileName) == fileName)
            return QByteArray::fromRawData(reinterpret_cast<const char*>(page.bytes),
                                           static_cast<qsizetype>(page.size));
    // Empty stands for an unknown name; pagePath relies on this to refuse such a name.
    return {};
}

// The order matters: the four municipalities come first, and entry 0 (北京) goes with the first
// province page, so a reordering here must be matched in the page table.
QStringList provinces() {
    return {QStringLiteral("北京"), QStringLiteral("天津"),   QStringLiteral("上海"),
            QStringLiteral("重庆"), QStringLiteral("安徽"),   QStringLiteral("福建"),
            QStringLiteral("甘肃"), QStringLiteral("广东"),   QStringLiteral("广西"),
            QStringLiteral("贵州"), QStringLiteral("海南"),   QStringLiteral("河北"),
            QStringLiteral("河南"), QStringLiteral("黑龙江"), QStringLiteral("湖北"),
            QStringLiteral("湖南"), QStringLiteral("吉林"),   QStringLiteral("江苏"),
            QStringLiteral("江西"), QStringLiteral("辽宁"),   QStringLiteral("内蒙古"),
            QStringLiteral("宁夏"), QStringLiteral("青海"),   QStringLiteral("山东"),
            QStringLiteral("山西"), QStringLiteral("陕西"),   QStringLiteral("四川"),
            QStringLiteral("西藏"), QStringLiteral("新疆"),   QStringLiteral("云南"),
            QStringLiteral("浙江")};
}

bool writeFolderIfMissing(const QString& programDirectory) {
    const QDir folder(folderOf(programDirectory));
    // Any existing folder counts as done, even one that lacks pages; pagePath restores those one
    // by one when they are asked for.
    if (folder.exists())
        return true;
    if (!privatefiles::makeFolder(folder.path()))
        return false;
    bool ok = true;
    // The write stands to the left of && so that it still runs after an earlier failure. With `ok`
    // first, one failed page would stop all the later ones from being written.
    for (const RawPage& page : rawPages())
        ok = privatefiles::writeFile(
                 folder.filePath(QString::fromUtf16(page.fileName)),
                 QByteArray::fromRawData(reinterpret_cast<const char*>(page.bytes),
                                         static_cast<qsizetype>(page.size))) &&
             ok;
    return ok;
}

QString pagePath(const QString& programDirectory, const QString& fileName) {
    const QString folder = folderOf(programDirectory);
    const QString path = QDir(folder).filePath(fileName);
    if (QFile::exists(path))
        return path;
    const QByteArray bytes = bytesOf(fileName);
    // The name is checked first, so an unknown one creates no folder. The folder is made again
    // here because it may have been deleted since start-up.
    if (bytes.isEmpty() || !privatefiles::makeFolder(folder) ||
        !privatefiles::writeFile(path, bytes))
        return {};
    return path;
}

QString textOf(const QByteArray& bytes) {
    // Our pages are GBK; a page the user saved again may well be UTF-8.
    return textcodec::decodeText(bytes).text;
}

} // namespace referencepages
