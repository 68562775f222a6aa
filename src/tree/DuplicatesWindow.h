// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "tree/DuplicateFinder.h"
#include "tree/PersonMerge.h"

#include <QDialog>
#include <functional>
#include <optional>
#include <vector>

class ContactDatabase;
class QComboBox;
class QLabel;
class QListWidget;
class QPushButton;
class QTableWidget;

// "查找重复人员": the candidate groups of persons who may stand twice, each shown side by side
// with every field whose values differ and a choice per field, and the merge of the group.
class DuplicatesWindow : public QDialog {
    Q_OBJECT
public:
    DuplicatesWindow(ContactDatabase& database, QWidget* parent = nullptr);

    // Looks for the groups afresh and shows the first.
    void findGroups();
    const std::vector<duplicates::Group>& groups() const { return groups_; }
    // The merge of the shown group as the choices stand (asks first).
    void mergeShown();
    // Asked before a merge; false stops it (the shown person's edits were not settled).
    void setBeforeMerge(std::function<bool()> check) { beforeMerge_ = std::move(check); }

signals:
    // The persons were merged into this 项目编号: the tree is to be read afresh.
    void merged(int itemNumber);

private:
    void showGroup(int row);
    // The proposal with the person at `keptRow` of the group kept.
    void proposeKeeping(int keptRow);
    void fillTable();

    ContactDatabase& database_;
    std::function<bool()> beforeMerge_;
    std::vector<duplicates::Group> groups_;
    std::optional<personmerge::Proposal> proposal_;
    QListWidget* groupList_;
    QComboBox* keptBox_;
    QTableWidget* fieldTable_;
    QLabel* note_;
    QPushButton* mergeButton_;
};
