// SPDX-License-Identifier: GPL-3.0-or-later
#include "editor/BirthdayArea.h"

#include "editor/BirthdaySigns.h"
#include "platform/Clock.h"
#include "platform/LunarCalendar.h"
#include "store/ContactDatabase.h"
#include "store/ContactSchema.h"
#include "store/RecordStore.h"
#include "ui/FailureMessage.h"
#include "ui/ShownPerson.h"

#include <QCalendarWidget>
#include <QCheckBox>
#include <QDateEdit>
#include <QEvent>
#include <QLabel>
#include <QLineEdit>
#include <QRegularExpressionValidator>
#include <QSpinBox>

namespace {

// Moves a date by whole years, keeping month and day (29 February becomes 28 February).
QDate movedYears(const QDate& date, int years) {
    const int year = date.year() + years;
    // The day is cut to the target month's length before the date is built, because QDate(2023, 2,
    // 29) would be invalid: 2024-02-29 moved by -1 gives qMin(29, 28) = 28.
    const int day = qMin(date.day(), QDate(year, date.month(), 1).daysInMonth());
    return QDate(year, date.month(), day);
}

} // namespace

// The date box needs its calendar popup switched on before it is passed in, since calendarWidget()
// returns null without it.
BirthdayArea::BirthdayArea(const BirthdayControls& c, ContactDatabase& database, ShownPerson& shown,
                           QObject* parent)
    : QObject(parent), database_(database), shown_(shown) {
    calendarLabel_ = c.calendarLabel;
    calendarSpinner_ = c.calendarSpinner;
    yearLabel_ = c.yearLabel;
    monthLabel_ = c.monthLabel;
    dayLabel_ = c.dayLabel;
    exactBox_ = c.exactBox;
    dateBox_ = c.dateBox;
    lunarBack_ = c.lunarBack;
    lunarLabel_ = c.lunarLabel;
    ageBox_ = c.ageBox;
    ageSpinner_ = c.ageSpinner;
    yearsLabel_ = c.yearsLabel;
    unknownAgeLabel_ = c.unknownAgeLabel;
    zodiacBox_ = c.zodiacBox;
    constellationBox_ = c.constellationBox;
    reminderNote_ = c.reminderNote;
    // The popup of an unknown birthday opens on this month, not on December 1899.
    dateBox_->calendarWidget()->installEventFilter(this);
    connect(&shown_, &ShownPerson::starLevelChanged, this, &BirthdayArea::showReminderNote);

    // Digits only (and deleting them).
    ageBox_->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), ageBox_));
    connect(dateBox_, &QDateEdit::dateChanged, this, &BirthdayArea::dateChanged);
    connect(ageBox_, &QLineEdit::textChanged, this, &BirthdayArea::ageTextChanged);
    // The spin box serves as a pair of arrows and its number is not the age. Only the direction
    // counts: a change from 5 to 8 raises the age by 1, just as 5 to 6 does.
    connect(ageSpinner_, &QSpinBox::valueChanged, this, [this](int value) {
        const int delta = value > ageSpinnerValue_ ? 1 : -1;
        ageSpinnerValue_ = value;
        stepAge(delta);
    });
    // Up and down do the same here: any change of the value switches between 公历 and 农历.
    connect(calendarSpinner_, &QSpinBox::valueChanged, this, [this](int value) {
        calendarSpinnerValue_ = value;
        toggleCalendar();
    });
    // clicked, unlike toggled, is not emitted by setChecked(), so showing another person or
    // putting the tick back does not write to the database.
    connect(exactBox_, &QCheckBox::clicked, this, [this](bool checked) {
        // Written at once, outside the record editor's save.
        if (shown_.editing() || !goToShownPerson())
            return;
        if (!database_.store().replaceWhere(
                contact::itemNumberIs(shown_.itemNumber()),
                {Assignment(QStringLiteral("生日准确"), QVariant(checked))})) {
            // The click has already changed the box, so a failed write puts the old tick back.
            // exact_ is not touched, and the note keeps matching the stored value.
            exactBox_->setChecked(!checked);
            reportFailedChange(QStringLiteral("保存“准确”"));
            return;
        }
        exact_ = checked;
        showReminderNote();
    });
    setEditing(false);
}

bool BirthdayArea::goToShownPerson() {
    // False covers both no shown person and a failed lookup; the lookup is not tried when nobody
    // is shown.
    return shown_.isShown() && database_.goToPerson(shown_.itemNumber());
}

QDate BirthdayArea::dateBoxDate() const {
    return dateBox_->date();
}

QList<Assignment> BirthdayArea::encode() const {
    // Whatever date isUnknown() accepts is written as the one value unknownDate().
    const QDate date = isUnknown(dateBox_->date()) ? unknownDate() : dateBox_->date();
    QList<Assignment> values = {Assignment(contact::birthday, QVariant(date))};
    // Reminders need 准确: a date typed in full is taken as exact (the box can be unticked).
    if (dateEntered_ && !isUnknown(date))
        values << Assignment(QStringLiteral("生日准确"), QVariant(true));
    return values;
}

QString BirthdayArea::reminderGap(const QDate& date, bool exact, int starLevel) {
    if (isUnknown(date))
        return QStringLiteral("生日未知，不会提醒");
    // The case where both are missing has to come first, or the next test would report the star
    // alone. Level 0 without 准确 names both; level 2 with 准确 passes every test and returns an empty
    // string, meaning no gap.
    if (starLevel <= 0 && !exact)
        return QStringLiteral("生日不会提醒：没有金星，也未勾选“准确”");
    if (starLevel <= 0)
        return QStringLiteral("生日不会提醒：没有金星（提醒只看有金星的人）");
    if (!exact)
        return QStringLiteral("生日不会提醒：未勾选“准确”");
    return QString();
}

void BirthdayArea::showReminderNote() {
    const bool shown = shown_.isShown() && !shown_.editing();
    // exact_ is used instead of the check box because it follows the stored value. An empty text
    // also hides the label.
    reminderNote_->setText(shown ? reminderGap(dateBox_->date(), exact_, shown_.starLevel())
                                 : QString());
    reminderNote_->setVisible(!reminderNote_->text().isEmpty());
}

bool BirthdayArea::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::Show && isUnknown(dateBox_->date())) {
        const QDate today = Clock::today();
        // This turns the page without selecting a day, so the birthday stays unknown until the
        // user picks one.
        dateBox_->calendarWidget()->setCurrentPage(today.year(), today.month());
    }
    return QObject::eventFilter(watched, event);
}

// showReminderNote() asks shown_.editing() rather than the argument, so shown_ must already be in
// the new state when this is called.
void BirthdayArea::setEditing(bool editing) {
    for (QWidget* w : {static_cast<QWidget*>(calendarLabel_), static_cast<QWidget*>(yearLabel_),
                       static_cast<QWidget*>(monthLabel_), static_cast<QWidget*>(dayLabel_),
                       static_cast<QWidget*>(exactBox_)})
        w->setVisible(!editing);
    // An unknown birthday has no calendar to switch, so its arrows stay hidden outside editing
    // too.
    calendarSpinner_->setVisible(!editing && known_);
    dateBox_->setVisible(editing);
    lunarBack_->setVisible(editing);
    if (editing)
        showLunarLabel();
    showReminderNote();
}

void BirthdayArea::showBirthFields(const RecordView& record) {
    QDate date = record.date(contact::birthday).date();
    // A blank or unreadable date is shown as no birthday, never as the previous person's.
    if (isUnknown(date))
        date = unknownDate();
    {
        // With signals on, dateChanged() would run while loadedUnknown_ still belongs to the
        // previous person. The age and the signs are filled in below instead.
        const QSignalBlocker block(dateBox_);
        dateBox_->setDate(date);
    }
    // Both flags describe the loaded state: loadedUnknown_ remembers whether there was a birthday
    // at all, and dateEntered_ starts false so that encode() does not tick 准确 for an untouched
    // date.
    loadedUnknown_ = isUnknown(date);
    dateEntered_ = false;
    // An unknown birthday counts as not exact, whatever the record says.
    exact_ = !loadedUnknown_ && record.logical(QStringLiteral("生日准确"));
    showBirthday(record.logical(QStringLiteral("显示农历")), date);
    showLunarLabel();
    unknownAgeLabel_->setVisible(isUnknown(date));
    // An unknown birthday shows the unknown-age mark instead of a meaningless number.
    ageBox_->setText(isUnknown(date) ? QString()
                                     : QString::number(Clock::today().year() - date.year()));
    if (isUnknown(date)) {
        zodiacBox_->setText(QStringLiteral("未知"));
        constellationBox_->setText(QStringLiteral("未知"));
        exactBox_->setChecked(false);
    } else {
        zodiacBox_->setText(birthday::zodiacOf(date));
        constellationBox_->setText(birthday::constellationOf(date));
        exactBox_->setChecked(record.logical(QStringLiteral("生日准确")));
    }
    showReminderNote();
}

void BirthdayArea::showBirthday(bool lunarCalendar, const QDate& date) {
    // Set before anything else because setEditing() later uses it to decide whether the calendar
    // arrows return.
    known_ = !isUnknown(date);
    if (!known_) {
        calendarSpinner_->hide();
        exactBox_->setEnabled(false);
        exactBox_->setChecked(false);
        calendarLabel_->setText(QStringLiteral("未知"));
        for (QLabel* l : {yearLabel_, monthLabel_, dayLabel_})
            l->clear();
        return;
    }
    calendarSpinner_->setVisible(!shown_.editing());
    exactBox_->setEnabled(true);
    int y = date.year(), m = date.month(), d = date.day();
    // The conversion is for the three labels only; the date box and the database keep the solar
    // date.
    if (lunarCalendar) {
        const lunar::Date l = lunar::fromSolar(date);
        y = l.year;
        m = l.month;
        d = l.day;
    }
    calendarLabel_->setText(lunarCalendar ? QStringLiteral("农历") : QStringLiteral("公历"));
    yearLabel_->setText(QString::number(y) + QStringLiteral("年"));
    monthLabel_->setText(QString::number(m) + QStringLiteral("月"));
    dayLabel_->setText(QString::number(d) + QStringLiteral("日"));
}

void BirthdayArea::showLunarLabel() {
    const lunar::Date l = lunar::fromSolar(dateBox_->date());
    lunarLabel_->setText(QStringLiteral("农历 %1年%2月%3日").arg(l.year).arg(l.month).arg(l.day));
}

void BirthdayArea::dateChanged(const QDate& date) {
    showLunarLabel();
    // The age follows the date at once, whichever page it was changed on.
    if (!isUnknown(date)) {
        // Without the blocker, the new text would reach ageTextChanged(), which could move the
        // date again while this change is still being handled.
        const QSignalBlocker block(ageBox_);
        ageBox_->setText(QString::number(Clock::today().year() - date.year()));
        // The blocked signal would have shown this label, so it is done by hand.
        yearsLabel_->show();
    }
    // fromAge_ is true while ageTextChanged() sets the date, so a date worked out from an age does
    // not count as entered and encode() does not mark it exact.
    if (!fromAge_)
        dateEntered_ = true;
    // An age alone gives a year, not a day: the signs are not known from it.
    const bool signsKnown = !isUnknown(date) && (dateEntered_ || !loadedUnknown_);
    // With no birthday loaded and only an age typed, both signs stay 未知. If a birthday was loaded,
    // changing the age moves its year, and the signs are worked out from the moved date.
    zodiacBox_->setText(signsKnown ? birthday::zodiacOf(date) : QStringLiteral("未知"));
    constellationBox_->setText(signsKnown ? birthday::constellationOf(date)
                                          : QStringLiteral("未知"));
    unknownAgeLabel_->setVisible(isUnknown(date));
}

void BirthdayArea::ageTextChanged(const QString& text) {
    yearsLabel_->setVisible(!text.isEmpty());
    // On other pages the text affects only the years label. An empty box leaves the date alone, so
    // deleting the digits to type new ones does not move it.
    if (currentPage_ != PageId::General || text.isEmpty())
        return;
    const int age = text.toInt();
    const QDate date = dateBox_->date();
    // setDate() calls dateChanged() before it returns, so the flag has to be set around this one
    // call.
    fromAge_ = true;
    // In 2024, a birthday of 1990-05-10 and a typed age of 30 give a shift of 2024 - 1990 - 30 =
    // 4, hence 1994-05-10. An age computed from the date itself gives 0 and the date stays.
    dateBox_->setDate(movedYears(date, Clock::today().year() - date.year() - age));
    fromAge_ = false;
}

void BirthdayArea::stepAge(int delta) {
    if (!shown_.editing())
        return;
    unknownAgeLabel_->hide();
    // An empty box counts as 0, so the first step up gives 1. Steps stay within 0 to 999; at
    // either end the text does not change. A new text moves the date through ageTextChanged().
    const int age = ageBox_->text().toInt();
    if (delta > 0 && age < 999)
        ageBox_->setText(QString::number(age + 1));
    else if (delta < 0 && age >= 1)
        ageBox_->setText(QString::number(age - 1));
    ageBox_->setCursorPosition(static_cast<int>(ageBox_->text().size()));
}

void BirthdayArea::toggleCalendar() {
    if (shown_.editing() || !goToShownPerson())
        return;
    // The label holds the current state: 农历 on it means the switch goes to 公历. It is changed after
    // the write succeeds, so a failure leaves the display as it was.
    const bool lunarCalendar = calendarLabel_->text() != QStringLiteral("农历");
    RecordStore& store = database_.store();
    if (!store.replaceWhere(contact::itemNumberIs(shown_.itemNumber()),
                            {Assignment(QStringLiteral("显示农历"), QVariant(lunarCalendar))})) {
        reportFailedChange(QStringLiteral("切换公历农历"));
        return;
    }
    calendarLabel_->setText(lunarCalendar ? QStringLiteral("农历") : QStringLiteral("公历"));
    // readDate() is not told which person is meant, so the store is put back on the shown one
    // after the write and before the birthday is read.
    goToShownPerson();
    showBirthday(lunarCalendar, store.readDate(contact::birthday).date());
}
