// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/ImageFiles.h"

#include "platform/Shell.h"

#include <QImageReader>
#include <QStandardPaths>
#include <QStringList>

namespace imagefiles {

// Prepares a picture dialog: a filter of description and patterns built from the formats Qt can
// read, and a folder to start in.
QString openFilter(const QString& description) {
    QStringList patterns;
    for (const QByteArray& format : QImageReader::supportedImageFormats())
        patterns << QStringLiteral("*.") + QString::fromLatin1(format).toLower();
    // Works on lowercased patterns, so formats differing only in case appear once.
    patterns.removeDuplicates();
    return description + u'|' + patterns.join(u';');
}

QString startFolder() {
    const QString pictures = QStandardPaths::writableLocation(QStandardPaths::PicturesLocation);
    return pictures.isEmpty() ? shell().documentsFolder() : pictures;
}

} // namespace imagefiles
