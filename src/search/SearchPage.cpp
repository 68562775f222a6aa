#include "search/SearchPage.h"

SearchPage::SearchPage(QWidget* parent) : Page(PageId::Search, parent) {}
