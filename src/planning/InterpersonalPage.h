// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "editor/RecordSection.h"
#include "ui/Page.h"

#include <QPointer>

class ContactDatabase;
class EvaluationTab;
class OwnRatingsTab;
class QPushButton;
class QTabWidget;
class RelationLevelWindow;
class ShownPerson;
class SocialEnergyTab;

// Page 人际处理: the shown person's star row and the tab control 人际选择夹 — for a person his
// nine ratings and what they make of him; for the user (我) his own three ratings, the summary
// of his circle and the advice for a development direction. The ratings are part of the record:
// shown with it and written by its save (the page is a section of the record).
class InterpersonalPage : public Page, public RecordSection {
    Q_OBJECT
public:
    enum Tab { OwnContacts, OwnAffairs, Social, OwnData, PersonPlans, Evaluation };

    InterpersonalPage(ContactDatabase& database, ShownPerson& shown, QWidget* parent = nullptr);

    QTabWidget* tabs() const { return tabs_; }
    // The plan panels of the user and of a person take the places of tabs 1 and 4; while
    // editing the keyboard goes to the given field of the one shown.
    void setPlanPanels(QWidget* affairs, QWidget* affairsFocus, QWidget* person,
                       QWidget* personFocus);
    QWidget* focusTarget(bool editing) const override;
    int myEnergy() const { return myEnergy_; }
    RelationLevelWindow* levelWindow() const;
    void closeLevelWindow();

    void load(const RecordView& record) override;
    void commit() override {}
    void revert() override;
    QList<Assignment> encode() const override;
    void cleared() override;

signals:
    void editRequested();
    void cancelRequested();
    // The level window asks for a person to be shown in the main tree.
    void personRequested(int itemNumber);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void showTabsFor(bool self, bool otherPerson);
    void onTabChanged(int index);
    void runSummary();
    void openLevelWindow(int direction);

    ContactDatabase& database_;
    ShownPerson& shown_;
    QTabWidget* tabs_;
    EvaluationTab* evaluation_;
    OwnRatingsTab* ownRatings_;
    SocialEnergyTab* social_;
    QPushButton* editButton_;
    QPushButton* cancelButton_;
    QPointer<RelationLevelWindow> levelWindow_;
    QWidget* affairsFocus_ = nullptr;
    QWidget* personFocus_ = nullptr;
    bool showingSelf_ = false;
    bool arrangingTabs_ = false;
    int loadedNumber_ = 0;
    int myEnergy_ = 0;
    std::array<QString, 9> loaded_; // the ratings as the record holds them, for 取消
};
