// SPDX-License-Identifier: GPL-3.0-or-later
#include "tree/StarLevelWidget.h"

#include "store/ContactDatabase.h"
#include "tree/TreeEditing.h"
#include "ui/FailureMessage.h"
#include "ui/ShownPerson.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <cmath>

namespace {

// Draws levels from -3 to 3 as coloured stars and turns mouse clicks on them into requests to
// change the level. A click does not alter the widget's level directly: it emits stepRequested,
// and the handler set up for a page row updates the ShownPerson, whose starLevelChanged signal
// brings the new level back to the pictures. Outside editing, the handler also writes the level to
// the database and puts the old one back when the write fails.
enum class Star { Empty, Gold, Blue };

QPixmap starPicture(Star kind) {
    QPixmap pixmap(20, 20);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath path;
    for (int i = 0; i < 10; ++i) {
        // Even points are the tips and odd ones the notches, 36 degrees apart. Starting at -90
        // degrees puts a tip on top, since y grows downwards: i = 0 gives (10, 1.5) and i = 5 the
        // notch at (10, 14.3).
        const double radius = i % 2 == 0 ? 9.0 : 3.8;
        const double angle = -M_PI / 2 + i * M_PI / 5;
        const QPointF point(10 + radius * std::cos(angle), 10.5 + radius * std::sin(angle));
        if (i == 0)
            path.moveTo(point);
        else
            path.lineTo(point);
    }
    path.closeSubpath();
    switch (kind) {
    case Star::Gold:
        p.setPen(QPen(QColor(190, 130, 0), 1));
        p.setBrush(QColor(255, 196, 0));
        break;
    case Star::Blue:
        p.setPen(QPen(QColor(20, 70, 160), 1));
        p.setBrush(QColor(60, 130, 230));
        break;
    case Star::Empty:
        p.setPen(QPen(QColor(150, 150, 150), 1));
        p.setBrush(Qt::NoBrush);
        break;
    }
    p.drawPath(path);
    return pixmap;
}

} // namespace

QIcon starIcon(int level) {
    if (level == 0)
        return QIcon();
    return QIcon(starPicture(level > 0 ? Star::Gold : Star::Blue));
}

StarLevelWidget::StarLevelWidget(const QString& namePrefix, int firstNumber, QWidget* parent)
    : QWidget(parent) {
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(2);
    for (int i = 0; i < 3; ++i) {
        stars_[i] = new QLabel(this);
        stars_[i]->setObjectName(namePrefix + QString::number(firstNumber + i));
        stars_[i]->setFixedSize(20, 20);
        // The mouse events go to the labels, so this widget sees them through eventFilter.
        stars_[i]->installEventFilter(this);
        stars_[i]->setMouseTracking(true);
        layout->addWidget(stars_[i]);
    }
    setLevel(0);
}

void StarLevelWidget::setLevel(int level) {
    level_ = qBound(-3, level, 3);
    for (int i = 0; i < 3; ++i) {
        Star kind = Star::Empty;
        // At level 2 the first two stars are gold and the third stays empty; at -1 the first is
        // blue and the others stay empty. At 0 neither test holds.
        if (level_ > i)
            kind = Star::Gold;
        else if (-level_ > i)
            kind = Star::Blue;
        stars_[i]->setPixmap(starPicture(kind));
        stars_[i]->setProperty("star", static_cast<int>(kind));
    }
}

bool StarLevelWidget::eventFilter(QObject* watched, QEvent* event) {
    switch (event->type()) {
    case QEvent::MouseButtonDblClick:
        if (static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
            emit stepRequested(+1);
            return true;
        }
        break;
    case QEvent::MouseButtonRelease:
        if (static_cast<QMouseEvent*>(event)->button() == Qt::RightButton) {
            emit stepRequested(-1);
            return true;
        }
        break;
    case QEvent::Enter:
        emit hovered();
        break;
    default:
        break;
    }
    return QWidget::eventFilter(watched, event);
}

StarLevelWidget* addStarRow(QWidget* page, int firstNumber, ContactDatabase& database,
                            ShownPerson& shown) {
    auto* caption = new QLabel(QStringLiteral("星级："), page);
    caption->move(24, 14);
    auto* stars = new StarLevelWidget(QStringLiteral("星级图片框"), firstNumber, page);
    stars->move(70, 10);
    stars->setLevel(shown.starLevel());
    QObject::connect(&shown, &ShownPerson::starLevelChanged, stars, &StarLevelWidget::setLevel);
    // The stars are the context object, so the connection ends with them; `database` and `shown`
    // are held by reference and must outlive them.
    QObject::connect(stars, &StarLevelWidget::stepRequested, stars, [&database, &shown](int delta) {
        if (!database.isOpen())
            return;
        const int level = shown.starLevel();
        if ((delta > 0 && level >= 3) || (delta < 0 && level <= -3))
            return;
        shown.setStarLevel(level + delta);
        if (shown.editing() || !shown.isShown())
            return;
        if (!treeedit::setStarLevel(database, shown.itemNumber(), level + delta)) {
            // The shown level was changed before the write, so a failure has to take it back.
            shown.setStarLevel(level);
            reportFailedChange(QStringLiteral("保存星级"));
        }
    });
    return stars;
}
