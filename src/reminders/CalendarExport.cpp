// SPDX-License-Identifier: GPL-3.0-or-later
#include "reminders/CalendarExport.h"

#include "platform/ContentLines.h"
#include "reminders/PlanList.h"
#include "reminders/ReminderScanner.h"
#include "store/ContactDatabase.h"
#include "store/ContactSchema.h"
#include "store/NumberText.h"
#include "store/OleDate.h"
#include "store/RecordStore.h"

#include <QUuid>
#include <cmath>

namespace calendarexport {

namespace {

// The fixed namespace for the version 5 UUIDs below. Changing it changes every UID, and a calendar
// program would then take a repeated export for new events.
const QUuid uidSpace(QStringLiteral("{9d3c1e64-2b7a-4f05-8e16-c4a0d5b7e812}"));

// A version 5 UUID is a hash of its name, so the same database key and `what` give the same UID in
// every export, and nothing has to be stored to recognise an event again.
QString uid(const Options& options, const QString& what) {
    return QUuid::createUuidV5(uidSpace, options.databaseKey + u'#' + what)
               .toString(QUuid::WithoutBraces) +
           QStringLiteral("@quelmora");
}

using contentlines::escapedText;

QString dayValue(const QDate& date) {
    return date.toString(QStringLiteral("yyyyMMdd"));
}

// Turns each call of event() into one finished VEVENT block and collects the blocks until take().
// It keeps only a reference to the options, which must outlive it.
class Calendar {
public:
    explicit Calendar(const Options& options) : options_(options) {}

    // One all-day event; `rule` is an RRULE value or empty, `alarmDays` < 0 for no alarm.
    void event(const QString& id, const QDate& day, const QString& summary,
               const QString& description, const QString& rule, int alarmDays,
               const QString& status = QString()) {
        // The buffer is shared by all events, so it must be emptied first or this event would
        // contain the previous ones.
        out_.clear();
        line(QStringLiteral("BEGIN:VEVENT"));
        line(QStringLiteral("UID:") + id);
        // Stamped with midnight of the given day instead of the clock, so exports of unchanged
        // data on the same day come out alike.
        line(QStringLiteral("DTSTAMP:") + dayValue(options_.today) + QStringLiteral("T000000Z"));
        line(QStringLiteral("DTSTART;VALUE=DATE:") + dayValue(day));
        // DTEND is exclusive for all-day events: a plan on 1 May 2013 ends on 20130502.
        line(QStringLiteral("DTEND;VALUE=DATE:") + dayValue(day.addDays(1)));
        if (!rule.isEmpty())
            line(QStringLiteral("RRULE:") + rule);
        line(QStringLiteral("SUMMARY:") + escapedText(summary));
        if (!description.isEmpty())
            line(QStringLiteral("DESCRIPTION:") + escapedText(description));
        if (!status.isEmpty())
            line(QStringLiteral("STATUS:") + status);
        line(QStringLiteral("TRANSP:TRANSPARENT"));
        // The trigger counts back from the start of the day: 3 gives -P3D, three days before, and
        // 0 gives PT0S, the start itself.
        if (alarmDays >= 0) {
            line(QStringLiteral("BEGIN:VALARM"));
            line(QStringLiteral("ACTION:DISPLAY"));
            line(QStringLiteral("DESCRIPTION:") + escapedText(summary));
            line(
                QStringLiteral("TRIGGER;RELATED=START:") +
                (alarmDays == 0 ? QStringLiteral("PT0S") : QStringLiteral("-P%1D").arg(alarmDays)));
            line(QStringLiteral("END:VALARM"));
        }
        line(QStringLiteral("END:VEVENT"));
        events_.push_back(Event{id, out_});
    }

    // Moves the events out, so this is the last call on a calendar.
    std::vector<Event> take() { return std::move(events_); }

private:
    void line(const QString& text) { contentlines::appendLine(out_, text); }

    const Options& options_;
    QByteArray out_;
    std::vector<Event> events_;
};

// Adds one event per dated plan of the record. With `own` the summary is the bare subject;
// otherwise the person's name goes before it, since all plans land in one calendar.
void addPlans(Calendar& calendar, const Options& options, const RecordView& r, bool own) {
    const QString name = r.text(contact::name);
    const int number = r.integer(contact::itemNumber);
    for (const plans::PlanEntry& plan : plans::parsePlanList(r.text(QStringLiteral("事件提醒")))) {
        // A plan whose date text can't be read has no day to stand on and is left out.
        const QDate day = plans::dateOf(plan.dateText());
        if (!day.isValid())
            continue;
        const plans::Body body = plans::bodyOf(plan);
        // The title falls back in steps: the subject, then 纪念日 for an anniversary or the first 40
        // characters of the content's first line, then 无标题 when that is empty too.
        QString subject = body.subject;
        if (subject.isEmpty())
            subject = body.anniversary ? QStringLiteral("纪念日")
                                       : body.content.section(u'\n', 0, 0).left(40);
        if (subject.isEmpty())
            subject = QStringLiteral("无标题");
        const QString summary = own ? subject : name + u'：' + subject;
        QStringList description;
        if (!body.content.isEmpty())
            description << QStringLiteral("主要内容：") + body.content;
        if (!plan.strategy().isEmpty())
            description << QStringLiteral("策略方法：") + plan.strategy();
        const QString status = plans::statusText(plan.status());
        if (!status.isEmpty())
            description << QStringLiteral("完成状况：") + status;
        // Text that is no number reads as 0 and so counts as confirmed.
        const int code = plan.status().toInt();
        // Cancelled and failed plans stay in the calendar, marked off; the others stand.
        const QString eventStatus =
            code == 2 || code == 3 ? QStringLiteral("CANCELLED") : QStringLiteral("CONFIRMED");
        // A yearly 29 February falls on the last day of February, as the reminders have it.
        QString rule;
        // BYMONTHDAY=-1 means the month's last day. A plain yearly rule starting on 29 February
        // would skip every year without that day.
        if (body.anniversary)
            rule = day.month() == 2 && day.day() == 29
                       ? QStringLiteral("FREQ=YEARLY;BYMONTH=2;BYMONTHDAY=-1")
                       : QStringLiteral("FREQ=YEARLY");
        const double advance = textToNumber(plan.advance());
        // Whole days only: 2.5 becomes 2. The small addend keeps a value such as 2.99999999 from
        // dropping to 2. A negative advance gives -1, no alarm.
        const int alarm = advance >= 0 ? static_cast<int>(std::floor(advance + 1e-7)) : -1;
        // The UID is built from the stored date, subject and content, so editing one of them makes
        // a new event, while a changed strategy, advance or status updates the old one. The three
        // texts go into a single arg() call so that a "%3" typed in a subject isn't taken for a
        // placeholder.
        calendar.event(uid(options, QStringLiteral("plan#%1#%2#%3#%4")
                                        .arg(number)
                                        .arg(plan.dateText(), body.subject, body.content)),
                       day, summary, description.join(u'\n'), rule, alarm, eventStatus);
    }
}

// Adds the birthday of a record with at least one star, an exact birthday and a usable date; 1
// January 100 counts as no date. A solar birthday becomes one yearly event, a lunar one a yearly
// event plus single days.
void addBirthday(Calendar& calendar, const Options& options, const RecordView& r) {
    const int stars = r.integer(contact::starLevel);
    const OleDate stored = r.date(contact::birthday);
    const QDate born = stored.date();
    if (stars < 1 || !r.logical(QStringLiteral("生日准确")) || stored.isNull() || !born.isValid() ||
        born == QDate(100, 1, 1))
        return;
    const int number = r.integer(contact::itemNumber);
    const QString name = r.text(contact::name);
    // The alarm as far ahead as the reminder window looks for this many stars.
    const int ahead = stars >= 3 ? 4 : stars == 2 ? 2 : 1;
    if (!r.logical(QStringLiteral("显示农历"))) {
        // A 29 February birthday recurs only in leap years, as the reminders have it.
        calendar.event(uid(options, QStringLiteral("birthday#%1").arg(number)), born,
                       name + QStringLiteral(" 公历生日"), QString(), QStringLiteral("FREQ=YEARLY"),
                       ahead);
        return;
    }
    // A birth date that can't be converted to a lunar one yields no event at all, not even a solar
    // one.
    const lunar::Date lunarBorn = lunar::fromSolar(born);
    if (!lunarBorn.isValid())
        return;
    // For example 农历闰4月5日 for the fifth day of a leap fourth month; without the leap mark it reads
    // 农历4月5日.
    const QString lunarName = QStringLiteral("农历%1%2月%3日")
                                  .arg(lunarBorn.leap ? QStringLiteral("闰") : QString())
                                  .arg(lunarBorn.month)
                                  .arg(lunarBorn.day);
    const QString summary = name + QStringLiteral(" 农历生日");
    calendar.event(uid(options, QStringLiteral("lunar-birthday#%1").arg(number)), born, summary,
                   lunarName, QStringLiteral("RSCALE=CHINESE;FREQ=YEARLY"), ahead);
    // Each single day carries its date in the UID, which keeps it apart from the yearly event
    // above and lets a later export meet the same days again under the same UIDs.
    for (const QDate& day : lunarBirthdays(lunarBorn, options.today, options.years))
        calendar.event(
            uid(options, QStringLiteral("lunar-birthday#%1#%2").arg(number).arg(dayValue(day))),
            day, summary, lunarName, QString(), ahead);
}

} // namespace

// Walks the range day by day, about 7,300 days for twenty years, and asks the reminders' own test
// for each, so calendar and reminders can't disagree on leap or short months.
std::vector<QDate> lunarBirthdays(const lunar::Date& born, const QDate& from, int years) {
    std::vector<QDate> days;
    // The end is exclusive, hence the extra day: the last day the lunar table covers is still
    // tested.
    const QDate end = std::min(from.addYears(years), lunar::lastSupported().addDays(1));
    for (QDate day = from; day < end; day = day.addDays(1))
        if (reminders::isLunarBirthday(born, day))
            days.push_back(day);
    return days;
}

// Puts the user's own events first, then those of the other persons in table order of the returned
// records.
std::vector<Event> eventsOf(RecordStore& store, const Options& options) {
    Calendar calendar(options);
    const TableReader table = store.table(ContactDatabase::alias());
    // With no table the list is empty, and calendarOf makes a valid frame without events from it.
    if (!table.isOpen())
        return {};
    // A result of 0 means no such record and skips the block. Both the name and a person icon are
    // required, so another kind of entry with that name isn't taken for the user.
    if (const int own = table.find([](const RecordView& r) {
            return r.text(contact::itemName) == contact::selfName &&
                   contact::isPersonIcon(r.integer(contact::iconIndex));
        })) {
        // The user's own plans, and his birthday as the reminders watch it too.
        const RecordView self = table.at(own);
        addPlans(calendar, options, self, true);
        addBirthday(calendar, options, self);
    }
    // UIDs identify a person by item number alone, so a number visited twice would produce the
    // same UIDs twice.
    for (int record : contact::personsOncePerNumber(table)) {
        const RecordView r = table.at(record);
        addPlans(calendar, options, r, false);
        addBirthday(calendar, options, r);
    }
    return calendar.take();
}

// Wraps finished VEVENT blocks in the calendar frame. The blocks are appended as they are, so one
// event or the whole list goes through the same way.
QByteArray calendarOf(const std::vector<Event>& events) {
    QByteArray out;
    const auto line = [&out](const QString& text) {
        contentlines::appendLine(out, text);
    };
    line(QStringLiteral("BEGIN:VCALENDAR"));
    line(QStringLiteral("VERSION:2.0"));
    line(QStringLiteral("PRODID:-//Quelmora//Calendar//ZH"));
    // Plain dates are Gregorian throughout; the lunar rule names its own calendar with RSCALE.
    line(QStringLiteral("CALSCALE:GREGORIAN"));
    line(QStringLiteral("X-WR-CALNAME:") + escapedText(QStringLiteral("人际提醒")));
    for (const Event& event : events)
        out += event.lines;
    line(QStringLiteral("END:VCALENDAR"));
    return out;
}

QByteArray calendarOf(RecordStore& store, const Options& options) {
    return calendarOf(eventsOf(store, options));
}

} // namespace calendarexport
