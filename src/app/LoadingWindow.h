#pragma once

#include <QWidget>

// "数据正读入…": shown while a database is being opened.
class LoadingWindow : public QWidget {
    Q_OBJECT
public:
    explicit LoadingWindow(QWidget* parent = nullptr);
};
