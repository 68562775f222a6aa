// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "editor/RecordSection.h"
#include "reminders/PlanList.h"

#include <QObject>

class PlanPanel;
class ShownPerson;
class QWidget;

// The plans of the displayed record as part of it: a working copy of its current and history
// lists, changed by the panel's buttons, written by the record's save and restored by 取消.
// A person's plans show in the interaction panel, the user's (我) in the affair panel.
class PlansSection : public QObject, public RecordSection {
    Q_OBJECT
public:
    explicit PlansSection(ShownPerson& shown, QObject* parent = nullptr);

    PlanPanel* personPanel() const { return person_; }
    PlanPanel* affairPanel() const { return affairs_; }
    const plans::PlanLists& lists() const { return lists_; }

    void load(const RecordView& record) override;
    void commit() override;
    void revert() override;
    QList<Assignment> encode() const override;
    void clear();

signals:
    // Whether a current plan of the displayed record needs attention today.
    void reminderDueChanged(bool due);

private:
    PlanPanel* panel() const;
    void show();
    void connectPanel(PlanPanel* panel);

    ShownPerson& shown_;
    PlanPanel* person_;
    PlanPanel* affairs_;
    plans::PlanLists lists_;
    plans::PlanLists saved_;
    bool self_ = false;
    int loadedNumber_ = 0;
};
