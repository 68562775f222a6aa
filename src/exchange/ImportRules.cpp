// SPDX-License-Identifier: GPL-3.0-or-later
#include "exchange/ImportRules.h"

#include "editor/OccupationLabels.h"
#include "store/ContactSchema.h"
#include "store/OleDate.h"

#include <QHash>
#include <QList>
#include <QRegularExpression>

using namespace Qt::StringLiterals;

namespace importrules {

// Turns one line of an imported table into a person record, guided by the table's headers.
// ColumnMapper looks each header up once in a shared table of known names and keeps one Column per
// header; personFrom then walks a line's values beside those columns. Simple values are written at
// once, while names, addresses, birth dates in parts and values without a fixed field wait in a
// Line until the last column is read, as their parts may come in any order. headerKey must be
// applied to both sides of each lookup, or headers would not match.
enum class Target {
    None,
    Field, // the named field, when the value is not empty
    Slot,  // the first empty field of a family (two mobile numbers, two e-mail addresses …)
    Typed, // "Phone 1 - Value": where it goes depends on its "Phone 1 - Type" on the same line
    Name,
    GivenName,
    MiddleName,
    FamilyName,
    Gender,
    Age,
    Birthday,
    BirthYear,
    BirthMonth,
    BirthDay,
    Marriage,
    OccupationType,
    HomeAddress,
    HomeProvince,
    HomeCity,
    HomeStreet,
    CompanyAddress,
    CompanyCountry,
    CompanyProvince,
    CompanyCity,
    CompanyStreet,
};

// Kinds of values that may go to one of several record fields; slotFields lists the fields of each
// kind in the order they are filled.
enum class Slots {
    None,
    Mobile,
    OtherPhone,
    HomePhone,
    HomeFax,
    Email,
    WorkEmail,
    WorkPhone,
    WorkFax,
    HomePage,
    WorkPage
};

// What one header stands for. `field` counts for Target::Field, `family` for Target::Slot, and the
// last three for Target::Typed. A default Column means the values are ignored, which is also what
// the lookup of an unknown header gives.
struct Column {
    Target target = Target::None;
    QString field;
    Slots family = Slots::None;
    QString kind; // of a typed column: "phone", "e-mail", "address", "website", "organization"
    QString part; // "value", "street", "city" …
    int typeColumn = -1; // the column that holds its type on the same line
};

namespace {

using Value = std::pair<QString, QVariant>;

// One line of the synonym table. `field` stays null for targets whose value is converted or put
// together first, as personFrom knows where those go.
struct Row {
    Target target;
    const char16_t* headers; // separated by "|"
    const char16_t* field = nullptr;
    Slots family = Slots::None;
};

// Every header the import knows besides the record's own field names. Headers are compared by
// headerKey(), so "E-mail Address", "e-mail address" and "E-mailAddress" are one.
const Row synonyms[] = {
    {Target::Name, u"姓名|Name|Display Name|Full Name|显示名称|显示名|全名"},
    {Target::GivenName, u"名|名字|First Name|Given Name"},
    {Target::MiddleName, u"Middle Name|Additional Name|中间名"},
    {Target::FamilyName, u"姓|姓氏|Last Name|Family Name|Surname"},
    {Target::Field, u"昵称|Nickname|Nick Name", u"昵称"},
    {Target::Field, u"英文名|English Name", u"英文名"},
    {Target::Field, u"网名|Screen Name|屏幕名|屏幕名称", u"网名"},
    {Target::Field,
     u"电子邮件地址|电子邮件|电子邮箱|电子信箱|E-mail|E_mail|Email|个人电邮|个人电邮1|"
     u"E-mail Address|Email Address|Primary Email|主要电子邮件|电子邮件1|电子邮件地址1",
     u"个人电邮1"},
    {Target::Field,
     u"电子邮件地址2|电子邮件2|电子信箱2|E-mail2|E_mail2|Email2|个人电邮2|E-mail 2 Address|"
     u"Secondary Email|次要电子邮件|第二电子邮件|电子邮件2地址",
     u"个人电邮2"},
    {Target::Slot, u"E-mail 3 Address|电子邮件3地址|电子邮件地址3|Other Email", nullptr,
     Slots::Email},
    {Target::Field,
     u"手机|手机1|移动电话|移动电话1|Mobile Phone|Mobile Number|Mobile|Cell Phone|"
     u"移动电话号码|手机号码",
     u"移动电话1"},
    {Target::Field, u"手机2|移动电话2|Mobile Phone 2", u"移动电话2"},
    {Target::Field, u"QQ|QQ1", u"QQ1"},
    {Target::Field,
     u"个人主页|个人主页1|个人网页|网页|主页|Personal Web Page|Web Page|Home Page|"
     u"Web Page 2",
     u"个人主页1"},
    {Target::Gender, u"性别|Gender|Sex"},
    {Target::Age, u"年龄|Age"},
    {Target::Birthday, u"生日|出生日|公历生日|出生日期|Birthday|Birth Date|Date of Birth"},
    {Target::BirthYear, u"Birth Year|出生年份"},
    {Target::BirthMonth, u"Birth Month|出生月份"},
    {Target::Marriage, u"婚姻|婚姻状况|Marital Status"},
    {Target::OccupationType, u"职业类型"},
    {Target::Field, u"爱好|Hobby|Hobbies", u"爱好"},
    {Target::Field,
     u"家庭所在国家|住宅所在国家/地区|国家/地区|Home Country|Home Country/Region|"
     u"住宅地址国家/地区|住宅国家/地区|家庭国家/地区|Country",
     u"国家地区"},
    {Target::HomeAddress, u"家庭地址|家庭住址|住宅地址"},
    {Target::HomeProvince, u"家庭所在省|住宅所在省/自治区|Home State|住宅地址省/市/自治区|"
                           u"住宅省/市/自治区|家庭省份"},
    {Target::HomeCity, u"家庭所在市|住宅所在城市|Home City|住宅地址市/县|住宅城市|家庭城市"},
    {Target::HomeStreet, u"家庭所在街道|住宅所在街道|Home Street|Home Street 2|Home Street 3|"
                         u"Home Address|Home Address 2|住宅地址街道|住宅街道|住宅地址街道2|"
                         u"住宅地址街道3|家庭街道"},
    {Target::Field,
     u"家庭所在地邮政编码|家庭邮编|住宅所在地的邮政编码|住址邮编|Home Postal Code|Home ZipCode|"
     u"Home Zip|住宅地址邮政编码|住宅邮政编码|家庭邮政编码",
     u"家址邮编"},
    {Target::Field, u"家庭电话1|家庭电话|住宅电话|住宅电话1|Home Phone", u"家庭电话"},
    {Target::Slot,
     u"Home Phone 2|住宅电话2|家庭电话2|Other Phone|其他电话|Primary Phone|主要电话|"
     u"Phone|电话",
     nullptr, Slots::OtherPhone},
    {Target::Field, u"家庭传真|家庭传真1|住宅传真|住宅传真1|Home Fax|Fax Number|Fax|传真",
     u"家庭传真"},
    {Target::Field, u"公司|公司名称|单位|单位名称|Company|Organization|Organisation|组织|工作单位",
     u"单位名称"},
    {Target::CompanyAddress, u"单位地址|公司地址|商务地址"},
    {Target::CompanyCountry, u"公司所在国家|公司所在国家/地区|Business Country|"
                             u"Business Country/Region|Work Country|商务地址国家/地区|"
                             u"商务国家/地区|工作国家/地区"},
    {Target::CompanyProvince, u"公司所在省|公司所在省/自治区|Business State|Work State|"
                              u"商务地址省/市/自治区|商务省/市/自治区|工作省份"},
    {Target::CompanyCity,
     u"公司所在市|公司所在城市|Business City|Work City|商务地址市/县|商务城市|工作城市"},
    {Target::CompanyStreet,
     u"公司所在街道|Business Street|Business Street 2|Business Street 3|Work Address|"
     u"Work Address 2|商务地址街道|商务街道|商务地址街道2|商务地址街道3"},
    {Target::Field,
     u"公司所在地邮政编码|公司邮编|单位所在地的邮政编码|单位邮编|公司所在地的邮政编码|"
     u"Business Postal Code|Work ZipCode|Work Zip|商务地址邮政编码|商务邮政编码|工作邮编",
     u"单位邮编"},
    {Target::Field, u"职位|职务|职称|Job Title", u"职位"},
    {Target::Field, u"称呼称谓|称谓|称呼|Title|Name Prefix", u"称呼称谓"},
    {Target::Field, u"部门|Department", u"部门"},
    {Target::Field,
     u"公司电话|公司电话1|办公电话1|办公电话|业务电话|业务电话1|单位电话|单位电话1|Business Phone|"
     u"Work Phone|商务电话|工作电话",
     u"单位电话1"},
    {Target::Field, u"公司电话2|办公电话2|业务电话2|单位电话2|Business Phone 2|商务电话2|工作电话2",
     u"单位电话2"},
    {Target::Field,
     u"公司传真|公司传真1|单位传真|单位传真1|业务传真|业务传真1|Business Fax|Work Fax|商务传真|"
     u"工作传真",
     u"单位传真1"},
    {Target::Field,
     u"公司网页|单位网页|业务网页|单位主页|商务网页|公司主页|Business Web Page|Work Web Page|"
     u"Web Page 1",
     u"单位主页1"},
    {Target::Field,
     u"公司邮箱|公司电邮|单位邮箱|单位电邮|单位电邮1|业务邮箱|业务电邮|Work Email|Business Email|"
     u"工作电子邮件|商务电子邮件",
     u"单位电邮1"},
    {Target::Field, u"附注|备注|注释|Notes|Note", u"常规备注"},
    {Target::Field, u"配偶|Spouse", u"配偶"},
    {Target::Field, u"家庭成员|Children|子女", u"家庭成员"},
    {Target::Field, u"职业|Profession|Occupation", u"职业"},
    {Target::Field, u"办公室|Office Location|办公地点", u"办公室"},
    {Target::Field, u"领导|Manager's Name|经理姓名", u"领导"},
    {Target::Field, u"毕业院校|Schools|学校", u"毕业院校"},
};

// Record fields named by their own name: the export's headers come back where they came from.
// Related-file lists hold paths and are never taken from a file.
const QStringList ownFields{
    u"英文名"_s,    u"网名"_s,      u"昵称"_s,      u"身高体重"_s,  u"爱好"_s,      u"特长"_s,
    u"学历"_s,      u"毕业院校"_s,  u"配偶"_s,      u"家庭成员"_s,  u"国家地区"_s,  u"家址邮编"_s,
    u"称呼称谓"_s,  u"与己关系"_s,  u"居住地址"_s,  u"工作地址"_s,  u"通讯地址"_s,  u"家庭电话"_s,
    u"家庭传真"_s,  u"移动电话1"_s, u"移动电话2"_s, u"个人电邮1"_s, u"个人电邮2"_s, u"QQ1"_s,
    u"QQ2"_s,       u"MSN"_s,       u"UC"_s,        u"个人主页1"_s, u"个人主页2"_s, u"单位名称"_s,
    u"单位邮编"_s,  u"职业"_s,      u"职位"_s,      u"部门"_s,      u"办公室"_s,    u"领导"_s,
    u"同事"_s,      u"工作内容"_s,  u"单位电话1"_s, u"单位电话2"_s, u"单位传真1"_s, u"单位传真2"_s,
    u"单位电邮1"_s, u"单位电邮2"_s, u"单位主页1"_s, u"单位主页2"_s, u"常规备注"_s,  u"个人备注"_s,
    u"职业备注"_s};

QStringList slotFields(Slots family) {
    switch (family) {
    case Slots::Mobile:
        return {u"移动电话1"_s, u"移动电话2"_s};
    // A number of unknown kind tries both mobile fields before the home phone.
    case Slots::OtherPhone:
        return {u"移动电话1"_s, u"移动电话2"_s, u"家庭电话"_s};
    case Slots::HomePhone:
        return {u"家庭电话"_s};
    case Slots::HomeFax:
        return {u"家庭传真"_s};
    case Slots::Email:
        return {u"个人电邮1"_s, u"个人电邮2"_s};
    case Slots::WorkEmail:
        return {u"单位电邮1"_s, u"单位电邮2"_s};
    case Slots::WorkPhone:
        return {u"单位电话1"_s, u"单位电话2"_s};
    case Slots::WorkFax:
        return {u"单位传真1"_s, u"单位传真2"_s};
    case Slots::HomePage:
        return {u"个人主页1"_s, u"个人主页2"_s};
    case Slots::WorkPage:
        return {u"单位主页1"_s, u"单位主页2"_s};
    case Slots::None:
        break;
    }
    // Without fields to try, a value of this family is dropped by personFrom.
    return {};
}

// Built on the first call and shared afterwards. Synonyms are inserted after the record's own
// fields, and insert() replaces an equal key, so a synonym wins over an own field and a later row
// over an earlier one.
const QHash<QString, Column>& columnsByKey() {
    static const QHash<QString, Column> table = [] {
        QHash<QString, Column> byKey;
        for (const QString& field : ownFields) {
            Column column;
            column.target = Target::Field;
            column.field = field;
            byKey.insert(headerKey(field), column);
        }
        for (const Row& row : synonyms) {
            Column column;
            column.target = row.target;
            column.field = row.field ? QString::fromUtf16(row.field) : QString();
            column.family = row.family;
            for (const QString& h : QString::fromUtf16(row.headers).split(u'|'))
                byKey.insert(headerKey(h), column);
        }
        return byKey;
    }();
    return table;
}

// "Phone 1 - Value", "E-mail 2 - Type", "Address 1 - Postal Code", as web mail exports write.
const QRegularExpression& typedHeader() {
    // Matched against header keys, which have lost their spaces: "Phone 1 - Value" arrives as
    // "phone1-value" and gives "phone", "1" and "value". A pattern with spaces around the dash
    // would not match.
    static const QRegularExpression form(
        u"^(e-?mail|phone|address|website|organi[sz]ation)(\\d+)-(.+)$"_s);
    return form;
}

bool isCjk(char32_t u) {
    // Radicals, kana and ideographs, Hangul syllables, compatibility ideographs, full-width forms
    // and the planes from U+20000 up. Korean and Japanese text is therefore joined without spaces
    // just as Chinese is.
    return (u >= 0x2E80 && u <= 0x9FFF) || (u >= 0xAC00 && u <= 0xD7AF) ||
           (u >= 0xF900 && u <= 0xFAFF) || (u >= 0xFF00 && u <= 0xFFEF) || u >= 0x20000;
}

bool hasCjk(QStringView text) {
    // Goes by code points: an ideograph from U+20000 up is two surrogates in a QString, and
    // neither alone lies in the ranges of isCjk.
    for (char32_t u : text.toUcs4())
        if (isCjk(u))
            return true;
    return false;
}

bool isSpace(QChar c) {
    // The ideographic space and the no-break space count too; line breaks do not.
    return c == u' ' || c == u'\t' || c == QChar(0x3000) || c == QChar(0xA0);
}

// Parts of a name or an address: Chinese ones run together, others are words apart.
QString joinParts(const QStringList& parts, const QString& latinSeparator) {
    // Empty parts are left out, so no separator stands at an end or twice in a row.
    QStringList given;
    for (const QString& p : parts)
        if (!p.isEmpty())
            given << p;
    // One CJK character in any part is enough to run all the parts together.
    return hasCjk(given.join(QString())) ? given.join(QString()) : given.join(latinSeparator);
}

// The whole number at the start of a text ("30", "30岁"); nothing when there is none ("未知").
std::optional<int> leadingNumber(const QString& text) {
    // At most three digits, with no digit after them: "1990" in an age column gives nothing rather
    // than 199.
    static const QRegularExpression number(u"^\\s*(\\d{1,3})(?!\\d)"_s);
    const QRegularExpressionMatch m = number.match(text);
    if (!m.hasMatch())
        return std::nullopt;
    return m.captured(1).toInt();
}

bool containsAny(const QString& text, std::initializer_list<const char16_t*> words) {
    for (const char16_t* w : words)
        if (text.contains(QString::fromUtf16(w), Qt::CaseInsensitive))
            return true;
    return false;
}

bool isWorkType(const QString& type) {
    // Looks for the words anywhere in the type, so "Work Fax" counts. An empty type is not work,
    // and such addresses, websites and e-mails go to the personal fields.
    return containsAny(type, {u"work", u"business", u"工作", u"商务", u"单位", u"公司", u"办公"});
}

Slots phoneSlots(const QString& type) {
    // The order matters because a type can hold several words: "Work Fax" must be met as a fax
    // before it is met as work, and "Work Mobile" goes to the mobile fields, not to the work
    // phones.
    if (containsAny(type, {u"fax", u"传真"}))
        return isWorkType(type) ? Slots::WorkFax : Slots::HomeFax;
    if (containsAny(type, {u"mobile", u"cell", u"手机", u"移动"}))
        return Slots::Mobile;
    if (isWorkType(type))
        return Slots::WorkPhone;
    if (containsAny(type, {u"home", u"住宅", u"家"}))
        return Slots::HomePhone;
    return Slots::OtherPhone;
}

// The values of one line as they are applied, column by column.
struct Line {
    Person person;
    QHash<QString, QString> written; // field → value, for the slots
    // Held back until the whole line is read, so that columns naming a field get it first.
    QList<std::pair<Slots, QString>> slotted;
    QString given, middle, family;
    QString home, company;
    QStringList homeParts{QString(), QString(), QString()};               // province, city, street
    QStringList companyParts{QString(), QString(), QString(), QString()}; // + country first
    // Set when a whole name or address was given, which then wins over its parts, and when the
    // line had a gender column.
    bool nameGiven = false, homeGiven = false, companyGiven = false, genderMet = false;
    QString birthYear, birthMonth, birthDay;

    void write(const QString& field, const QVariant& value) {
        static const QStringList emailFields{u"个人电邮1"_s, u"个人电邮2"_s, u"单位电邮1"_s,
                                             u"单位电邮2"_s};
        if (emailFields.contains(field)) {
            // An address goes into mail commands as it is: a line break inside is dropped.
            const QString address = value.toString().remove(u'\r').remove(u'\n').trimmed();
            // An address that is blank after trimming is not written, so its field stays free for
            // a slotted value.
            if (!address.isEmpty()) {
                person.fields << Value(field, address);
                written.insert(field, address);
            }
            return;
        }
        // Appends without looking for an earlier entry: a field written twice stands twice in
        // person.fields, in column order, while `written` keeps the later value.
        person.fields << Value(field, value);
        written.insert(field, value.toString());
    }
    // Several street columns add up in column order, so "Home Street 2" follows "Home Street" when
    // it stands after it.
    void addStreet(QString& street, const QString& v) { street = joinParts({street, v}, u" "_s); }
};

void applyTyped(Line& line, const Column& column, const QString& type, const QString& v) {
    // Decides between the company's and the personal fields for addresses, websites and e-mails;
    // phones look at the type more closely in phoneSlots.
    const bool work = isWorkType(type);
    // The header pattern accepts both spellings and the kind keeps the one found, so both are
    // tested.
    if (column.kind == u"organization" || column.kind == u"organisation") {
        static const QHash<QString, QString> parts{{u"name"_s, u"单位名称"_s},
                                                   {u"title"_s, u"职位"_s},
                                                   {u"department"_s, u"部门"_s},
                                                   {u"jobdescription"_s, u"工作内容"_s}};
        // Other parts of an organization have no field and are dropped.
        if (parts.contains(column.part))
            line.write(parts.value(column.part), v);
        return;
    }
    if (column.kind == u"address") {
        QStringList& parts = work ? line.companyParts : line.homeParts;
        // companyParts has the country in front, so its other parts sit one place further on: the
        // city is parts[2] for a company and parts[1] for a home.
        const int offset = work ? 1 : 0;
        // A complete address sets the flag that makes personFrom ignore the single parts.
        if (column.part == u"formatted") {
            (work ? line.company : line.home) = v;
            (work ? line.companyGiven : line.homeGiven) = true;
        } else if (column.part == u"street" || column.part == u"extendedaddress" ||
                   column.part == u"pobox") {
            line.addStreet(parts[offset + 2], v);
        } else if (column.part == u"city") {
            parts[offset + 1] = v;
        } else if (column.part == u"region") {
            parts[offset] = v;
        } else if (column.part == u"postalcode") {
            line.write(work ? u"单位邮编"_s : u"家址邮编"_s, v);
        } else if (column.part == u"country") {
            // The home country has a field of its own; the company's has none and becomes part of
            // the address text.
            if (work)
                line.companyParts[0] = v;
            else
                line.write(u"国家地区"_s, v);
        }
        return;
    }
    if (column.part != u"value")
        return;
    // The type picks the family only; which field of it is still free is settled at the end of
    // personFrom.
    Slots family = Slots::None;
    if (column.kind == u"phone")
        family = phoneSlots(type);
    else if (column.kind == u"website")
        family = work ? Slots::WorkPage : Slots::HomePage;
    else
        family = work ? Slots::WorkEmail : Slots::Email;
    // Several values of one kind stand in one cell, apart by " ::: ".
    for (const QString& one : v.split(u" ::: "_s, Qt::SkipEmptyParts))
        line.slotted << std::pair(family, one.trimmed());
}

} // namespace

QString headerKey(const QString& header) {
    QString key;
    key.reserve(header.size());
    // Spaces go, and so does U+FEFF, a byte-order mark that may cling to the first header. Hyphens
    // and underscores stay, which is why the synonyms list "E-mail", "E_mail" and "Email"
    // separately. "E-mail 1 - Value" becomes "e-mail1-value".
    for (QChar c : header)
        if (!isSpace(c) && c != QChar(0xFEFF))
            key += c;
    return key.toCaseFolded();
}

bool hasNameHeader(const QStringList& headers) {
    for (const QString& h : headers) {
        const auto found = columnsByKey().constFind(headerKey(h));
        // A full name or a given name is enough; a family name alone is not.
        if (found != columnsByKey().constEnd() &&
            (found->target == Target::Name || found->target == Target::GivenName))
            return true;
    }
    return false;
}

// A run of spaces becomes one space between two non-CJK characters and vanishes where either
// neighbour is CJK: "A   B" gives "A B", "张 三" gives "张三". Spaces at both ends go.
QString tidyName(const QString& name) {
    QString out;
    qsizetype i = 0;
    while (i < name.size()) {
        if (!isSpace(name[i])) {
            out += name[i++];
            continue;
        }
        while (i < name.size() && isSpace(name[i]))
            ++i;
        // Nothing before the run or nothing after it: these are spaces at the start or the end,
        // and none is put back.
        if (out.isEmpty() || i >= name.size())
            continue;
        // The neighbours are taken as whole code points; half a surrogate pair would not be seen
        // as CJK, and a space would stay inside such a name.
        const char32_t before = out.back().isLowSurrogate() && out.size() > 1
                                    ? QChar::surrogateToUcs4(out[out.size() - 2], out.back())
                                    : out.back().unicode();
        const char32_t after = name[i].isHighSurrogate() && i + 1 < name.size()
                                   ? QChar::surrogateToUcs4(name[i], name[i + 1])
                                   : name[i].unicode();
        if (!isCjk(before) && !isCjk(after))
            out += u' ';
    }
    return out;
}

std::optional<OleDate> readBirthday(const QString& text) {
    // Every part but the first of the time needs the separator or unit of the part before it.
    static const QRegularExpression form(
        QStringLiteral("^(\\d{1,4})[-./:年](\\d{1,2})[-./:月](\\d{1,2})(?:(?:日 ?|[-./: "
                       "])(?:(\\d{1,2})(?:(?:[-./:]|"
                       "时)(?:(\\d{1,2})(?:(?:[-./:]|分)(?:(\\d{1,2})秒?)?)?)?)?)?)?$"));
    // Eight digits without separators, such as 19900506; the first form cannot match these, as it
    // needs a separator after the year.
    static const QRegularExpression compact(u"^(\\d{4})(\\d{2})(\\d{2})$"_s);
    static const QRegularExpression yearLast(u"^(\\d{1,2})[-./](\\d{1,2})[-./](\\d{4})$"_s);
    int year = 0, month = 0, day = 0;
    QTime time(0, 0);
    if (const QRegularExpressionMatch m = form.match(text); m.hasMatch()) {
        year = m.captured(1).toInt();
        month = m.captured(2).toInt();
        day = m.captured(3).toInt();
        // Parts of the time that are absent come back empty and count as 0, so "1990-5-6" means
        // midnight and "1990-5-6 8" means eight o'clock. An hour such as 25 makes the time
        // invalid, and the whole text is then refused below.
        time = QTime(m.captured(4).toInt(), m.captured(5).toInt(), m.captured(6).toInt());
    } else if (const QRegularExpressionMatch c = compact.match(text); c.hasMatch()) {
        year = c.captured(1).toInt();
        month = c.captured(2).toInt();
        day = c.captured(3).toInt();
    } else if (const QRegularExpressionMatch y = yearLast.match(text); y.hasMatch()) {
        // Month first, as English mail programs write it; a first number above 12 can only
        // be the day.
        const int first = y.captured(1).toInt(), second = y.captured(2).toInt();
        year = y.captured(3).toInt();
        // 25/12/1990 gives month 12 and day 25, while 4/5/1990 is the fifth of April.
        month = first > 12 ? second : first;
        day = first > 12 ? first : second;
    } else {
        return std::nullopt;
    }
    const QDate date(year, month, day);
    // Two-digit years are refused, not guessed: "3/4/01" fits the first form as year 3 and ends
    // here. So do days that do not exist, such as 30 February.
    if (year < 100 || !date.isValid() || !time.isValid())
        return std::nullopt;
    const OleDate read = OleDate::fromDateTime(QDateTime(date, time));
    // A valid date may still have no OleDate value; nothing is returned then either.
    if (read.isNull())
        return std::nullopt;
    return read;
}

// Goes over the headers twice: what an age or a "Birth Day" column means depends on headers that
// may stand after it.
ColumnMapper::ColumnMapper(const QStringList& headers, const QDate& today) : today_(today) {
    QStringList keys;
    for (const QString& h : headers)
        keys << headerKey(h);
    bool birthdayHeader = false, hasBirthYear = false;
    for (const QString& key : keys) {
        // An unknown key gives a default Column, so its target is None.
        const Target t = columnsByKey().value(key).target;
        birthdayHeader = birthdayHeader || t == Target::Birthday || t == Target::BirthYear;
        hasBirthYear = hasBirthYear || t == Target::BirthYear;
    }
    columns_.reserve(static_cast<std::size_t>(keys.size()));
    for (const QString& key : keys) {
        // A copy, so the changes made for this file leave the shared table as it is.
        Column column = columnsByKey().value(key);
        if (column.target == Target::Age && birthdayHeader)
            column = {}; // never let an age stand in for a birthday the file has a column for
        // "Birth Day" beside "Birth Year" and "Birth Month" is a day of the month, not a date.
        if (column.target == Target::Birthday && key == u"birthday" && hasBirthYear)
            column.target = Target::BirthDay;
        // Only headers the table does not know are tried as typed ones.
        if (const QRegularExpressionMatch m = typedHeader().match(key);
            column.target == Target::None && m.hasMatch()) {
            column.target = Target::Typed;
            // "email1-value" and "e-mail1-value" are both accepted and get the same kind.
            column.kind = m.captured(1) == u"email" ? u"e-mail"_s : m.captured(1);
            column.part = m.captured(3);
            for (const QString& type : {u"type"_s, u"label"_s}) {
                // Searched with the spelling found in this header and the same number:
                // "phone1-value" looks for "phone1-type" and then "phone1-label", and the label is
                // taken when both exist. The position among the keys is also the position of the
                // value on a line.
                const qsizetype at = keys.indexOf(m.captured(1) + m.captured(2) + u'-' + type);
                if (at >= 0)
                    column.typeColumn = static_cast<int>(at);
            }
            // The type column writes nothing itself; its text is read through typeColumn when the
            // value column's turn comes.
            if (column.part == u"type" || column.part == u"label")
                column.target = Target::None;
        }
        // Ignored headers are stored too, so that column j goes with value j of a line.
        columns_.push_back(column);
    }
}

// Defined in this file because destroying the columns needs the full definition of Column, which
// stands here.
ColumnMapper::~ColumnMapper() = default;

// Starts from an empty Line on each call, so nothing carries over from one person to the next.
Person ColumnMapper::personFrom(const QStringList& values) const {
    Line line;
    // A line may be shorter or longer than the headers: missing values count as not given, surplus
    // ones are ignored.
    const std::size_t n = std::min(columns_.size(), static_cast<std::size_t>(values.size()));
    for (std::size_t j = 0; j < n; ++j) {
        const Column& column = columns_[j];
        const QString& v = values[static_cast<qsizetype>(j)];
        // Comes before the skip of empty values below, as an empty gender still has to write its
        // fields.
        if (column.target == Target::Gender) {
            // Any other value, the empty one too, is an unknown gender with the male picture.
            int gender = 0, icon = contact::MaleIcon;
            const QString g = v.trimmed().toCaseFolded();
            if (g == u"男" || g == u"男性" || g == u"male" || g == u"m")
                gender = 1;
            else if (g == u"女" || g == u"女性" || g == u"female" || g == u"f")
                gender = 2, icon = contact::FemaleIcon;
            line.write(contact::gender, gender);
            line.write(contact::iconIndex, icon);
            line.write(contact::selectedIconIndex, icon + 1);
            line.genderMet = true;
            continue;
        }
        // Skipping empty values also keeps an empty second column from wiping what an earlier
        // column for the same target gave.
        if (v.isEmpty())
            continue;
        switch (column.target) {
        case Target::None:
            break;
        case Target::Field:
            line.write(column.field, v);
            break;
        case Target::Slot:
            line.slotted << std::pair(column.family, v);
            break;
        case Target::Typed:
            // value() gives an empty text when the line is too short to reach the type column, so
            // the value counts as having no type.
            applyTyped(line, column,
                       column.typeColumn >= 0 ? values.value(column.typeColumn) : QString(), v);
            break;
        case Target::Name:
            line.person.name = tidyName(v);
            // A name of spaces only leaves this false, and the name is then put together from its
            // parts.
            line.nameGiven = !line.person.name.isEmpty();
            break;
        case Target::GivenName:
            line.given = v;
            break;
        case Target::MiddleName:
            line.middle = v;
            break;
        case Target::FamilyName:
            line.family = v;
            break;
        case Target::Age:
            // An age becomes a birthday on today's day and month: 30 gives the date thirty years
            // before `today_`. Text without a leading number, and ages of 200 or more, write
            // nothing.
            if (const std::optional<int> years = leadingNumber(v); years && *years < 200)
                line.write(contact::birthday,
                           QVariant::fromValue(OleDate::fromDate(today_.addYears(-*years))));
            break;
        case Target::Birthday:
            // A birthday that cannot be read leaves the field out; the rest of the line is still
            // imported.
            if (const std::optional<OleDate> born = readBirthday(v))
                line.write(contact::birthday, QVariant::fromValue(*born));
            break;
        case Target::BirthYear:
            line.birthYear = v;
            break;
        case Target::BirthMonth:
            line.birthMonth = v;
            break;
        case Target::BirthDay:
            line.birthDay = v;
            break;
        case Target::Marriage: {
            const QString m = v.trimmed().toCaseFolded();
            // 1 is unmarried, 2 married, and 0 any other text; an empty cell has been skipped
            // above and writes nothing.
            line.write(u"婚姻"_s, m == u"未婚" || m == u"single"    ? 1
                                  : m == u"已婚" || m == u"married" ? 2
                                                                    : 0);
            break;
        }
        case Target::OccupationType: {
            const qsizetype type = occupation::typeNames().indexOf(v.trimmed());
            // The position in the list of names is the stored number. A name not found gives -1
            // and, like anything outside 1 to 7, is stored as 0.
            line.write(u"职业类型"_s, type >= 1 && type <= 7 ? static_cast<int>(type) : 0);
            break;
        }
        case Target::HomeAddress:
            line.home = v;
            line.homeGiven = true;
            break;
        case Target::HomeProvince:
            line.homeParts[0] = v;
            break;
        case Target::HomeCity:
            line.homeParts[1] = v;
            break;
        case Target::HomeStreet:
            line.addStreet(line.homeParts[2], v);
            break;
        case Target::CompanyAddress:
            line.company = v;
            line.companyGiven = true;
            break;
        case Target::CompanyCountry:
            line.companyParts[0] = v;
            break;
        case Target::CompanyProvince:
            line.companyParts[1] = v;
            break;
        case Target::CompanyCity:
            line.companyParts[2] = v;
            break;
        case Target::CompanyStreet:
            line.addStreet(line.companyParts[3], v);
            break;
        // Dealt with before the switch; the case only completes the list of targets.
        case Target::Gender:
            break;
        }
    }
    if (!line.birthYear.isEmpty()) {
        // Done after the loop, as the three columns may stand in any order. A month or day that is
        // missing or not a number counts as 0, which makes the date invalid, so a year alone
        // writes no birthday.
        const QDate born(line.birthYear.toInt(), line.birthMonth.toInt(), line.birthDay.toInt());
        if (born.isValid() && born.year() >= 100)
            line.write(contact::birthday, QVariant::fromValue(OleDate::fromDate(born)));
    }
    // Values without a column of their own take the first free field of their kind.
    for (const auto& [family, value] : std::as_const(line.slotted))
        for (const QString& field : slotFields(family))
            if (line.written.value(field).isEmpty()) {
                // write() also marks the field as taken, so the next value of the family goes to
                // the one after it. Of three personal e-mail addresses the first two fill 个人电邮1
                // and 个人电邮2, and the third finds no free field and is left out.
                line.write(field, value);
                break;
            }
    Person& person = line.person;
    if (!line.nameGiven) {
        // Family name first for Chinese names, whatever the column order; given name first for
        // the others.
        person.name = hasCjk(line.family + line.given)
                          ? tidyName(line.family + line.middle + line.given)
                          : tidyName(joinParts({line.given, line.middle, line.family}, u" "_s));
    }
    // Chinese addresses run from the province down without separators; others from the street
    // up, apart by commas.
    const auto address = [](const QStringList& parts) {
        if (hasCjk(parts.join(QString())))
            return parts.join(QString());
        // The parts are stored from the largest area down, so turning them round puts the street
        // first: England, London and "1 High Street" become "1 High Street, London, England".
        // joinParts leaves out the missing ones.
        QStringList reversed(parts.rbegin(), parts.rend());
        return joinParts(reversed, u", "_s);
    };
    // Written for each person even when empty, unlike the fields that come from single columns.
    // The item name repeats the person's name.
    person.fields << Value(contact::name, person.name) << Value(contact::itemName, person.name)
                  << Value(u"家庭住址"_s, line.homeGiven ? line.home : address(line.homeParts))
                  << Value(u"单位地址"_s,
                           line.companyGiven ? line.company : address(line.companyParts));
    // Without a gender column the person gets the same values as one whose gender is unknown, so
    // these fields are present in either case.
    if (!line.genderMet)
        person.fields << Value(contact::gender, 0) << Value(contact::iconIndex, contact::MaleIcon)
                      << Value(contact::selectedIconIndex, contact::MaleIcon + 1);
    return person;
}

} // namespace importrules
