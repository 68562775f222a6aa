// SPDX-License-Identifier: GPL-3.0-or-later
#include "exchange/VcardFields.h"

#include "exchange/ImportRules.h"
#include "store/ContactSchema.h"
#include "store/OleDate.h"

#include <QRegularExpression>
#include <QSet>

namespace vcardfields {

namespace {

// One UTF-16 unit from U+2E80 to U+9FFF is enough, so mixed text such as "Apt 5 北京" counts as
// Chinese. Names and addresses use this to choose the order of their parts and whether to put
// separators between them.
bool hasCjk(const QString& text) {
    for (QChar c : text)
        if (c.unicode() >= 0x2E80 && c.unicode() <= 0x9FFF)
            return true;
    return false;
}

// The label of an iOS "item1." group, "_$!<Mobile>!$_" read as "mobile".
QString labelOf(const vcard::Card& card, const QString& group) {
    // Without this return, an ungrouped property would match an ungrouped X-ABLABEL and take a
    // label that does not belong to it.
    if (group.isEmpty())
        return {};
    for (const vcard::Property& p : card.properties)
        if (p.group.compare(group, Qt::CaseInsensitive) == 0 && p.name == u"X-ABLABEL") {
            QString label = vcard::unescaped(p.value).trimmed();
            // The markers are four characters at each end, hence the start at 4 and the length
            // less 8: "_$!<Mobile>!$_" has 14 characters and leaves the 6 of "Mobile". A label
            // typed by the user has no markers and is returned as it is.
            if (label.startsWith(u"_$!<") && label.endsWith(u">!$_"))
                label = label.mid(4, label.size() - 8);
            return label;
        }
    return {};
}

// Types and label together, lower case, for telling home, work, mobile, fax and QQ apart.
QString kindText(const vcard::Card& card, const vcard::Property& p) {
    // Lower case is needed because has() compares case-sensitively against lower-case words. The
    // spaces keep two neighbouring types from forming a word together.
    return (p.types().join(u' ') + u' ' + labelOf(card, p.group)).toLower();
}

// Words match anywhere inside the text, so "x-workplace" also contains "work". Callers therefore
// have to test the more specific words first.
bool has(const QString& kind, std::initializer_list<const char16_t*> words) {
    for (const char16_t* word : words)
        if (kind.contains(QString::fromUtf16(word)))
            return true;
    return false;
}

// Turns one card into a Person in a single pass over its properties. Channels, addresses and names
// claim record fields as they come, the first one winning, while birthdays, notes and the display
// name are collected and settled after the loop, because they depend on properties that may stand
// in any order. The state builds up in the members, so an instance serves for one build().
class Builder {
public:
    explicit Builder(const vcard::Card& card) : card_(card) {}

    Person build();

private:
    bool isFree(const QString& field) const { return !written_.contains(field); }
    // Does not check whether the field is taken. Person::fields is a list that must hold each
    // field once, so callers ask isFree() first or write a field that nothing else writes.
    void write(const QString& field, const QVariant& value) {
        person_.fields.append({field, value});
        written_.insert(field);
    }
    // Into the first free field of `targets`; otherwise into the notes, and said.
    void place(const QStringList& targets, const QString& value, const QString& label) {
        // An empty value neither uses up a field nor leaves a line in the notes.
        if (value.isEmpty())
            return;
        for (const QString& field : targets)
            if (isFree(field)) {
                write(field, value);
                return;
            }
        toNotes(label, value);
    }
    // The notes receive the whole value; the message for the user is cut to 60 characters.
    void toNotes(const QString& label, const QString& value) {
        notes_ << label + u'：' + value;
        person_.unmapped << label + u' ' + value.left(60) + QStringLiteral("（已记入备注）");
    }

    void phone(const vcard::Property& p);
    void mail(const vcard::Property& p);
    void homepage(const vcard::Property& p);
    void messenger(const vcard::Property& p, QString service, QString id);
    void address(const vcard::Property& p);
    void birthday(const vcard::Property& p, bool lunarScale);
    void settleBirthday();
    void gender(const QString& value);

    // A reference, so the card must outlive the builder.
    const vcard::Card& card_;
    Person person_;
    // The names already in person_.fields, kept as a set for isFree().
    QSet<QString> written_;
    // Lines for values without a field. They are kept apart from note_, the card's own NOTE text,
    // so that build() can put them after it.
    QStringList notes_;
    // formatted_ comes from FN and composed_ from N; build() prefers the first and falls back to
    // the second.
    QString note_, formatted_, composed_;
    std::optional<SolarDay> solar_;
    std::optional<lunar::Date> lunar_;
    // The lunar birthday as the card wrote it, for the notes if settleBirthday() cannot show it.
    QString lunarWritten_;
    bool photo_ = false;
};

// The first matching branch decides, so the order of tests matters. QQ comes first, fax before
// plain work or home numbers, and mobile before work: types "work" and "cell" together give a
// mobile number, "work" and "fax" a company fax. A third mobile number finds both fields taken and
// goes to the notes.
void Builder::phone(const vcard::Property& p) {
    QString number = vcard::unescaped(p.value).trimmed();
    if (number.startsWith(u"tel:", Qt::CaseInsensitive)) // 4.0 writes a URI
        number = number.mid(4);
    const QString kind = kindText(card_, p);
    if (has(kind, {u"qq"}))
        place({QStringLiteral("QQ1"), QStringLiteral("QQ2")}, number, QStringLiteral("QQ"));
    else if (has(kind, {u"fax", u"传真"}) && has(kind, {u"work", u"工作", u"单位", u"公司"}))
        place({QStringLiteral("单位传真1"), QStringLiteral("单位传真2")}, number,
              QStringLiteral("单位传真"));
    else if (has(kind, {u"fax", u"传真"}))
        place(
            {QStringLiteral("家庭传真"), QStringLiteral("单位传真1"), QStringLiteral("单位传真2")},
            number, QStringLiteral("传真"));
    else if (has(kind, {u"cell", u"mobile", u"iphone", u"手机", u"移动"}))
        place({QStringLiteral("移动电话1"), QStringLiteral("移动电话2")}, number,
              QStringLiteral("手机"));
    else if (has(kind, {u"work", u"工作", u"单位", u"公司"}))
        place({QStringLiteral("单位电话1"), QStringLiteral("单位电话2")}, number,
              QStringLiteral("单位电话"));
    else if (has(kind, {u"home", u"住宅", u"家"}))
        place({QStringLiteral("家庭电话")}, number, QStringLiteral("家庭电话"));
    else
        place(
            {QStringLiteral("移动电话1"), QStringLiteral("移动电话2"), QStringLiteral("家庭电话")},
            number, QStringLiteral("电话"));
}

void Builder::mail(const vcard::Property& p) {
    const QString address = vcard::unescaped(p.value).trimmed();
    if (has(kindText(card_, p), {u"work", u"工作", u"单位", u"公司"}))
        place({QStringLiteral("单位电邮1"), QStringLiteral("单位电邮2")}, address,
              QStringLiteral("单位电邮"));
    else
        place({QStringLiteral("个人电邮1"), QStringLiteral("个人电邮2")}, address,
              QStringLiteral("电子邮件"));
}

void Builder::homepage(const vcard::Property& p) {
    const QString url = vcard::unescaped(p.value).trimmed();
    if (has(kindText(card_, p), {u"work", u"工作", u"单位", u"公司"}))
        place({QStringLiteral("单位主页1"), QStringLiteral("单位主页2")}, url,
              QStringLiteral("单位主页"));
    else
        place({QStringLiteral("个人主页1"), QStringLiteral("个人主页2")}, url,
              QStringLiteral("个人主页"));
}

// The service comes from the caller (X-QQ, X-MSN) or, for IMPP, from the service parameter and the
// group label; a scheme in front of the id can replace it. For "msnim:chat?contact=a@b" the scheme
// gives the service "msnim" and the id is cut to "a@b", which lands in MSN.
void Builder::messenger(const vcard::Property& p, QString service, QString id) {
    service = service.toLower();
    if (service.isEmpty())
        service =
            (p.param(QStringLiteral("X-SERVICE-TYPE")) + u' ' + labelOf(card_, p.group)).toLower();
    // "x-qq:12345", "qq:12345", "msnim:chat?contact=a@b", "x-apple:12345" (service in a param).
    if (const qsizetype colon = id.indexOf(u':'); colon > 0 && !id.startsWith(u"http")) {
        const QString scheme = id.left(colon).toLower();
        id = id.mid(colon + 1);
        if (id.startsWith(u"chat?contact="))
            id = id.mid(13);
        // Only schemes that name a service themselves override one already known. With
        // "x-apple:12345" and the service parameter "QQ", the service stays "qq" and the number
        // goes to a QQ field.
        if (service.trimmed().isEmpty() || scheme == u"x-qq" || scheme == u"qq" ||
            scheme == u"msnim" || scheme == u"x-uc")
            service = scheme;
    }
    if (service.contains(u"qq") || service.contains(u"tencent"))
        place({QStringLiteral("QQ1"), QStringLiteral("QQ2")}, id, QStringLiteral("QQ"));
    else if (service.contains(u"msn"))
        place({QStringLiteral("MSN")}, id, QStringLiteral("MSN"));
    else if (service.trimmed() == u"uc" || service.contains(u"x-uc"))
        place({QStringLiteral("UC")}, id, QStringLiteral("UC"));
    else
        toNotes(QStringLiteral("即时通讯 ") + service.trimmed(), id);
}

void Builder::address(const vcard::Property& p) {
    QStringList parts = vcard::components(p.value, u';');
    // A card may leave out trailing components. Padding must come before the references below are
    // bound, because appending can move the list's storage and the indexes up to 6 must exist.
    while (parts.size() < 7)
        parts << QString();
    for (QString& part : parts)
        part = part.trimmed();
    const QString& poBox = parts[0];
    const QString& extended = parts[1];
    const QString& street = parts[2];
    const QString& city = parts[3];
    const QString& region = parts[4];
    const QString& code = parts[5];
    const QString& country = parts[6];
    QString text;
    if (hasCjk(parts.join(QString()))) {
        // Chinese addresses run from the large unit to the small without separators: region empty,
        // city "北京市" and street "长安街1号" give "北京市长安街1号". Others run from the small to the large,
        // with commas between the non-empty parts.
        text = region + city + street + extended + poBox;
    } else {
        QStringList pieces;
        for (const QString& piece : {poBox, street, extended, city, region})
            if (!piece.isEmpty())
                pieces << piece;
        text = pieces.join(QStringLiteral(", "));
    }
    const QString kind = kindText(card_, p);
    // The two x- types are tested before the general ones, since "x-workplace" contains "work" and
    // would otherwise be taken for the company address.
    if (has(kind, {u"x-residence"})) {
        place({QStringLiteral("居住地址")}, text, QStringLiteral("居住地址"));
    } else if (has(kind, {u"x-workplace"})) {
        place({QStringLiteral("工作地址")}, text, QStringLiteral("工作地址"));
    } else if (has(kind, {u"work", u"工作", u"单位", u"公司"}) &&
               isFree(QStringLiteral("单位地址"))) {
        // Written directly instead of through place(), because the postcode has a field of its own
        // beside this address. The branch condition has already made sure the field is free; a
        // second work address falls through to the later branches.
        write(QStringLiteral("单位地址"), text);
        if (!code.isEmpty())
            write(QStringLiteral("单位邮编"), code);
        if (!country.isEmpty() && isFree(QStringLiteral("国家地区")))
            write(QStringLiteral("国家地区"), country);
        return;
    } else if (has(kind, {u"home", u"住宅", u"家"}) && isFree(QStringLiteral("家庭住址"))) {
        write(QStringLiteral("家庭住址"), text);
        if (!code.isEmpty())
            write(QStringLiteral("家址邮编"), code);
        if (!country.isEmpty() && isFree(QStringLiteral("国家地区")))
            write(QStringLiteral("国家地区"), country);
        return;
    } else {
        // No separate postcode field is filled here, so the code is appended to the address text.
        place({QStringLiteral("通讯地址"), QStringLiteral("居住地址")},
              text + (code.isEmpty() ? QString() : u' ' + code), QStringLiteral("地址"));
    }
    if (!country.isEmpty() && isFree(QStringLiteral("国家地区")))
        write(QStringLiteral("国家地区"), country);
}

void Builder::birthday(const vcard::Property& p, bool lunarScale) {
    const QString value = vcard::unescaped(p.value).trimmed();
    if (lunarScale) {
        // An unreadable text gives nothing and ends up in the notes, as does a second day that
        // differs from the first.
        const std::optional<lunar::Date> day = readLunarDay(value);
        // The same day written twice (as BDAY and as an X- property) is one birthday.
        if (day && lunar_ && day->year == lunar_->year && day->month == lunar_->month &&
            day->day == lunar_->day && day->leap == lunar_->leap)
            return;
        if (day && !lunar_) {
            lunar_ = day;
            lunarWritten_ = value;
            return;
        }
        toNotes(QStringLiteral("农历生日"), value);
        return;
    }
    const std::optional<SolarDay> day = readSolarDay(value);
    if (day && solar_ && day->date == solar_->date)
        return;
    if (day && !solar_) {
        solar_ = day;
        return;
    }
    toNotes(QStringLiteral("生日"), value);
}

// A lunar birthday with its year gives the solar date when no solar one has a year; without
// its year it still says the birthday is kept as a lunar one when it agrees with the solar
// date.
void Builder::settleBirthday() {
    // Stays invalid unless a solar day was read or a lunar one with its year can be converted.
    QDate date;
    bool exact = false, lunarShown = false;
    if (solar_) {
        date = solar_->date;
        exact = solar_->yearKnown;
    }
    if (lunar_) {
        if (lunar_->year != 0 && (!solar_ || !solar_->yearKnown)) {
            // Reached only when no solar year is known, so the converted date, which has a real
            // year, replaces a solar day without one and counts as exact.
            const QDate solar = lunar::toSolar(*lunar_);
            if (solar.isValid()) {
                date = solar;
                exact = lunarShown = true;
            }
        } else if (solar_ && solar_->yearKnown) {
            // The solar date is kept and the lunar day only checked against it. Solar 2000-02-05
            // is the first day of the first lunar month, so a lunar "--0101" agrees and the
            // birthday is shown as lunar.
            const lunar::Date ofSolar = lunar::fromSolar(solar_->date);
            lunarShown =
                ofSolar.isValid() && ofSolar.month == lunar_->month && ofSolar.day == lunar_->day;
        }
        // A lunar day that did not supply or confirm the date is kept as written in the notes.
        if (!lunarShown)
            toNotes(QStringLiteral("农历生日"), lunarWritten_);
    }
    // A lunar day without a year and no solar day gives no date; the note above is then all that
    // remains of it.
    if (!date.isValid())
        return;
    write(contact::birthday, QVariant::fromValue(OleDate::fromDate(date)));
    // False for a birthday without its year, which tells readers of the record not to rely on the
    // 1604 in the date.
    write(QStringLiteral("生日准确"), exact);
    if (lunarShown)
        write(QStringLiteral("显示农历"), true);
}

// The first call decides, even with a text it does not know: that is stored as 0 with the male
// icon. Later gender properties are then ignored.
void Builder::gender(const QString& value) {
    if (!isFree(contact::gender))
        return;
    const QString g = value.trimmed().toLower();
    int code = 0;
    if (g == u"m" || g == u"male" || g == u"男" || g == u"男性")
        code = 1;
    else if (g == u"f" || g == u"female" || g == u"女" || g == u"女性")
        code = 2;
    write(contact::gender, code);
    write(contact::iconIndex, code == 2 ? contact::FemaleIcon : contact::MaleIcon);
    // The icon for the selected state is the index directly after the normal one.
    write(contact::selectedIconIndex, (code == 2 ? contact::FemaleIcon : contact::MaleIcon) + 1);
}

Person Builder::build() {
    for (const vcard::Property& p : card_.properties) {
        const QString& n = p.name;
        const QString text = vcard::unescaped(p.value).trimmed();
        // These have to be skipped by name, or the last branch would copy them into the notes as
        // unknown properties.
        if (n == u"VERSION" || n == u"PRODID" || n == u"REV" || n == u"UID" || n == u"KIND" ||
            n == u"X-ABLABEL" || n == u"X-ABADR" || n == u"X-ABUID" || n == u"X-ABSHOWAS" ||
            n == u"CLIENTPIDMAP" || n == u"SOURCE" || n == u"LABEL" || n == u"SORT-STRING" ||
            n == u"X-QUELMORA-ITEM") {
            continue; // no person data, or the same as another property (LABEL is ADR's text)
        }
        if (n == u"FN") {
            // The first FN that is not empty after tidying wins.
            if (formatted_.isEmpty())
                formatted_ = importrules::tidyName(text);
        } else if (n == u"N") {
            // Structured values are split from the raw p.value, not from text: once unescaped, an
            // escaped semicolon could not be told from a separator.
            const QStringList parts = vcard::components(p.value, u';');
            const QString family = parts.value(0).trimmed();
            const QString given = parts.value(1).trimmed();
            // A Chinese name is family then given without a space; others given then family.
            composed_ = hasCjk(family + given) ? family + given
                                               : importrules::tidyName(given + u' ' + family);
        } else if (n == u"NICKNAME") {
            // Several nicknames fill the three fields in turn, and a fourth goes to the notes.
            for (const QString& nick : vcard::components(p.value, u','))
                place({QStringLiteral("昵称"), QStringLiteral("网名"), QStringLiteral("英文名")},
                      nick.trimmed(), QStringLiteral("昵称"));
        } else if (n == u"X-QUELMORA-ENGLISH-NAME") {
            place({QStringLiteral("英文名")}, text, QStringLiteral("英文名"));
        } else if (n == u"X-QUELMORA-ONLINE-NAME") {
            place({QStringLiteral("网名")}, text, QStringLiteral("网名"));
        } else if (n == u"TEL") {
            phone(p);
        } else if (n == u"EMAIL") {
            mail(p);
        } else if (n == u"URL") {
            homepage(p);
        } else if (n == u"IMPP") {
            messenger(p, QString(), text);
        } else if (n == u"X-QQ") {
            messenger(p, QStringLiteral("qq"), text);
        } else if (n == u"X-MSN") {
            messenger(p, QStringLiteral("msn"), text);
        } else if (n == u"ADR") {
            address(p);
        } else if (n == u"BDAY") {
            birthday(p,
                     p.param(QStringLiteral("CALSCALE")).compare(u"chinese", Qt::CaseInsensitive) ==
                         0);
        } else if (n == u"X-ALTBDAY") {
            birthday(p,
                     p.param(QStringLiteral("CALSCALE")).compare(u"chinese", Qt::CaseInsensitive) ==
                         0);
        } else if (n == u"X-QUELMORA-LUNAR-BIRTHDAY") {
            // A photo given as a link is not binary and passes on to the last branch, which notes
            // its text.
            birthday(p, true);
        } else if (n == u"PHOTO" && p.binary && !p.data.isEmpty()) {
            if (photo_) {
                person_.unmapped
                    << QStringLiteral("第二张照片（%1 字节，未导入）").arg(p.data.size());
            } else {
                photo_ = true;
                write(QStringLiteral("照片"), p.data);
            }
        } else if (n == u"ORG") {
            const QStringList parts = vcard::components(p.value, u';');
            // The first component is the company; all further levels are joined with spaces into
            // one department.
            place({QStringLiteral("单位名称")}, parts.value(0).trimmed(), QStringLiteral("单位"));
            place({QStringLiteral("部门")}, parts.mid(1).join(u' ').trimmed(),
                  QStringLiteral("部门"));
        } else if (n == u"TITLE") {
            place({QStringLiteral("职位")}, text, QStringLiteral("职位"));
        } else if (n == u"ROLE") {
            place({QStringLiteral("职业")}, text, QStringLiteral("职业"));
        } else if (n == u"NOTE") {
            // Only collected here. The notes field is written once at the end, when the leftover
            // values are known too.
            note_ += (note_.isEmpty() ? QString() : QStringLiteral("\n")) + text;
        } else if (n == u"GENDER") {
            gender(vcard::components(p.value, u';').value(0));
        } else if (n == u"X-GENDER" || n == u"X-SEX") {
            gender(text);
        } else if (n == u"X-ANDROID-CUSTOM" &&
                   text.startsWith(u"vnd.android.cursor.item/nickname")) {
            // The value is a list whose first component is the Android item type and whose second
            // is the nickname itself.
            place({QStringLiteral("昵称"), QStringLiteral("网名"), QStringLiteral("英文名")},
                  vcard::components(p.value, u';').value(1).trimmed(), QStringLiteral("昵称"));
        } else if (p.binary) {
            // Raw data cannot go into the text notes, so only its name and size are reported.
            person_.unmapped
                << QStringLiteral("%1（%2 字节的数据，未导入）").arg(n).arg(p.data.size());
        } else if (!text.isEmpty()) {
            const QString label = labelOf(card_, p.group);
            toNotes(label.isEmpty() ? n : n + u' ' + label, text);
        }
    }
    for (const QString& line : card_.unreadable)
        person_.unmapped << QStringLiteral("无法读取的行：") + line.left(60);
    // Must come after the loop, when both calendars' birthdays have been seen, and before notes_
    // is joined below, since it may add a line.
    settleBirthday();
    person_.name = !formatted_.isEmpty() ? formatted_ : composed_;
    // The outer loop sets the priority: company, mobile, private mail, home phone. The emptiness
    // test in the inner loop stops later fields from replacing a name already found.
    if (person_.name.isEmpty())
        for (const char16_t* field : {u"单位名称", u"移动电话1", u"个人电邮1", u"家庭电话"})
            for (const auto& [name, value] : person_.fields)
                if (person_.name.isEmpty() && name == QString::fromUtf16(field))
                    person_.name = value.toString();
    if (person_.name.isEmpty())
        person_.name = QStringLiteral("未命名");
    // Makes sure gender and its two icons are written even when the card says nothing: code 0 with
    // the male icon.
    if (isFree(contact::gender))
        gender(QString());
    if (!notes_.isEmpty())
        note_ += (note_.isEmpty() ? QString() : QStringLiteral("\n")) + notes_.join(u'\n');
    if (!note_.isEmpty())
        write(QStringLiteral("常规备注"), note_);
    // Written last, because the fallbacks above may still have changed the name.
    write(contact::name, person_.name);
    write(contact::itemName, person_.name);
    return person_;
}

} // namespace

// The card is only referred to during the call; the returned Person holds the result by value.
Person personOf(const vcard::Card& card) {
    return Builder(card).build();
}

// The whole text must match, but a time after T is dropped. "19900512" gives 1990-05-12 with the
// year known; "--0512" leaves the year group empty and gives 1604-05-12 with yearKnown false. A
// written 1604 is likewise read as no year.
std::optional<SolarDay> readSolarDay(const QString& text) {
    static const QRegularExpression form(
        QStringLiteral("^(?:(\\d{4})-?|--)(\\d{2})-?(\\d{2})(?:T[0-9:.]*(?:Z|[+-][0-9:]+)?)?$"));
    const QRegularExpressionMatch m = form.match(text.trimmed());
    if (!m.hasMatch())
        return std::nullopt;
    const bool yearKnown = !m.captured(1).isEmpty() && m.captured(1).toInt() != noYear;
    // 1604 is a leap year, so a birthday on 29 February without a year is still a valid date.
    const QDate date(yearKnown ? m.captured(1).toInt() : noYear, m.captured(2).toInt(),
                     m.captured(3).toInt());
    // Impossible days such as 1990-02-30 are refused, and so are written years below 100;
    // birthday() then notes the text.
    if (!date.isValid() || (yearKnown && date.year() < 100))
        return std::nullopt;
    return SolarDay{date, yearKnown};
}

// "1984-10L-05" gives year 1984, month 10, leap and day 5.
std::optional<lunar::Date> readLunarDay(const QString& text) {
    static const QRegularExpression form(
        QStringLiteral("^(?:(\\d{4})-?|--)(\\d{2})(L?)-?(\\d{2})(?:T.*)?$"),
        QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch m = form.match(text.trimmed());
    if (!m.hasMatch())
        return std::nullopt;
    lunar::Date date;
    // With "--MMDD" the group is empty and toInt() gives 0, the mark for an unknown year.
    date.year = m.captured(1).toInt();
    date.month = m.captured(2).toInt();
    date.leap = !m.captured(3).isEmpty();
    date.day = m.captured(4).toInt();
    // A lunar month has at most 30 days, whatever the year.
    if (date.month < 1 || date.month > 12 || date.day < 1 || date.day > 30)
        return std::nullopt;
    // With its year the day must exist in our calendar; without it any month and day will do.
    if (date.year != 0 && !lunar::toSolar(date).isValid())
        return std::nullopt;
    return date;
}

// Zero padding gives the fixed widths that readLunarDay() expects, so the text can be read back.
// Year 0 becomes "0000", which reads as 0 again.
QString lunarDayText(const lunar::Date& date) {
    return QStringLiteral("%1-%2%3-%4")
        .arg(date.year, 4, 10, QChar(u'0'))
        .arg(date.month, 2, 10, QChar(u'0'))
        .arg(date.leap ? QStringLiteral("L") : QString())
        .arg(date.day, 2, 10, QChar(u'0'));
}

} // namespace vcardfields
