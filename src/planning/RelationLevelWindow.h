// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "planning/RelationLevels.h"

#include <QDialog>
#include <array>
#include <vector>

class ContactDatabase;
class QComboBox;
class QLineEdit;
class QTreeWidget;
class QTreeWidgetItem;
class ShownPerson;

// "人员交往设置": every person with his energy, the benefit of dealing with him, his
// relationship level and a recommendation for the chosen development direction; the level of
// the marked person can be set here, and a person can be looked up in the main tree.
class RelationLevelWindow : public QDialog {
    Q_OBJECT
public:
    RelationLevelWindow(ContactDatabase& database, ShownPerson& shown, int direction,
                        QWidget* parent = nullptr);

    QTreeWidget* list() const { return list_; }
    int markedPerson() const { return marked_; }

signals:
    void personRequested(int itemNumber);

private:
    void fill();
    void mark(QTreeWidgetItem* item);
    void setLevel(int choice);
    void lookUp(int itemNumber);
    static void showLevel(QTreeWidgetItem* item, int starLevel);

    ContactDatabase& database_;
    ShownPerson& shown_;
    int direction_;
    QTreeWidget* list_;
    std::array<QLineEdit*, levels::scaleCount> ratingBoxes_{};
    QComboBox* levelBox_;
    QLineEdit* focusBox_;
    std::vector<relationlevels::Row> rows_;
    int marked_ = 0;
};
