#pragma once

#include "ui/Page.h"

// Page 搜索: keyword search over the records.
class SearchPage : public Page {
    Q_OBJECT
public:
    explicit SearchPage(QWidget* parent = nullptr);
};
