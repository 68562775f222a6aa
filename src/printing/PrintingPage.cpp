#include "printing/PrintingPage.h"

PrintingPage::PrintingPage(QWidget* parent) : Page(PageId::Printing, parent) {}
