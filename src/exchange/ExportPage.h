#pragma once

#include "ui/Page.h"

// Page 导出: export of chosen fields of chosen persons.
class ExportPage : public Page {
    Q_OBJECT
public:
    explicit ExportPage(QWidget* parent = nullptr);
};
