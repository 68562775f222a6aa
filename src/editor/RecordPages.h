#pragma once

class QWidget;

// Builds the controls of the record pages 一般信息, 个人信息 and 职业信息 into the given page
// widgets. Every control carries its name as objectName; the editor finds them by name.
namespace recordpages {

void buildGeneralPage(QWidget* page);
void buildPersonalPage(QWidget* page);
void buildOccupationPage(QWidget* page);

} // namespace recordpages
