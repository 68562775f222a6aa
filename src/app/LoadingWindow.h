// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QDialog>

// "数据正读入…": shown while a database is being opened.
class LoadingWindow : public QDialog {
    Q_OBJECT
public:
    explicit LoadingWindow(QWidget* parent = nullptr);
};
