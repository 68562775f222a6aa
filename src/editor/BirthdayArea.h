// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "editor/RecordPages.h"

#include <QDate>
#include <QObject>

#include "store/RecordStore.h"

class ContactDatabase;
class QCheckBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QSpinBox;
class QWidget;
class RecordView;
class ShownPerson;

// The birthday area of the record pages: the date in the chosen calendar with its switches
// outside editing, the date box with its lunar equivalent while editing, age, zodiac and
// constellation, which follow each other.
class BirthdayArea : public QObject {
    Q_OBJECT
public:
    BirthdayArea(const BirthdayControls& controls, ContactDatabase& database, ShownPerson& shown,
                 QObject* parent = nullptr);

    // The shown record's birthday into every control of the area.
    void showBirthFields(const RecordView& record);
    void setEditing(bool editing);
    // Age and date follow each other from the page being worked on.
    void setCurrentPage(PageId page) { currentPage_ = page; }
    QDate dateBoxDate() const;
    // What a save writes: the date of the date box (1899-12-30 when none was given), and 准确
    // ticked when a full date was entered for a birthday that was unknown.
    QList<Assignment> encode() const;

    static bool isUnknown(const QDate& date) {
        return !date.isValid() || date == unknownDate() || date == QDate(100, 1, 1);
    }
    static QDate unknownDate() { return QDate(1899, 12, 30); }
    // Why a shown birthday will not be reminded; empty when it will be.
    static QString reminderGap(const QDate& date, bool exact, int starLevel);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void showBirthday(bool lunarCalendar, const QDate& date);
    void showLunarLabel();
    void dateChanged(const QDate& date);
    void ageTextChanged(const QString& text);
    void stepAge(int delta);
    void toggleCalendar();
    bool goToShownPerson();
    void showReminderNote();

    ContactDatabase& database_;
    ShownPerson& shown_;
    PageId currentPage_ = PageId::General;
    QLabel* calendarLabel_;
    QSpinBox* calendarSpinner_;
    QLabel* yearLabel_;
    QLabel* monthLabel_;
    QLabel* dayLabel_;
    QCheckBox* exactBox_;
    QDateEdit* dateBox_;
    QWidget* lunarBack_;
    QLabel* lunarLabel_;
    QLineEdit* ageBox_;
    QSpinBox* ageSpinner_;
    QLabel* yearsLabel_;
    QLabel* unknownAgeLabel_;
    QLineEdit* zodiacBox_;
    QLineEdit* constellationBox_;
    int calendarSpinnerValue_ = 0;
    int ageSpinnerValue_ = 0;
    bool known_ = false;
    bool loadedUnknown_ = true; // the shown record had no birthday
    bool exact_ = false;        // 生日准确 of the shown record
    bool dateEntered_ = false;  // the date box itself was changed in this edit
    bool fromAge_ = false;      // the date box is being moved by a typed age
    QLabel* reminderNote_;
};
