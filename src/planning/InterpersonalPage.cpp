// SPDX-License-Identifier: GPL-3.0-or-later
#include "planning/InterpersonalPage.h"

#include "planning/RatingTabs.h"
#include "planning/RelationLevelWindow.h"
#include "planning/SocialEnergy.h"
#include "store/ContactDatabase.h"
#include "store/ContactSchema.h"
#include "tree/StarLevelWidget.h"
#include "ui/ShownPerson.h"

#include <QComboBox>
#include <QEvent>
#include <QHBoxLayout>
#include <QPushButton>
#include <QScopedValueRollback>
#include <QTabWidget>
#include <QVBoxLayout>

// Shows the ratings of the loaded record in a set of tabs that differs between the user's own
// record and another person's. load fills the rating boxes and keeps their texts in loaded_,
// revert puts those texts back, and encode reads the boxes for the save. Entering the summary tab
// recomputes the circle's summary from the store and refreshes myEnergy_, which the evaluation of
// other persons is measured against. Clicks on the edit buttons are only passed on as signals.
// While arrangingTabs_ is set, tab changes made by code do not run the summary.
InterpersonalPage::InterpersonalPage(ContactDatabase& database, ShownPerson& shown, QWidget* parent)
    : Page(PageId::Interpersonal, parent), database_(database), shown_(shown) {
    addStarRow(this, 4, database, shown);
    tabs_ = new QTabWidget(this);
    tabs_->setObjectName(QStringLiteral("人际选择夹"));
    evaluation_ = new EvaluationTab;
    ownRatings_ = new OwnRatingsTab;
    social_ = new SocialEnergyTab;
    // The plan panels arrive with the plans; until then their tabs are empty.
    tabs_->addTab(new QWidget, QStringLiteral("我的交往计划"));
    // The tabs have to be added in the order of enum Tab, whose values are used as tab indexes
    // everywhere else.
    tabs_->addTab(new QWidget, QStringLiteral("我的事务计划"));
    tabs_->addTab(social_, QStringLiteral("社会关系能量"));
    tabs_->addTab(ownRatings_, QStringLiteral("我的个人数据"));
    tabs_->addTab(new QWidget, QStringLiteral("与之交往计划"));
    tabs_->addTab(evaluation_, QStringLiteral("交往对象评估"));
    showTabsFor(false, false);

    editButton_ = new QPushButton(QStringLiteral("开始修改"), this);
    editButton_->setObjectName(QStringLiteral("开始修改4"));
    cancelButton_ = new QPushButton(QStringLiteral("取 消"), this);
    cancelButton_->setObjectName(QStringLiteral("取消4"));
    connect(editButton_, &QPushButton::clicked, this, &InterpersonalPage::editRequested);
    connect(cancelButton_, &QPushButton::clicked, this, &InterpersonalPage::cancelRequested);
    // One button both starts and saves an edit; its caption follows the shared editing state, not
    // the click, so it also changes when editing ends by another way.
    connect(&shown_, &ShownPerson::editingChanged, this, [this](bool editing) {
        editButton_->setText(editing ? QStringLiteral("保存") : QStringLiteral("开始修改"));
    });

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(editButton_);
    buttons->addSpacing(40);
    buttons->addWidget(cancelButton_);
    buttons->addStretch();
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 40, 24, 12);
    layout->addWidget(tabs_, 1);
    layout->addLayout(buttons);

    // Outside editing the rating boxes only show: their clicks, wheel and keys are caught.
    for (QComboBox* box : evaluation_->boxes() + ownRatings_->boxes())
        box->installEventFilter(this);
    // The evaluation is worked out from the boxes, so it follows a newly chosen rating before
    // anything is saved.
    connect(evaluation_, &EvaluationTab::ratingChosen, this, [this] {
        evaluation_->showEvaluation(myEnergy_);
        emit focusBoxRequested();
    });
    connect(ownRatings_, &OwnRatingsTab::hideRequested, this, [this] {
        tabs_->setCurrentIndex(Social);
        tabs_->setTabVisible(OwnData, false);
    });
    // The tab is made visible before it becomes current. The change to OwnData passes through
    // onTabChanged, which brings the edit buttons back.
    connect(social_, &SocialEnergyTab::ownDataRequested, this, [this] {
        tabs_->setTabVisible(OwnData, true);
        tabs_->setCurrentIndex(OwnData);
    });
    connect(social_, &SocialEnergyTab::levelWindowRequested, this,
            &InterpersonalPage::openLevelWindow);
    // Connected last: building and hiding the tabs above already changes the current one, and
    // onTabChanged uses the edit buttons, which are created after the tabs.
    connect(tabs_, &QTabWidget::currentChanged, this, &InterpersonalPage::onTabChanged);
}

bool InterpersonalPage::eventFilter(QObject* watched, QEvent* event) {
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
    case QEvent::Wheel:
    case QEvent::KeyPress:
        // Returning true keeps the event from the box. The boxes stay enabled, and other events
        // such as painting pass through.
        if (!shown_.editing())
            return true;
        break;
    default:
        break;
    }
    return Page::eventFilter(watched, event);
}

// Chooses the tabs for the user (self) or for another person. OwnData starts hidden in both cases
// and is opened from the summary tab.
void InterpersonalPage::showTabsFor(bool self, bool otherPerson) {
    // Tabs hidden under the current one move it around: no summary for those passing visits.
    const QScopedValueRollback<bool> arranging(arrangingTabs_, true);
    tabs_->setTabVisible(OwnContacts, false);
    tabs_->setTabVisible(OwnAffairs, self);
    tabs_->setTabVisible(Social, self);
    tabs_->setTabVisible(OwnData, false);
    tabs_->setTabVisible(PersonPlans, !self);
    tabs_->setTabVisible(Evaluation, !self);
    // A different record starts on its first visible tab; reloading the same one keeps the current
    // tab if it is still visible. With Evaluation open, a reload of the same person stays there,
    // while another person's record opens on PersonPlans.
    if (otherPerson || !tabs_->isTabVisible(tabs_->currentIndex()))
        tabs_->setCurrentIndex(self ? OwnAffairs : PersonPlans);
}

void InterpersonalPage::load(const RecordView& record) {
    const bool self = record.text(contact::itemName) == contact::selfName;
    const int number = record.integer(contact::itemNumber);
    // loaded_ is in the order of allScales, so its first three texts are power, business and
    // technical, the three ratings the user has himself.
    for (std::size_t i = 0; i < levels::allScales.size(); ++i)
        loaded_[i] = record.text(levels::fieldOf(levels::allScales[i]));
    if (self) {
        myEnergy_ = levels::myEnergy(record);
        ownRatings_->showRatings(loaded_[0], loaded_[1], loaded_[2]);
    } else {
        evaluation_->showRatings(loaded_);
        // myEnergy_ comes from the last load of the user's own record or the last summary. Until
        // one of them has run it is 0, and the benefit is then given as a word instead of a
        // percentage.
        evaluation_->showEvaluation(myEnergy_);
    }
    showingSelf_ = self;
    // Compared before loadedNumber_ is overwritten in the next line; the other way round no record
    // would ever count as a different one.
    showTabsFor(self, number != loadedNumber_);
    loadedNumber_ = number;
}

// Puts back the texts of the last load. The evaluation is recomputed as well, since it had
// followed the boxes during the edit.
void InterpersonalPage::revert() {
    if (showingSelf_) {
        ownRatings_->showRatings(loaded_[0], loaded_[1], loaded_[2]);
    } else {
        evaluation_->showRatings(loaded_);
        evaluation_->showEvaluation(myEnergy_);
    }
}

// Which fields are written depends on showingSelf_ as set by the last load: three for the user,
// all nine for a person. The position in the ratings array selects the field through allScales, so
// both must keep the same order.
QList<Assignment> InterpersonalPage::encode() const {
    QList<Assignment> values;
    if (showingSelf_) {
        // The user's own record keeps only his three ratings.
        const std::array<QString, 3> own = ownRatings_->ratings();
        for (std::size_t i = 0; i < own.size(); ++i)
            values << Assignment(levels::fieldOf(levels::allScales[i]), QVariant(own[i]));
        return values;
    }
    const std::array<QString, levels::scaleCount> texts = evaluation_->ratings();
    for (std::size_t i = 0; i < texts.size(); ++i)
        values << Assignment(levels::fieldOf(levels::allScales[i]), QVariant(texts[i]));
    return values;
}

// myEnergy_ is kept, as it belongs to the user and not to the record that was shown. With
// loadedNumber_ at 0, the next record with a nonzero number counts as a different one.
void InterpersonalPage::cleared() {
    loadedNumber_ = 0;
    showingSelf_ = false;
    loaded_ = {};
    evaluation_->showRatings(loaded_);
    evaluation_->showEvaluation(myEnergy_);
    ownRatings_->showRatings({}, {}, {});
}

void InterpersonalPage::onTabChanged(int index) {
    // OwnData stays visible only while the user is on it; moving to another of his tabs hides it
    // again.
    if (index == OwnContacts || index == OwnAffairs || index == Social)
        tabs_->setTabVisible(OwnData, false);
    const bool summary = index == Social;
    editButton_->setVisible(!summary);
    cancelButton_->setVisible(!summary);
    if (summary && !arrangingTabs_)
        runSummary();
}

void InterpersonalPage::runSummary() {
    if (!database_.isOpen())
        return;
    // The summary reads without moving the record the editor is on.
    RecordStore& store = database_.store();
    // Without a record of the user's own ratings, the summary is computed with default ones and
    // myEnergy_ keeps its earlier value.
    const std::optional<OwnRatings> own = ownRatings(store);
    if (own)
        myEnergy_ = own->energy();
    social_->showSummary(computeSocialEnergy(ratedPersons(store), own.value_or(OwnRatings{})));
}

void InterpersonalPage::openLevelWindow(int direction) {
    // At most one level window is kept. The old one deletes itself on closing, and levelWindow_ is
    // a QPointer, so it never points to a deleted window.
    closeLevelWindow();
    levelWindow_ = new RelationLevelWindow(database_, shown_, direction, window());
    connect(levelWindow_, &RelationLevelWindow::personRequested, this,
            &InterpersonalPage::personRequested);
    levelWindow_->show();
}

void InterpersonalPage::setPlanPanels(QWidget* affairs, QWidget* affairsFocus, QWidget* person,
                                      QWidget* personFocus) {
    const QScopedValueRollback<bool> arranging(arrangingTabs_, true);
    // The current index is remembered because removing and inserting tabs can move it; the guard
    // above keeps such moves from running the summary.
    const int current = tabs_->currentIndex();
    for (const auto& [index, panel] :
         {std::pair(int(OwnAffairs), affairs), std::pair(int(PersonPlans), person)}) {
        const QString caption = tabs_->tabText(index);
        const bool visible = tabs_->isTabVisible(index);
        // Deleting the page removes its tab too and shifts the later ones down by one, until
        // insertTab restores the positions. Caption and visibility would be lost with it, so they
        // are read first.
        delete tabs_->widget(index);
        tabs_->insertTab(index, panel, caption);
        tabs_->setTabVisible(index, visible);
    }
    tabs_->setCurrentIndex(current);
    affairsFocus_ = affairsFocus;
    personFocus_ = personFocus;
}

// Null outside editing, and also while setPlanPanels has not yet been called.
QWidget* InterpersonalPage::focusTarget(bool editing) const {
    if (!editing)
        return nullptr;
    return showingSelf_ ? affairsFocus_ : personFocus_;
}

RelationLevelWindow* InterpersonalPage::levelWindow() const {
    return levelWindow_;
}

void InterpersonalPage::closeLevelWindow() {
    if (levelWindow_)
        levelWindow_->close();
}
