// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "reminders/PlanList.h"

#include <QWidget>

class QCheckBox;
class QComboBox;
class QDateTimeEdit;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QTreeWidget;

// One plan panel of page 人际处理: the interaction plans of a person (controls named 交往…) or
// the user's affair plans (角色…). It shows a list and its selected entry and says what the
// user asked for; the lists themselves are kept by the plans section.
class PlanPanel : public QWidget {
    Q_OBJECT
public:
    // `prefix` 交往 or 角色; `subjectCaption` 交往主题 or 事务主题.
    PlanPanel(const QString& prefix, const QString& subjectCaption, QWidget* parent = nullptr);

    // showPlans: the rows with "√" on the selected one and its fields; an empty list or no
    // selection clears the fields and puts today in the date box.
    void showList(const QList<plans::PlanEntry>& entries, int selection);
    plans::PlanFields fields() const;
    bool showingHistory() const;
    // Back to "当前计划" with empty fields (another record).
    void reset();
    void setEditing(bool editing);
    QLineEdit* subjectBox() const { return subject_; }
    QTreeWidget* list() const { return list_; }

signals:
    void addRequested();
    void modifyRequested();
    void removeRequested();
    void convertRequested();
    void rowChosen(int selection); // 1-based, 0 when the list has no rows
    void listChosen(bool history);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void clearFields();
    void showFields(const plans::PlanEntry& entry);
    void markRow(int row);

    QTreeWidget* list_;
    QLineEdit* subject_;
    QLineEdit* content_;
    QLineEdit* strategy_;
    QLineEdit* advance_;
    QLineEdit* delay_;
    QCheckBox* anniversary_;
    QDateTimeEdit* date_;
    QComboBox* status_;
    QRadioButton* current_;
    QRadioButton* history_;
    QPushButton* convert_;
    QList<QPushButton*> buttons_;
    bool editing_ = false;
    bool filling_ = false;
};
