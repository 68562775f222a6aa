// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/AppIcons.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

namespace appicons {

namespace {

// Paints the program's icons and small pictures with QPainter and hands them out as QIcon or
// QPixmap. The drawing helpers start from a transparent pixmap and paint in layers, so the order
// of the calls decides what covers what. The public functions turn an index or a flag into a
// helper, a colour and a selected state. The program icon scales to the requested size, while the
// other drawings use fixed pixel coordinates. Pixmaps need a running QGuiApplication, so nothing
// here may be called before one exists.
QPixmap canvas(int size) {
    QPixmap pixmap(size, size);
    pixmap.fill(Qt::transparent);
    return pixmap;
}

// Two overlapping heads on a rounded square: people and their ties.
QPixmap drawProgram(int size) {
    QPixmap pixmap = canvas(size);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    // Coordinates are given on a grid of 32 units: at size 64 the factor is 2, and a head 9 units
    // wide covers 18 pixels.
    const qreal s = size / 32.0;
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(31, 78, 121));
    p.drawRoundedRect(QRectF(1 * s, 1 * s, 30 * s, 30 * s), 6 * s, 6 * s);
    p.setBrush(QColor(255, 192, 0));
    p.drawEllipse(QRectF(6 * s, 7 * s, 9 * s, 9 * s));
    // Pie angles count sixteenths of a degree, so 180 * 16 is the upper half. The shoulders thus
    // end at the middle of the rectangle, y = 25, although it reaches down to 33.
    p.drawPie(QRectF(3 * s, 17 * s, 15 * s, 16 * s), 0, 180 * 16);
    // Painted second, so the white figure covers the yellow one where the bodies overlap, between
    // x = 14 and 18.
    p.setBrush(QColor(255, 255, 255));
    p.drawEllipse(QRectF(17 * s, 7 * s, 9 * s, 9 * s));
    p.drawPie(QRectF(14 * s, 17 * s, 15 * s, 16 * s), 0, 180 * 16);
    return pixmap;
}

QPixmap drawPerson(const QColor& colour, bool selected) {
    QPixmap pixmap = canvas(16);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    if (selected) {
        p.setPen(QPen(QColor(255, 160, 0), 1.2));
        p.setBrush(Qt::NoBrush);
        p.drawRoundedRect(QRectF(0.5, 0.5, 15, 15), 3, 3);
    }
    // Takes off the outline pen; otherwise the frame's orange, or the painter's default black,
    // would edge the figure.
    p.setPen(Qt::NoPen);
    p.setBrush(colour);
    p.drawEllipse(QRectF(5, 2, 6, 6));
    p.drawPie(QRectF(2.5, 8.5, 11, 11), 0, 180 * 16);
    return pixmap;
}

QPixmap drawFolder(bool open, bool selected) {
    QPixmap pixmap = canvas(16);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor body = selected ? QColor(240, 170, 40) : QColor(230, 190, 80);
    // Edge, back and flap are shades of the one body colour, so the selected variant needs no
    // other colours.
    p.setPen(QPen(body.darker(140), 0.8));
    p.setBrush(body.darker(110));
    p.drawRect(QRectF(1.5, 3.5, 6, 2));
    p.drawRect(QRectF(1.5, 4.5, 13, 9));
    if (open) {
        // The flap shares the folder's bottom edge at 13.5 and leans right to 15.5, one pixel past
        // the back, which makes the folder look open. It is painted last to lie in front.
        p.setBrush(body.lighter(120));
        QPainterPath flap;
        flap.moveTo(1.5, 13.5);
        flap.lineTo(4.5, 7.5);
        flap.lineTo(15.5, 7.5);
        flap.lineTo(13.5, 13.5);
        flap.closeSubpath();
        p.drawPath(flap);
    }
    return pixmap;
}

QPixmap drawToolbar(int index) {
    QPixmap pixmap = canvas(24);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor blue(46, 117, 182), dark(60, 60, 60);
    // The outline for the pictures that set no pen of their own before drawing.
    p.setPen(QPen(dark, 1.4));
    switch (index) {
    case 0: // a new page
        p.setBrush(Qt::white);
        p.drawRect(QRectF(5.5, 3.5, 13, 17));
        p.setPen(QPen(QColor(0, 150, 70), 2.2));
        p.drawLine(QPointF(15, 13), QPointF(15, 21));
        p.drawLine(QPointF(11, 17), QPointF(19, 17));
        break;
    case 1: // an opening folder
        // The 16-pixel folder is stretched to 20 by 20 pixels.
        p.drawPixmap(QRect(2, 2, 20, 20), drawFolder(true, false));
        break;
    case 2: // into the tray
        p.setBrush(QColor(220, 230, 240));
        p.drawRect(QRectF(3.5, 14.5, 17, 6));
        p.setPen(QPen(blue, 2));
        p.drawLine(QPointF(12, 3), QPointF(12, 12));
        p.drawLine(QPointF(8, 8.5), QPointF(12, 12.5));
        p.drawLine(QPointF(16, 8.5), QPointF(12, 12.5));
        break;
    case 3: // a magnifier
        p.setPen(QPen(dark, 2));
        p.drawEllipse(QRectF(4, 4, 11, 11));
        p.drawLine(QPointF(13.5, 13.5), QPointF(20, 20));
        break;
    case 4: { // a gear
        p.setBrush(QColor(150, 150, 160));
        // Each tooth is the same upright bar above the centre, turned by 45 degrees per step. save
        // and restore keep the turns from adding up: k = 2 gives 90 degrees, not 135.
        for (int k = 0; k < 8; ++k) {
            p.save();
            p.translate(12, 12);
            p.rotate(45 * k);
            p.drawRect(QRectF(-1.8, -10, 3.6, 4));
            p.restore();
        }
        // The wheel has radius 7 and the teeth begin at 6, so painting it after them hides their
        // inner ends.
        p.drawEllipse(QRectF(5, 5, 14, 14));
        p.setBrush(Qt::white);
        p.drawEllipse(QRectF(9.5, 9.5, 5, 5));
        break;
    }
    case 5: // a printer
        p.setBrush(Qt::white);
        p.drawRect(QRectF(7.5, 3.5, 9, 6));
        p.setBrush(QColor(170, 170, 180));
        // The body goes over nothing but the lower sheet goes over the body, from 14.5 down, so
        // the paper seems to come out of it.
        p.drawRoundedRect(QRectF(3.5, 9.5, 17, 8), 2, 2);
        p.setBrush(Qt::white);
        p.drawRect(QRectF(7.5, 14.5, 9, 6));
        break;
    case 6: // a wrench
        p.setPen(QPen(QColor(110, 110, 120), 3.2, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(QPointF(6, 18), QPointF(15, 9));
        p.setPen(QPen(QColor(110, 110, 120), 2));
        p.drawEllipse(QRectF(13, 3, 8, 8));
        break;
    case 7: // a question mark
        p.setBrush(blue);
        p.setPen(Qt::NoPen);
        p.drawEllipse(QRectF(2, 2, 20, 20));
        // Text is drawn with the pen, so after NoPen the question mark would not appear.
        p.setPen(Qt::white);
        p.setFont(QFont(QStringLiteral("DejaVu Sans"), 11, QFont::Bold));
        p.drawText(QRectF(2, 2, 20, 20), Qt::AlignCenter, QStringLiteral("?"));
        break;
    // Index 8, and any index without a case of its own.
    default: // a door out
        p.setBrush(QColor(200, 80, 60));
        p.drawRect(QRectF(4.5, 3.5, 10, 17));
        p.setPen(QPen(dark, 2));
        p.drawLine(QPointF(13, 12), QPointF(21, 12));
        p.drawLine(QPointF(18, 9), QPointF(21, 12));
        p.drawLine(QPointF(18, 15), QPointF(21, 12));
        break;
    }
    return pixmap;
}

QPixmap drawCalendarLeaf(bool due) {
    QPixmap pixmap(22, 17);
    // A new pixmap has undefined content until it is filled.
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor header = due ? QColor(214, 48, 49) : QColor(46, 117, 182);
    p.setPen(QPen(header.darker(130), 1));
    p.setBrush(Qt::white);
    p.drawRoundedRect(QRectF(3.5, 1.5, 15, 14), 2, 2);
    p.setPen(Qt::NoPen);
    p.setBrush(header);
    p.drawRect(QRectF(4, 2, 14, 4));
    // A due leaf shows an exclamation mark, a bar with a dot below it; otherwise two rows of three
    // grey days stand at x = 6, 10, 14 and y = 8, 11.5.
    if (due) {
        p.setBrush(header);
        p.drawRect(QRectF(10, 7.5, 2, 4.5));
        p.drawRect(QRectF(10, 13, 2, 1.5));
    } else {
        p.setBrush(QColor(150, 150, 150));
        for (int row = 0; row < 2; ++row)
            for (int col = 0; col < 3; ++col)
                p.drawRect(QRectF(6 + col * 4, 8 + row * 3.5, 2, 2));
    }
    return pixmap;
}

} // namespace

QIcon genderIcon(int gender) {
    switch (gender) {
    case 1:
        return QIcon(drawPerson(QColor(46, 117, 182), false));
    case 2:
        return QIcon(drawPerson(QColor(214, 80, 130), false));
    // Grey stands for 0 and for any value other than 1 and 2.
    default:
        return QIcon(drawPerson(QColor(140, 140, 140), false));
    }
}

QPixmap plansPicture(bool due) {
    return drawCalendarLeaf(due);
}

QPixmap customerPicture(bool customer) {
    QPixmap pixmap(22, 17);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    if (customer) {
        p.setPen(QPen(QColor(170, 120, 0), 1));
        p.setBrush(QColor(255, 196, 0));
    } else {
        p.setPen(QPen(QColor(170, 170, 170), 1, Qt::DashLine));
        p.setBrush(Qt::NoBrush);
    }
    p.drawEllipse(QRectF(4.5, 1.5, 14, 14));
    // Sets a solid pen again; the dashed one of the outline would break up the strokes of the
    // sign.
    p.setPen(QPen(customer ? QColor(140, 90, 0) : QColor(170, 170, 170), 1.4));
    // ¥: two arms, the stem and its two bars.
    p.drawLine(QPointF(8, 4.5), QPointF(11.5, 8.5));
    p.drawLine(QPointF(15, 4.5), QPointF(11.5, 8.5));
    p.drawLine(QPointF(11.5, 8.5), QPointF(11.5, 13));
    p.drawLine(QPointF(9, 9.5), QPointF(14, 9.5));
    p.drawLine(QPointF(9, 11.5), QPointF(14, 11.5));
    return pixmap;
}

QIcon programIcon() {
    QIcon icon;
    // Each size is painted afresh instead of scaled. QIcon shrinks its pixmaps but does not
    // enlarge them, so a request above 256 gets a smaller picture, which the PNG exporter reports
    // as a failure.
    for (int size : {16, 24, 32, 48, 64, 128, 256})
        icon.addPixmap(drawProgram(size));
    return icon;
}

QIcon treeIcon(int index) {
    // Icons come in pairs, plain then selected: index 5 gives 5 / 2 = 2, the closed folder, and 5
    // % 2 = 1, selected.
    const bool selected = index % 2 == 1;
    switch (index / 2) {
    case 0:
        return QIcon(drawPerson(QColor(46, 117, 182), selected));
    case 1:
        return QIcon(drawPerson(QColor(214, 80, 130), selected));
    case 2:
        return QIcon(drawFolder(false, selected));
    // Reached by 6 and 7, and also by any higher index.
    default:
        return QIcon(drawFolder(true, selected));
    }
}

QIcon toolbarIcon(int index) {
    return QIcon(drawToolbar(index));
}

bool writeIconLibrary(const QString& path) {
    // save returns false when the file cannot be written or Qt has no ICO writer at hand.
    return drawProgram(256).save(path, "ICO");
}

} // namespace appicons
