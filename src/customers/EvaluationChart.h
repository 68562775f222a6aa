// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QColor>
#include <QList>
#include <QWidget>

class QPainter;

// The eight evaluation bars (0–100, labelled by item) with the colour mark to their right.
// It draws what it is given and reports where it was clicked.
class EvaluationChart : public QWidget {
    Q_OBJECT
public:
    explicit EvaluationChart(QWidget* parent = nullptr);

    void setValues(const QList<int>& values);
    const QList<int>& values() const { return values_; }
    void setColour(const QColor& colour);
    QColor colour() const { return colour_; }
    QSize sizeHint() const override;

signals:
    void clicked(QPointF position);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    void drawValueLabel(QPainter& p, QRectF slot, const QString& text) const;

    QList<int> values_;
    QColor colour_;
};
