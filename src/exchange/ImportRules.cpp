#include "exchange/ImportRules.h"

#include "store/ContactSchema.h"
#include "store/OleDate.h"

#include <QHash>
#include <QRegularExpression>

namespace importrules {

enum class Target {
    Field, // the named field, when the value is not empty
    Name,
    GivenName,
    FamilyName,
    Gender,
    Age,
    Birthday,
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

namespace {

using Value = std::pair<QString, QVariant>;

struct Row {
    QStringList headers;
    Target target;
    QString field = {};
};

QStringList words(std::initializer_list<const char16_t*> list) {
    QStringList out;
    for (const char16_t* w : list)
        out << QString::fromUtf16(w);
    return out;
}

// The synonyms of both sources; `excel` tells the rows that differ.
QList<Row> table(Source source) {
    const bool excel = source == Source::Excel;
    QList<Row> rows{
        {words({u"姓名"}), Target::Name},
        {words({u"名"}), Target::GivenName},
        {words({u"姓"}), Target::FamilyName},
        {words({u"昵称"}), Target::Field, QStringLiteral("昵称")},
        {excel ? words({u"电子邮件地址", u"电子邮件", u"电子信箱", u"E-mail", u"E_mail", u"Email",
                        u"e-mail", u"e_mail", u"个人电邮", u"个人电邮1"})
               : words({u"电子邮件地址", u"电子邮件", u"电子邮箱", u"E-mail", u"E_mail", u"Email",
                        u"e_mail"}),
         Target::Field, QStringLiteral("个人电邮1")},
        {words({u"手机", u"手机1", u"移动电话", u"移动电话1"}), Target::Field,
         QStringLiteral("移动电话1")},
        {words({u"QQ", u"QQ1"}), Target::Field, QStringLiteral("QQ1")},
        {words({u"MSN"}), Target::Field, QStringLiteral("MSN")},
        {words({u"个人主页"}), Target::Field, QStringLiteral("个人主页1")},
        {words({u"性别"}), Target::Gender},
        {words({u"年龄"}), Target::Age},
        {words({u"生日", u"出生日"}), Target::Birthday},
        {words({u"爱好"}), Target::Field, QStringLiteral("爱好")},
        {words({u"家庭所在国家", u"住宅所在国家/地区"}), Target::Field, QStringLiteral("国家地区")},
        {words({u"家庭地址", u"家庭住址"}), Target::HomeAddress},
        {words({u"家庭所在省", u"住宅所在省/自治区"}), Target::HomeProvince},
        {words({u"家庭所在市", u"住宅所在城市"}), Target::HomeCity},
        {words({u"家庭所在街道", u"住宅所在街道"}), Target::HomeStreet},
        {excel ? words({u"家庭所在地邮政编码", u"家庭邮编", u"住宅所在地的邮政编码", u"住址邮编"})
               : words({u"家庭所在地邮政编码", u"住宅所在地的邮政编码"}),
         Target::Field, QStringLiteral("家址邮编")},
        {words({u"家庭电话1", u"家庭电话", u"住宅电话", u"住宅电话1"}), Target::Field,
         QStringLiteral("家庭电话")},
        {words({u"家庭传真", u"家庭传真1", u"住宅传真", u"住宅传真1"}), Target::Field,
         QStringLiteral("家庭传真")},
        {words({u"公司", u"公司名称", u"单位", u"单位名称"}), Target::Field,
         QStringLiteral("单位名称")},
        {words({u"单位地址", u"公司地址"}), Target::CompanyAddress},
        {words({u"公司所在国家", u"公司所在国家/地区"}), Target::CompanyCountry},
        {words({u"公司所在省", u"公司所在省/自治区"}), Target::CompanyProvince},
        {words({u"公司所在市", u"公司所在城市"}), Target::CompanyCity},
        {words({u"公司所在街道"}), Target::CompanyStreet},
        {excel ? words({u"公司所在地邮政编码", u"公司邮编", u"单位所在地的邮政编码", u"单位邮编"})
               : words({u"公司所在地邮政编码", u"公司所在地的邮政编码"}),
         Target::Field, QStringLiteral("单位邮编")},
        {words({u"职位", u"职务"}), Target::Field, QStringLiteral("职位")},
        {words({u"部门"}), Target::Field, QStringLiteral("部门")},
        {words({u"公司电话", u"公司电话1", u"办公电话1", u"办公电话", u"业务电话", u"业务电话1",
                u"单位电话", u"单位电话1"}),
         Target::Field, QStringLiteral("单位电话1")},
        {words({u"公司电话2", u"办公电话2", u"业务电话2", u"单位电话2"}), Target::Field,
         QStringLiteral("单位电话2")},
        {words({u"公司传真", u"公司传真1", u"单位传真", u"单位传真1", u"业务传真", u"业务传真1"}),
         Target::Field, QStringLiteral("单位传真1")},
        {words({u"公司网页", u"单位网页", u"业务网页"}), Target::Field,
         QStringLiteral("单位主页1")},
        {words({u"公司邮箱", u"公司电邮", u"单位邮箱", u"单位电邮", u"单位电邮1", u"业务邮箱",
                u"业务电邮"}),
         Target::Field, QStringLiteral("单位电邮1")},
        {words({u"附注"}), Target::Field, QStringLiteral("常规备注")},
    };
    if (excel)
        rows.insert(5, {words({u"电子邮件地址2", u"电子邮件2", u"电子信箱2", u"E-mail2", u"E_mail2",
                               u"Email2", u"e-mail2", u"e_mail2", u"个人电邮2"}),
                        Target::Field, QStringLiteral("个人电邮2")});
    return rows;
}

QString withoutSpaces(QString text) {
    return text.remove(u' ').remove(QChar(0x3000));
}

// The number at the start of a text, as a whole number of years; 0 for anything else.
int yearsOf(const QString& text) {
    static const QRegularExpression number(QStringLiteral("^\\s*([+-]?\\d+(?:\\.\\d*)?)"));
    const QRegularExpressionMatch m = number.match(text);
    return m.hasMatch() ? static_cast<int>(m.captured(1).toDouble()) : 0;
}

} // namespace

bool hasNameHeader(const QStringList& headers) {
    return headers.contains(QStringLiteral("姓名")) || headers.contains(QStringLiteral("名"));
}

bool hasBirthdayHeader(const QStringList& headers) {
    return headers.contains(QStringLiteral("生日")) || headers.contains(QStringLiteral("出生日"));
}

std::optional<OleDate> readBirthday(const QString& text) {
    // Every part but the first of the time needs the separator or unit of the part before it.
    static const QRegularExpression form(
        QStringLiteral("^(\\d{1,4})[-./:年](\\d{1,2})[-./:月](\\d{1,2})(?:(?:日 ?|[-./: "
                       "])(?:(\\d{1,2})(?:(?:[-./:]|"
                       "时)(?:(\\d{1,2})(?:(?:[-./:]|分)(?:(\\d{1,2})秒?)?)?)?)?)?)?$"));
    const QRegularExpressionMatch m = form.match(text);
    if (!m.hasMatch())
        return std::nullopt;
    const int year = m.captured(1).toInt();
    const QDate date(year, m.captured(2).toInt(), m.captured(3).toInt());
    const QTime time(m.captured(4).toInt(), m.captured(5).toInt(), m.captured(6).toInt());
    if (year < 100 || !date.isValid() || !time.isValid())
        return std::nullopt;
    const OleDate read = OleDate::fromDateTime(QDateTime(date, time));
    if (read.isNull())
        return std::nullopt;
    return read;
}

ColumnMapper::ColumnMapper(Source source, const QStringList& headers, const QDate& today)
    : today_(today) {
    QHash<QString, std::pair<Target, QString>> byHeader;
    for (const Row& row : table(source))
        for (const QString& h : row.headers)
            byHeader.insert(h, {row.target, row.field});
    const bool birthdayHeader = hasBirthdayHeader(headers);
    columns_.reserve(static_cast<std::size_t>(headers.size()));
    for (const QString& h : headers) {
        const auto found = byHeader.constFind(h);
        if (found == byHeader.constEnd() || (found->first == Target::Age && birthdayHeader))
            columns_.emplace_back(std::nullopt);
        else
            columns_.emplace_back(*found);
    }
}

Person ColumnMapper::personFrom(const QStringList& values) const {
    Person person;
    QString composed, home, company;
    QString homeParts[3], companyParts[4];
    bool nameGiven = false, homeGiven = false, companyGiven = false, genderMet = false;
    const std::size_t n = std::min(columns_.size(), static_cast<std::size_t>(values.size()));
    for (std::size_t j = 0; j < n; ++j) {
        if (!columns_[j])
            continue;
        const auto& [target, field] = *columns_[j];
        const QString& v = values[static_cast<qsizetype>(j)];
        if (target == Target::Gender) {
            // Any other value, the empty one too, is an unknown gender with the male picture.
            int gender = 0, icon = contact::MaleIcon;
            if (v == u"男" || v == u"男性")
                gender = 1;
            else if (v == u"女" || v == u"女性")
                gender = 2, icon = contact::FemaleIcon;
            person.fields << Value(contact::gender, gender) << Value(contact::iconIndex, icon)
                          << Value(contact::selectedIconIndex, icon + 1);
            genderMet = true;
            continue;
        }
        if (v.isEmpty())
            continue;
        switch (target) {
        case Target::Field:
            person.fields << Value(field, v);
            break;
        case Target::Name:
            person.name = withoutSpaces(v);
            nameGiven = true;
            break;
        case Target::GivenName:
            composed = v;
            break;
        case Target::FamilyName:
            composed = v + composed;
            break;
        case Target::Age: {
            const QDate born = today_.addYears(-yearsOf(v));
            person.fields << Value(contact::birthday, QVariant::fromValue(OleDate::fromDate(born)));
            break;
        }
        case Target::Birthday:
            if (const std::optional<OleDate> born = readBirthday(v))
                person.fields << Value(contact::birthday, QVariant::fromValue(*born));
            break;
        case Target::HomeAddress:
            home = v;
            homeGiven = true;
            break;
        case Target::HomeProvince:
            homeParts[0] = v;
            break;
        case Target::HomeCity:
            homeParts[1] = v;
            break;
        case Target::HomeStreet:
            homeParts[2] = v;
            break;
        case Target::CompanyAddress:
            company = v;
            companyGiven = true;
            break;
        case Target::CompanyCountry:
            companyParts[0] = v;
            break;
        case Target::CompanyProvince:
            companyParts[1] = v;
            break;
        case Target::CompanyCity:
            companyParts[2] = v;
            break;
        case Target::CompanyStreet:
            companyParts[3] = v;
            break;
        case Target::Gender:
            break;
        }
    }
    if (!nameGiven)
        person.name = composed;
    person.fields << Value(contact::name, person.name) << Value(contact::itemName, person.name)
                  << Value(QStringLiteral("家庭住址"),
                           homeGiven ? home : homeParts[0] + homeParts[1] + homeParts[2])
                  << Value(QStringLiteral("单位地址"), companyGiven
                                                           ? company
                                                           : companyParts[0] + companyParts[1] +
                                                                 companyParts[2] + companyParts[3]);
    if (!genderMet)
        person.fields << Value(contact::gender, 0) << Value(contact::iconIndex, contact::MaleIcon)
                      << Value(contact::selectedIconIndex, contact::MaleIcon + 1);
    return person;
}

} // namespace importrules
