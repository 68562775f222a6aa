#pragma once

#include "ui/Page.h"

// Page 打印: choosing and printing person data and pictures.
class PrintingPage : public Page {
    Q_OBJECT
public:
    explicit PrintingPage(QWidget* parent = nullptr);
};
