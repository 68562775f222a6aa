#include "planning/InterpersonalPage.h"

#include "tree/StarLevelWidget.h"

InterpersonalPage::InterpersonalPage(ContactDatabase& database, ShownPerson& shown, QWidget* parent)
    : Page(PageId::Interpersonal, parent) {
    addStarRow(this, 4, database, shown);
}
