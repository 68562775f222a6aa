// SPDX-License-Identifier: GPL-3.0-or-later
#include "mail/AttachmentIcons.h"

#include <QHash>
#include <QPainter>
#include <QPainterPath>
#include <array>

namespace {

// Paints attachment icons in code and keeps them for reuse. A kind number picks a colour and a
// mark from the table; the first request draws the page at two sizes into one icon, which later
// requests for that kind get from the cache. Since pixmaps are painted, the application object
// must exist before the first call.
struct Kind {
    QColor colour;
    const char* mark;
};

// The position in the table is the kind number, so reordering entries changes the picture of
// existing kinds.
const std::array<Kind, 12> kinds{{
    {QColor(46, 139, 87), "图"},   // pictures
    {QColor(138, 43, 226), "影"},  // sound and video
    {QColor(184, 134, 11), "压"},  // archives
    {QColor(105, 105, 105), "文"}, // text
    {QColor(30, 90, 200), "W"},    // Word
    {QColor(16, 124, 65), "X"},    // Excel
    {QColor(200, 40, 40), "P"},    // PDF and slides
    {QColor(0, 120, 170), "网"},   // web pages
    {QColor(150, 90, 40), "帮"},   // help files
    {QColor(120, 120, 40), "键"},  // registry and keys
    {QColor(60, 60, 60), "程"},    // programs
    {QColor(150, 150, 150), "?"},  // anything else
}};

QPixmap drawKind(const Kind& kind, int size) {
    QPixmap pixmap(size, size);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    const qreal s = size;
    // A sheet with a folded corner, and the kind's band across its lower half.
    QPainterPath sheet;
    sheet.moveTo(s * 0.16, s * 0.04);
    sheet.lineTo(s * 0.64, s * 0.04);
    sheet.lineTo(s * 0.86, s * 0.26);
    sheet.lineTo(s * 0.86, s * 0.96);
    sheet.lineTo(s * 0.16, s * 0.96);
    sheet.closeSubpath();
    p.setPen(QPen(QColor(120, 120, 120), 1));
    p.setBrush(Qt::white);
    p.drawPath(sheet);
    p.setPen(Qt::NoPen);
    p.setBrush(kind.colour);
    const QRectF band(s * 0.04, s * 0.42, s * 0.74, s * 0.5);
    p.drawRoundedRect(band, s * 0.08, s * 0.08);
    QFont font = p.font();
    // Integer arithmetic gives 7 pixels for a 16-pixel icon and 14 for a 32-pixel one; the minimum
    // of 7 takes effect only below 16.
    font.setPixelSize(qMax(7, size * 7 / 16));
    font.setBold(true);
    p.setFont(font);
    p.setPen(Qt::white);
    p.drawText(band, Qt::AlignCenter, QString::fromUtf8(kind.mark));
    return pixmap;
}

} // namespace

QIcon attachmentKindIcon(int kind) {
    static QHash<int, QIcon> drawn;
    // Negative or too large numbers share entry 11, so the cache never grows beyond the table's
    // size.
    const int k = kind >= 0 && kind < static_cast<int>(kinds.size()) ? kind : 11;
    auto found = drawn.find(k);
    if (found == drawn.end()) {
        QIcon icon;
        for (int size : {16, 32})
            icon.addPixmap(drawKind(kinds[static_cast<std::size_t>(k)], size));
        found = drawn.insert(k, icon);
    }
    return *found;
}
