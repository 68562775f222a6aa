// SPDX-License-Identifier: GPL-3.0-or-later
#include "reminders/PlansSection.h"

#include "platform/Clock.h"
#include "platform/Dialogs.h"
#include "reminders/PlanPanel.h"
#include "store/ContactSchema.h"
#include "store/RecordView.h"
#include "ui/ShownPerson.h"

namespace {
// Keeps a working copy and a saved copy of the displayed record's two plan lists and lets the
// panels edit the working one. load() fills both copies, the panel signals change lists_ and
// redraw through show(), and encode() turns lists_ into field assignments. commit() and revert()
// then copy one over the other. show() draws just the panel picked by self_, so self_ and lists_
// must be set before it is called.
const QString currentField = QStringLiteral("事件提醒");
const QString historyField = QStringLiteral("事件历史");
} // namespace

PlansSection::PlansSection(ShownPerson& shown, QObject* parent)
    : QObject(parent), shown_(shown),
      person_(new PlanPanel(QStringLiteral("交往"), QStringLiteral("交往主题"))),
      affairs_(new PlanPanel(QStringLiteral("角色"), QStringLiteral("事务主题"))) {
    connectPanel(person_);
    connectPanel(affairs_);
    connect(&shown_, &ShownPerson::editingChanged, this, [this](bool editing) {
        person_->setEditing(editing);
        affairs_->setEditing(editing);
    });
}

void PlansSection::connectPanel(PlanPanel* panel) {
    // Reads the fields when a button is pressed, not when it is connected, so each request takes
    // what the panel holds at that moment.
    auto entry = [panel] {
        return plans::buildEntry(panel->fields());
    };
    connect(panel, &PlanPanel::addRequested, this, [this, panel, entry] {
        lists_.add(panel->showingHistory(), entry());
        show();
    });
    connect(panel, &PlanPanel::modifyRequested, this, [this, panel, entry] {
        lists_.modify(panel->showingHistory(), entry());
        show();
    });
    connect(panel, &PlanPanel::removeRequested, this, [this, panel] {
        if (!dialogs().askQuestion(QStringLiteral("确定删除此项记录？"), QStringLiteral("询问："),
                                   Dialogs::Buttons::OkCancel))
            return;
        lists_.remove(panel->showingHistory());
        show();
    });
    connect(panel, &PlanPanel::convertRequested, this, [this, panel, entry] {
        lists_.convert(panel->showingHistory(), entry());
        show();
    });
    // Just stores the new selection. The panel reports its own row change, so nothing is redrawn
    // here.
    connect(panel, &PlanPanel::rowChosen, this, [this, panel](int selection) {
        (panel->showingHistory() ? lists_.historySelection : lists_.currentSelection) = selection;
    });
    connect(panel, &PlanPanel::listChosen, this, [this] { show(); });
}

PlanPanel* PlansSection::panel() const {
    return self_ ? affairs_ : person_;
}

void PlansSection::load(const RecordView& record) {
    const int number = record.integer(contact::itemNumber);
    // Loading the same record again keeps the panel's choice between current and history; another
    // number puts both panels back to the current list.
    if (number != loadedNumber_) {
        person_->reset();
        affairs_->reset();
    }
    loadedNumber_ = number;
    self_ = record.text(contact::itemName) == contact::selfName;
    lists_ = plans::PlanLists::load(record.text(currentField), record.text(historyField));
    // Taken before show(), which may rewrite the selected entry in lists_. A later revert()
    // therefore returns to the entry as it was loaded.
    saved_ = lists_;
    show();
    emit reminderDueChanged(plans::hasReminderToday(lists_.current, Clock::today()));
}

void PlansSection::commit() {
    saved_ = lists_;
}

void PlansSection::revert() {
    lists_ = saved_;
    show();
}

QList<Assignment> PlansSection::encode() const {
    return {Assignment(currentField, QVariant(plans::formatPlanList(lists_.current))),
            Assignment(historyField, QVariant(plans::formatPlanList(lists_.history)))};
}

void PlansSection::clear() {
    loadedNumber_ = 0;
    lists_ = saved_ = plans::PlanLists();
    person_->reset();
    affairs_->reset();
}

void PlansSection::show() {
    const bool history = panel()->showingHistory();
    QList<plans::PlanEntry>& list = history ? lists_.history : lists_.current;
    // Selections count from 1, with 0 for none: selection 3 is list[2].
    const int selection = history ? lists_.historySelection : lists_.currentSelection;
    // An entry of the older layout kept its status in field 4: moved where it belongs.
    if (selection >= 1 && selection <= list.size())
        plans::convertOldStatus(list[selection - 1]);
    panel()->showList(list, selection);
}
