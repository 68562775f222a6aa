// SPDX-License-Identifier: GPL-3.0-or-later
#include "customers/EvaluationChart.h"

#include "customers/CustomerInfo.h"

#include <QFontMetricsF>
#include <QMouseEvent>
#include <QPainter>

using namespace customers;

EvaluationChart::EvaluationChart(QWidget* parent)
    : QWidget(parent), values_(evaluationCount, 0), colour_(Qt::red) {
    setObjectName(QStringLiteral("客户评估柱状图控件"));
    setMinimumHeight(180);
    setAttribute(Qt::WA_OpaquePaintEvent);
}

QSize EvaluationChart::sizeHint() const {
    return {560, 180};
}

void EvaluationChart::setValues(const QList<int>& values) {
    values_ = values;
    update();
}

void EvaluationChart::setColour(const QColor& colour) {
    colour_ = colour;
    update();
}

void EvaluationChart::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), Qt::white);
    p.setRenderHint(QPainter::Antialiasing);
    const double d = barSlotWidth(width());
    const double right = chartLeft + 8 * d;
    const double scale = (chartBottom - chartTop) / 100.0;

    // Grid lines at 0, 50 and 100 with their values at the left.
    QFont small = font();
    small.setPointSizeF(font().pointSizeF() * 0.85);
    p.setFont(small);
    for (int value : {0, 50, 100}) {
        const double y = chartBottom - value * scale;
        p.setPen(QPen(value == 0 ? QColor(90, 90, 90) : QColor(220, 220, 220), 1));
        p.drawLine(QPointF(chartLeft, y), QPointF(right, y));
        p.setPen(QColor(110, 110, 110));
        p.drawText(QRectF(0, y - 8, chartLeft - 4, 16), Qt::AlignRight | Qt::AlignVCenter,
                   QString::number(value));
    }

    const QStringList items = evaluationItems();
    const double gap = qMin(10.0, d / 5);
    for (int k = 0; k < evaluationCount; ++k) {
        const double left = chartLeft + k * d + gap;
        const int value = values_.value(k);
        // Values beyond 0–100 are kept as clicked; the bar stops at the chart's edge.
        const double top = qBound(2.0, chartBottom - value * scale, chartBottom);
        p.setPen(Qt::NoPen);
        p.setBrush(colour_);
        p.drawRect(QRectF(left, top, d - 2 * gap, chartBottom - top));
        drawValueLabel(p, QRectF(chartLeft + k * d, top - 16, d, 14), QString::number(value));
        p.setPen(QColor(60, 60, 60));
        p.setFont(small);
        p.drawText(QRectF(chartLeft + k * d, chartBottom + 4, d, 20), Qt::AlignCenter, items[k]);
    }

    // The colour mark: a click here opens the colour picker.
    p.setPen(QPen(QColor(80, 80, 80), 1));
    p.setBrush(colour_);
    p.drawRect(QRectF(8 * d + 40, 18, 7, 12));
}

// A value's label stays inside the chart: moved down onto a white backing when the bar
// reaches the top, and drawn smaller when the number is wider than the slot.
void EvaluationChart::drawValueLabel(QPainter& p, QRectF slot, const QString& text) const {
    slot.moveTop(qMax(0.0, slot.top()));
    QFont font = p.font();
    const double wide = QFontMetricsF(font).horizontalAdvance(text);
    if (wide > slot.width() - 2)
        font.setPointSizeF(qMax(1.0, font.pointSizeF() * (slot.width() - 2) / wide));
    p.setFont(font);
    const double textWidth = QFontMetricsF(font).horizontalAdvance(text) + 2;
    p.fillRect(QRectF(slot.center().x() - textWidth / 2, slot.top(), textWidth, slot.height()),
               Qt::white);
    p.setPen(QColor(60, 60, 60));
    p.drawText(slot, Qt::AlignCenter, text);
}

void EvaluationChart::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton)
        emit clicked(event->position());
    QWidget::mousePressEvent(event);
}
