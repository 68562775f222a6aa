// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QDialog>

// "关于": the program's title and what it is.
class AboutWindow : public QDialog {
    Q_OBJECT
public:
    AboutWindow(const QString& title, QWidget* parent = nullptr);
};
