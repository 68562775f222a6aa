// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/TestFiles.h"

#include "platform/ProgramDirectory.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>

namespace testfiles {

// Builds paths in the program directory and reads, writes and checksums files. Failures to open
// are silent: a read gives no bytes and a write does nothing, so a test notices them by comparing
// contents.
QString homePath(const QString& name) {
    return QDir(programDirectory()).filePath(name);
}

QByteArray readAll(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void writeAll(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    if (file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        file.write(bytes);
}

QByteArray digest(const QString& path) {
    // Keeps a missing file apart from an empty one, which has a real 64-character digest.
    if (!QFile::exists(path))
        return QByteArray();
    return QCryptographicHash::hash(readAll(path), QCryptographicHash::Sha256).toHex();
}

} // namespace testfiles
