#include "editor/BirthdayArea.h"

#include "app/ProgramState.h"
#include "editor/BirthdaySigns.h"
#include "platform/Clock.h"
#include "platform/LunarCalendar.h"
#include "store/ContactDatabase.h"
#include "store/ContactSchema.h"
#include "store/RecordStore.h"

#include <QCheckBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QRegularExpressionValidator>
#include <QSpinBox>
#include <QTabWidget>

namespace {

template <typename T> T* find(QWidget* page, const char16_t* name) {
    return page->findChild<T*>(QString::fromUtf16(name));
}

// Moves a date by whole years, keeping month and day (29 February becomes 28 February).
QDate movedYears(const QDate& date, int years) {
    const int year = date.year() + years;
    const int day = qMin(date.day(), QDate(year, date.month(), 1).daysInMonth());
    return QDate(year, date.month(), day);
}

} // namespace

BirthdayArea::BirthdayArea(QWidget* page, QTabWidget* pages, ContactDatabase& database,
                           ProgramState& state, QObject* parent)
    : QObject(parent), pages_(pages), database_(database), state_(state) {
    calendarLabel_ = find<QLabel>(page, u"公历农历标签");
    calendarSpinner_ = find<QSpinBox>(page, u"公历农历调节器");
    yearLabel_ = find<QLabel>(page, u"年标签");
    monthLabel_ = find<QLabel>(page, u"月标签");
    dayLabel_ = find<QLabel>(page, u"日标签");
    exactBox_ = find<QCheckBox>(page, u"准确生日选择框");
    dateBox_ = find<QDateEdit>(page, u"生日日期框");
    lunarBack_ = find<QWidget>(page, u"农历底色标签");
    lunarLabel_ = find<QLabel>(page, u"农历标签");
    ageBox_ = find<QLineEdit>(page, u"年龄编辑框");
    ageSpinner_ = find<QSpinBox>(page, u"年龄调节器");
    yearsLabel_ = find<QLabel>(page, u"岁标签");
    unknownAgeLabel_ = find<QLabel>(page, u"未知岁标签");
    zodiacBox_ = find<QLineEdit>(page, u"生肖编辑框");
    constellationBox_ = find<QLineEdit>(page, u"星座编辑框");

    // Digits only (and deleting them).
    ageBox_->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), ageBox_));
    connect(dateBox_, &QDateEdit::dateChanged, this, &BirthdayArea::dateChanged);
    connect(ageBox_, &QLineEdit::textChanged, this, &BirthdayArea::ageTextChanged);
    connect(ageSpinner_, &QSpinBox::valueChanged, this, [this](int value) {
        const int delta = value > ageSpinnerValue_ ? 1 : -1;
        ageSpinnerValue_ = value;
        stepAge(delta);
    });
    connect(calendarSpinner_, &QSpinBox::valueChanged, this, [this](int value) {
        calendarSpinnerValue_ = value;
        toggleCalendar();
    });
    connect(exactBox_, &QCheckBox::clicked, this, [this](bool checked) {
        // Written at once, outside the record editor's save.
        if (!state_.editing && goToShownPerson())
            database_.store().replaceWhere(
                contact::itemNumberIs(state_.shownItemNumber),
                {Assignment(QStringLiteral("生日准确"), QVariant(checked))});
    });
    setEditing(false);
}

bool BirthdayArea::goToShownPerson() {
    RecordStore& store = database_.store();
    store.selectTable(ContactDatabase::alias());
    return state_.shownItemNumber != 0 && contact::goToItemNumber(store, state_.shownItemNumber);
}

QDate BirthdayArea::dateBoxDate() const {
    return dateBox_->date();
}

void BirthdayArea::setEditing(bool editing) {
    for (QWidget* w : {static_cast<QWidget*>(calendarLabel_), static_cast<QWidget*>(yearLabel_),
                       static_cast<QWidget*>(monthLabel_), static_cast<QWidget*>(dayLabel_),
                       static_cast<QWidget*>(exactBox_)})
        w->setVisible(!editing);
    calendarSpinner_->setVisible(!editing && known_);
    dateBox_->setVisible(editing);
    lunarBack_->setVisible(editing);
    if (editing)
        showLunarLabel();
}

void BirthdayArea::showBirthFields(const RecordView& record) {
    const QDate date = record.date(contact::birthday).date();
    {
        const QSignalBlocker block(dateBox_);
        dateBox_->setDate(date);
    }
    showBirthday(record.logical(QStringLiteral("显示农历")), date);
    showLunarLabel();
    const bool unknown = isUnknown(date) || date == Clock::today();
    unknownAgeLabel_->setVisible(unknown);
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
}

void BirthdayArea::showBirthday(bool lunarCalendar, const QDate& date) {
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
    calendarSpinner_->setVisible(!state_.editing);
    exactBox_->setEnabled(true);
    int y = date.year(), m = date.month(), d = date.day();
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
    if (pages_->currentIndex() == 1) {
        const QSignalBlocker block(ageBox_);
        ageBox_->setText(QString::number(Clock::today().year() - date.year()));
    }
    zodiacBox_->setText(birthday::zodiacOf(date));
    constellationBox_->setText(birthday::constellationOf(date));
    unknownAgeLabel_->setVisible(date == Clock::today() || date == QDate(1899, 12, 30));
}

void BirthdayArea::ageTextChanged(const QString& text) {
    yearsLabel_->setVisible(!text.isEmpty());
    if (pages_->currentIndex() != 0 || text.isEmpty())
        return;
    const int age = text.toInt();
    const QDate date = dateBox_->date();
    dateBox_->setDate(movedYears(date, Clock::today().year() - date.year() - age));
}

void BirthdayArea::stepAge(int delta) {
    if (!state_.editing)
        return;
    unknownAgeLabel_->hide();
    const int age = ageBox_->text().toInt();
    if (delta > 0 && age < 999)
        ageBox_->setText(QString::number(age + 1));
    else if (delta < 0 && age >= 1)
        ageBox_->setText(QString::number(age - 1));
    ageBox_->setCursorPosition(static_cast<int>(ageBox_->text().size()));
}

void BirthdayArea::toggleCalendar() {
    if (state_.editing || !goToShownPerson())
        return;
    const bool lunarCalendar = calendarLabel_->text() != QStringLiteral("农历");
    calendarLabel_->setText(lunarCalendar ? QStringLiteral("农历") : QStringLiteral("公历"));
    RecordStore& store = database_.store();
    store.replaceWhere(contact::itemNumberIs(state_.shownItemNumber),
                       {Assignment(QStringLiteral("显示农历"), QVariant(lunarCalendar))});
    goToShownPerson();
    showBirthday(lunarCalendar, store.readDate(contact::birthday).date());
}
