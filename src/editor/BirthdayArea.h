#pragma once

#include "editor/RecordPages.h"

#include <QDate>
#include <QObject>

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

    static bool isUnknown(const QDate& date) {
        return !date.isValid() || date == QDate(1899, 12, 30) || date == QDate(100, 1, 1);
    }

private:
    void showBirthday(bool lunarCalendar, const QDate& date);
    void showLunarLabel();
    void dateChanged(const QDate& date);
    void ageTextChanged(const QString& text);
    void stepAge(int delta);
    void toggleCalendar();
    bool goToShownPerson();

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
};
