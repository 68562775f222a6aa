#pragma once

#include "ui/Page.h"

class ContactDatabase;
class ShownPerson;

// Page 人际处理: the ratings, energy, advice and plans of the shown person, under its star row.
class InterpersonalPage : public Page {
    Q_OBJECT
public:
    InterpersonalPage(ContactDatabase& database, ShownPerson& shown, QWidget* parent = nullptr);
};
