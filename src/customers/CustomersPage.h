#pragma once

#include "ui/Page.h"

// Page 客户处理: the customer data of the shown person.
class CustomersPage : public Page {
    Q_OBJECT
public:
    explicit CustomersPage(QWidget* parent = nullptr);
};
