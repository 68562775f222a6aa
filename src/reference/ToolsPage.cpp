#include "reference/ToolsPage.h"

ToolsPage::ToolsPage(QWidget* parent) : Page(PageId::Tools, parent) {}
