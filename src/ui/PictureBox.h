// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QLabel>

// A small picture on a page that explains itself when the mouse comes over it and does
// something when double-clicked.
class PictureBox : public QLabel {
    Q_OBJECT
public:
    explicit PictureBox(const QString& name, QWidget* parent = nullptr);

signals:
    void hovered();
    void doubleClicked();

protected:
    void enterEvent(QEnterEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
};
