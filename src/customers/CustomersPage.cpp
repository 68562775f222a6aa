#include "customers/CustomersPage.h"

CustomersPage::CustomersPage(QWidget* parent) : Page(PageId::Customers, parent) {}
