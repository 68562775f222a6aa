// SPDX-License-Identifier: GPL-3.0-or-later
#include "editor/FileThumbnails.h"

#include "editor/RelatedFiles.h"

#include <QFileIconProvider>
#include <QImageReader>
#include <QMimeDatabase>
#include <QPainter>

namespace relatedfiles {

// Makes the small pictures that stand for files: a framed thumbnail painted from the image's
// content, or an icon chosen by file type. Both always give something to show, since a picture
// that can't be decoded leaves the blank canvas and a type without a theme icon falls back to the
// generic file icon.
QImage thumbnail(const QString& path) {
    QImage canvas(thumbnailSize, thumbnailSize, QImage::Format_RGB32);
    canvas.fill(Qt::white);
    QPainter painter(&canvas);
    const int inner = thumbnailSize - 2;
    QImageReader reader(path);
    reader.setAutoTransform(true);
    const QSize full = reader.size();
    // The size is the one before rotation, which is enough because the target is square: 4000×3000
    // becomes 62×46, or 46×62 once turned. A very long strip would round to a height of 0, hence
    // the minimum of 1.
    const bool sizeKnown = full.isValid() && !full.isEmpty();
    // Decoding at the target size lets JPEG skip most of the work for large photographs.
    if (sizeKnown)
        reader.setScaledSize(full.scaled(inner, inner, Qt::KeepAspectRatio).expandedTo({1, 1}));
    QImage picture = reader.read();
    if (!picture.isNull()) {
        if (!sizeKnown) // only known after decoding: fit it now
            picture = picture.scaled(inner, inner, Qt::KeepAspectRatio, Qt::SmoothTransformation);
        painter.drawImage((thumbnailSize - picture.width()) / 2,
                          (thumbnailSize - picture.height()) / 2, picture);
    }
    painter.setPen(QColor(128, 128, 128));
    // The one-pixel pen draws on the far edge too, so 63 covers pixels 0 to 63.
    painter.drawRect(0, 0, thumbnailSize - 1, thumbnailSize - 1);
    return canvas;
}

QIcon fileIcon(const QString& path) {
    static const QFileIconProvider provider;
    const QString type = fileType(path);
    if (type == QLatin1String("inode/directory"))
        return provider.icon(QFileIconProvider::Folder);
    static const QMimeDatabase mimes;
    const QMimeType mime = mimes.mimeTypeForName(type);
    QIcon icon = QIcon::fromTheme(mime.iconName());
    // The exact type's icon is tried first, then that of its broader kind.
    if (icon.isNull())
        icon = QIcon::fromTheme(mime.genericIconName());
    return icon.isNull() ? provider.icon(QFileIconProvider::File) : icon;
}

} // namespace relatedfiles
