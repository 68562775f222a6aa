// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QColor>
#include <QFrame>

class QButtonGroup;

// A small picker of bar colours, shown over the chart when its colour mark is clicked.
class ColourSwatches : public QFrame {
    Q_OBJECT
public:
    explicit ColourSwatches(QWidget* parent = nullptr);

    // Shown with the swatch of `current` marked (if it is one of them).
    void present(const QColor& current, const QPoint& at);
    QList<QColor> colours() const;
    void choose(int index); // as a click on swatch `index`

signals:
    void chosen(QColor colour);

private:
    QButtonGroup* group_;
};
