// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "ui/Page.h"

#include <QList>
#include <QString>
#include <QStringList>

class ContactDatabase;
class PictureBox;
class QCheckBox;
class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QSpinBox;
class QToolButton;
class ShownPerson;

// A text field of the record and the box that shows it (a line or a note box).
struct TextFieldControl {
    QString field;
    QLineEdit* line = nullptr;
    QPlainTextEdit* note = nullptr;
};

// A contact-channel slot: a button naming the channel shown and the box with its value.
struct SlotControl {
    QString familyMenu;  // the family's menu (家电, 个移, …)
    QStringList offered; // standard captions this slot may show; all of the family when empty
    PageId page = PageId::General;
    QToolButton* button = nullptr;
    QLineEdit* box = nullptr;
};

struct BirthdayControls {
    QLabel* calendarLabel = nullptr; // 公历 / 农历 / 未知
    QSpinBox* calendarSpinner = nullptr;
    QLabel* yearLabel = nullptr;
    QLabel* monthLabel = nullptr;
    QLabel* dayLabel = nullptr;
    QCheckBox* exactBox = nullptr;
    QDateEdit* dateBox = nullptr;
    QWidget* lunarBack = nullptr;
    QLabel* lunarLabel = nullptr;
    QLineEdit* ageBox = nullptr;
    QSpinBox* ageSpinner = nullptr;
    QLabel* yearsLabel = nullptr;
    QLabel* unknownAgeLabel = nullptr;
    QLineEdit* zodiacBox = nullptr;
    QLineEdit* constellationBox = nullptr;
    QLabel* reminderNote = nullptr; // why the birthday will not be reminded, when it will not
};

// The labels of page 职业信息 that follow the occupation type.
struct OccupationLabelControls {
    QLabel* unitName = nullptr;
    QLabel* occupation = nullptr;
    QLabel* department = nullptr;
    QLabel* office = nullptr;
    QLabel* leader = nullptr;
    QLabel* colleagues = nullptr;
    QLabel* workContent = nullptr;
};

// Every control of the pages 一般信息, 个人信息 and 职业信息 that the record editor binds.
// The controls keep their names as objectName.
struct RecordControls {
    QWidget* pages[3] = {};
    QLineEdit* name1 = nullptr;
    QComboBox* gender1 = nullptr;
    QComboBox* marriage = nullptr;
    QLabel* portrait = nullptr;
    QPushButton* portraitButton = nullptr;
    BirthdayControls birthday;
    QLineEdit* name2 = nullptr;
    QComboBox* gender2 = nullptr;
    QLabel* alternativeLabel = nullptr;
    QSpinBox* alternativeSpinner = nullptr;
    QLineEdit* alternativeBox = nullptr;
    QComboBox* occupationType = nullptr;
    OccupationLabelControls occupationLabels;
    QPushButton* editButtons[3] = {};
    QPushButton* cancelButtons[3] = {};
    QList<TextFieldControl> textFields;
    QList<SlotControl> slotControls;
};

// Page 一般信息, with the star row of the shown person.
class GeneralPage : public Page {
    Q_OBJECT
public:
    GeneralPage(RecordControls& controls, ContactDatabase& database, ShownPerson& shown,
                QWidget* parent = nullptr);
    QWidget* focusTarget(bool editing) const override;
    // 联系图片框: whether a current plan of the shown person needs attention today.
    void showPlansDue(bool due);
    bool plansDueShown() const { return plansDue_; }
    // 客户图片框: whether the shown person is a customer.
    void showCustomer(bool customer);
    bool customerShown() const { return customer_; }

private:
    QWidget* name_;
    PictureBox* plansPicture_;
    PictureBox* customerPicture_;
    bool plansDue_ = false;
    bool customer_ = false;
};

// Page 个人信息.
class PersonalPage : public Page {
    Q_OBJECT
public:
    explicit PersonalPage(RecordControls& controls, QWidget* parent = nullptr);
    QWidget* focusTarget(bool editing) const override;

private:
    QWidget* name_;
};

// Page 职业信息.
class OccupationPage : public Page {
    Q_OBJECT
public:
    explicit OccupationPage(RecordControls& controls, QWidget* parent = nullptr);
    QWidget* focusTarget(bool editing) const override;

private:
    QWidget* type_;
};
