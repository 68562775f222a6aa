// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/PlaintextScan.h"

#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QStringEncoder>
#include <sys/stat.h>

namespace plaintext {

// Makes a random marker and later looks for its bytes on disk, which shows whether text that
// should be encrypted was written in the clear. A test plants the marker, lets the program write
// its files and then scans a folder for it. The scan compares raw bytes, so it works on files of
// whatever format.
QString makeMarker() {
    QString text;
    // The values run from 0x4E00 to 0x9DFF, each a Chinese character held in a single UTF-16 unit.
    for (int k = 0; k < 6; ++k)
        text += QChar(static_cast<char16_t>(0x4E00 + QRandomGenerator::global()->bounded(0x5000)));
    return text;
}

QStringList filesHolding(const QString& marker, const QString& folder, const QStringList& except) {
    QStringEncoder gb18030("GB18030");
    QStringEncoder utf16(QStringConverter::Utf16LE);
    // The UTF-16 encoder writes no byte order mark by default; with one, the needle would miss
    // text in the middle of a file.
    const QList<QByteArray> needles = {marker.toUtf8(), QByteArray(gb18030(marker)),
                                       QByteArray(utf16(marker))};
    QStringList found;
    QDirIterator it(folder, QDir::Files | QDir::Hidden | QDir::NoSymLinks,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        QFile file(path);
        // Regular files only: a pipe another test made in the temporary folder would block.
        struct stat kind {};
        // The order matters: the file type is checked before open() is reached. Files over 64 MiB
        // and files that cannot be opened are passed over.
        if (except.contains(QFileInfo(path).absoluteFilePath()) ||
            ::lstat(QFile::encodeName(path).constData(), &kind) != 0 || !S_ISREG(kind.st_mode) ||
            it.fileInfo().size() > 64 * 1024 * 1024 || !file.open(QIODevice::ReadOnly))
            continue;
        const QByteArray bytes = file.readAll();
        for (const QByteArray& needle : needles)
            if (bytes.contains(needle)) {
                found << path;
                // One encoding is enough, and a path is listed once.
                break;
            }
    }
    return found;
}

} // namespace plaintext
