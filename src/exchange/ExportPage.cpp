#include "exchange/ExportPage.h"

ExportPage::ExportPage(QWidget* parent) : Page(PageId::Export, parent) {}
