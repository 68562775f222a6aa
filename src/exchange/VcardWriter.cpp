// SPDX-License-Identifier: GPL-3.0-or-later
#include "exchange/VcardWriter.h"

#include "exchange/VcardFields.h"
#include "platform/ContentLines.h"
#include "platform/LunarCalendar.h"
#include "store/ContactDatabase.h"
#include "store/ContactSchema.h"
#include "store/OleDate.h"
#include "store/RecordStore.h"

#include <QUuid>

namespace vcardwriter {

namespace {

// Our own name space for the name-based UIDs.
const QUuid uidSpace(QStringLiteral("{5b0f8a52-7d0e-4c11-9a57-2f6a4e1f3c20}"));

using contentlines::appendLine;
using contentlines::escapedText;

// Each part is escaped before the join, so the semicolons added here stay separators. An empty
// part keeps its place, because readers know the fields of N, ADR and ORG by position: "Li",
// "Ming" and three empty parts give Li;Ming;;;
QString structured(const QStringList& parts) {
    QStringList escaped;
    for (const QString& part : parts)
        escaped << escapedText(part);
    return escaped.join(u';');
}

QString imageType(const QByteArray& bytes) {
    if (bytes.startsWith("\xFF\xD8"))
        return QStringLiteral("jpeg");
    if (bytes.startsWith("\x89PNG"))
        return QStringLiteral("png");
    if (bytes.startsWith("GIF8"))
        return QStringLiteral("gif");
    if (bytes.startsWith("BM"))
        return QStringLiteral("bmp");
    return QStringLiteral("octet-stream");
}

// One UTF-16 unit between 0x2E80 and 0x9FFF is enough, so a mixed name counts as well. Surrogates
// lie above the range and do not count by themselves.
bool hasCjk(const QString& text) {
    for (QChar c : text)
        if (c.unicode() >= 0x2E80 && c.unicode() <= 0x9FFF)
            return true;
    return false;
}

// Family and given name for N: a Chinese name of two to four characters has its family name
// first (two characters of four), others their last word.
std::pair<QString, QString> splitName(const QString& name) {
    // A space sends even a name with Chinese characters to the last-word rule below.
    if (hasCjk(name) && !name.contains(u' ')) {
        if (name.size() >= 2 && name.size() <= 4) {
            // Three characters are split 1 + 2, four are split 2 + 2.
            const qsizetype family = name.size() == 4 ? 2 : 1;
            return {name.left(family), name.mid(family)};
        }
        // One character, or more than four, gives no hint where to cut: the whole name becomes the
        // given name and the family name stays empty.
        return {QString(), name};
    }
    // The last space decides, so "A B C" gives the family name "C" and the given name "A B".
    const qsizetype space = name.lastIndexOf(u' ');
    if (space < 0)
        return {QString(), name};
    return {name.mid(space + 1), name.left(space)};
}

} // namespace

// A version 5 UUID is a hash of the name space and the text, so the same key and number give the
// same UID on every export. Changing the name space, the '#' or the order of the text would change
// every UID, and cards exported earlier would no longer match. The '#' keeps key "a1" with number
// 2 apart from key "a" with number 12.
QString uidOf(const QString& databaseKey, int itemNumber) {
    const QUuid uid =
        QUuid::createUuidV5(uidSpace, databaseKey + u'#' + QString::number(itemNumber));
    return QStringLiteral("urn:uuid:") + uid.toString(QUuid::WithoutBraces);
}

// Builds the card property by property in `out`. Optional fields that are empty leave no line,
// while UID, FN and N are written in any case. The two versions differ in type names, date forms,
// gender and photo, chosen through `v4`.
QByteArray cardOf(const RecordView& r, Version version, const QString& databaseKey) {
    const bool v4 = version == Version::V40;
    QByteArray out;
    const auto line = [&out](const QString& text) {
        appendLine(out, text);
    };
    // `types` goes in as it stands, so the caller passes it in the form of the version being
    // written, with its quotes where 4.0 needs them; only the value is escaped.
    const auto typed = [&](const QString& name, const QString& types, const QString& value) {
        if (!value.isEmpty())
            line(name + QStringLiteral(";TYPE=") + types + u':' + escapedText(value));
    };
    line(QStringLiteral("BEGIN:VCARD"));
    // VERSION has to follow BEGIN directly in 4.0, so no property may be put between them.
    line(v4 ? QStringLiteral("VERSION:4.0") : QStringLiteral("VERSION:3.0"));
    line(QStringLiteral("PRODID:-//Quelmora//vCard//ZH"));
    line(QStringLiteral("UID:") + uidOf(databaseKey, r.integer(contact::itemNumber)));
    const QString name = r.text(contact::name);
    line(QStringLiteral("FN:") + escapedText(name));
    const auto [family, given] = splitName(name);
    // N has five components: family, given, additional names, prefixes and suffixes. The last
    // three are left empty but keep their places.
    line(QStringLiteral("N:") + structured({family, given, QString(), QString(), QString()}));
    if (!r.text(QStringLiteral("昵称")).isEmpty())
        line(QStringLiteral("NICKNAME:") + escapedText(r.text(QStringLiteral("昵称"))));
    if (!r.text(QStringLiteral("网名")).isEmpty())
        line(QStringLiteral("X-QUELMORA-ONLINE-NAME:") +
             escapedText(r.text(QStringLiteral("网名"))));
    if (!r.text(QStringLiteral("英文名")).isEmpty())
        line(QStringLiteral("X-QUELMORA-ENGLISH-NAME:") +
             escapedText(r.text(QStringLiteral("英文名"))));
    const int gender = r.integer(contact::gender);
    // Any number other than 1 and 2 writes no gender at all. GENDER exists only from 4.0 on, hence
    // the X- property for 3.0.
    if (gender == 1 || gender == 2) {
        if (v4)
            line(QStringLiteral("GENDER:") + (gender == 1 ? u'M' : u'F'));
        else
            line(QStringLiteral("X-GENDER:") +
                 (gender == 1 ? QStringLiteral("Male") : QStringLiteral("Female")));
    }
    // Phones: 4.0 writes TYPE values quoted as a list where there are two.
    const QString homeVoice = v4 ? QStringLiteral("\"home,voice\"") : QStringLiteral("HOME,VOICE");
    const QString homeFax = v4 ? QStringLiteral("\"home,fax\"") : QStringLiteral("HOME,FAX");
    const QString workVoice = v4 ? QStringLiteral("\"work,voice\"") : QStringLiteral("WORK,VOICE");
    const QString workFax = v4 ? QStringLiteral("\"work,fax\"") : QStringLiteral("WORK,FAX");
    const QString cell = v4 ? QStringLiteral("cell") : QStringLiteral("CELL");
    const QString home = v4 ? QStringLiteral("home") : QStringLiteral("HOME");
    const QString work = v4 ? QStringLiteral("work") : QStringLiteral("WORK");
    typed(QStringLiteral("TEL"), cell, r.text(QStringLiteral("移动电话1")));
    typed(QStringLiteral("TEL"), cell, r.text(QStringLiteral("移动电话2")));
    typed(QStringLiteral("TEL"), homeVoice, r.text(QStringLiteral("家庭电话")));
    typed(QStringLiteral("TEL"), homeFax, r.text(QStringLiteral("家庭传真")));
    typed(QStringLiteral("TEL"), workVoice, r.text(QStringLiteral("单位电话1")));
    typed(QStringLiteral("TEL"), workVoice, r.text(QStringLiteral("单位电话2")));
    typed(QStringLiteral("TEL"), workFax, r.text(QStringLiteral("单位传真1")));
    typed(QStringLiteral("TEL"), workFax, r.text(QStringLiteral("单位传真2")));
    // INTERNET is an EMAIL type of 3.0 that 4.0 does not define, so there the place alone remains.
    const QString internetHome = v4 ? home : QStringLiteral("INTERNET,HOME");
    const QString internetWork = v4 ? work : QStringLiteral("INTERNET,WORK");
    typed(QStringLiteral("EMAIL"), internetHome, r.text(QStringLiteral("个人电邮1")));
    typed(QStringLiteral("EMAIL"), internetHome, r.text(QStringLiteral("个人电邮2")));
    typed(QStringLiteral("EMAIL"), internetWork, r.text(QStringLiteral("单位电邮1")));
    typed(QStringLiteral("EMAIL"), internetWork, r.text(QStringLiteral("单位电邮2")));
    typed(QStringLiteral("URL"), home, r.text(QStringLiteral("个人主页1")));
    typed(QStringLiteral("URL"), home, r.text(QStringLiteral("个人主页2")));
    typed(QStringLiteral("URL"), work, r.text(QStringLiteral("单位主页1")));
    typed(QStringLiteral("URL"), work, r.text(QStringLiteral("单位主页2")));
    // Instant messengers: IMPP for the readers that know it, X-QQ for the phones that read it.
    for (const char16_t* field : {u"QQ1", u"QQ2"}) {
        const QString qq = r.text(QString::fromUtf16(field));
        if (qq.isEmpty())
            continue;
        line(QStringLiteral("IMPP;X-SERVICE-TYPE=QQ:x-qq:") + escapedText(qq));
    }
    if (!r.text(QStringLiteral("MSN")).isEmpty())
        line(QStringLiteral("IMPP;X-SERVICE-TYPE=MSN:msnim:") +
             escapedText(r.text(QStringLiteral("MSN"))));
    if (!r.text(QStringLiteral("UC")).isEmpty())
        line(QStringLiteral("IMPP;X-SERVICE-TYPE=UC:x-uc:") +
             escapedText(r.text(QStringLiteral("UC"))));
    // Addresses: the whole text as the street, the postcode and country in their places.
    const auto address = [&](const QString& types, const QString& text, const QString& code,
                             const QString& country) {
        // The text decides alone: when it is empty no ADR is written, whatever the postcode and
        // country hold. The seven components are post office box, extended address, street,
        // locality, region, postcode and country.
        if (!text.isEmpty())
            line(QStringLiteral("ADR;TYPE=") + types + u':' +
                 structured({QString(), QString(), text, QString(), QString(), code, country}));
    };
    address(home, r.text(QStringLiteral("家庭住址")), r.text(QStringLiteral("家址邮编")),
            r.text(QStringLiteral("国家地区")));
    address(work, r.text(QStringLiteral("单位地址")), r.text(QStringLiteral("单位邮编")),
            QString());
    // These two kinds have no standard type, so they carry x- types that keep them apart from the
    // home and work addresses.
    address(QStringLiteral("x-residence"), r.text(QStringLiteral("居住地址")), {}, {});
    address(QStringLiteral("x-workplace"), r.text(QStringLiteral("工作地址")), {}, {});
    address(v4 ? QStringLiteral("x-postal") : QStringLiteral("POSTAL"),
            r.text(QStringLiteral("通讯地址")), {}, {});
    // Birthday: the solar date; a birthday without its year as --MMDD.
    const OleDate born = r.date(contact::birthday);
    const QDate day = born.date();
    // A null or invalid date writes no birthday, and neither does 1 January of the year 100.
    if (!born.isNull() && day.isValid() && day != QDate(100, 1, 1)) {
        // Both conditions are needed: a date in the year `noYear` whose 生日准确 is set keeps its
        // year.
        const bool yearless =
            day.year() == vcardfields::noYear && !r.logical(QStringLiteral("生日准确"));
        // 4.0 takes the basic form and 3.0 the extended one: 5 March 1980 is 19800305 or
        // 1980-03-05, and without its year --0305 or --03-05.
        const QString solar = yearless ? (v4 ? day.toString(QStringLiteral("--MMdd"))
                                             : day.toString(QStringLiteral("--MM-dd")))
                                       : (v4 ? day.toString(QStringLiteral("yyyyMMdd"))
                                             : day.toString(QStringLiteral("yyyy-MM-dd")));
        const lunar::Date lunarDay = lunar::fromSolar(day);
        // A lunar date can only be worked out from a full solar date, so a yearless birthday has
        // none, even when 显示农历 is set.
        const bool lunarShown =
            r.logical(QStringLiteral("显示农历")) && !yearless && lunarDay.isValid();
        if (v4 && lunarShown) {
            // Two forms of one birthday: the same ALTID makes them alternatives, as 4.0 allows.
            line(QStringLiteral("BDAY;ALTID=1:") + solar);
            // The hyphens are taken out to match the basic form of the solar line; the X- property
            // below keeps them.
            line(QStringLiteral("BDAY;ALTID=1;CALSCALE=chinese:") +
                 vcardfields::lunarDayText(lunarDay).remove(u'-'));
        } else {
            line(QStringLiteral("BDAY:") + solar);
        }
        // Written for both versions, since 3.0 has no CALSCALE form to carry the lunar day.
        if (lunarShown)
            line(QStringLiteral("X-QUELMORA-LUNAR-BIRTHDAY:") +
                 vcardfields::lunarDayText(lunarDay));
    }
    const QByteArray photo = r.bytes(QStringLiteral("照片"));
    if (!photo.isEmpty()) {
        const QString type = imageType(photo);
        // 4.0 holds the picture as a data: URI, 3.0 as a bare base64 value described by its
        // parameters. Base64 has no comma, semicolon or backslash, so the value needs no escaping.
        if (v4)
            line(QStringLiteral("PHOTO:data:image/") + type + QStringLiteral(";base64,") +
                 QString::fromLatin1(photo.toBase64()));
        else
            line(QStringLiteral("PHOTO;ENCODING=b;TYPE=") + type.toUpper() + u':' +
                 QString::fromLatin1(photo.toBase64()));
    }
    const QString org = r.text(QStringLiteral("单位名称"));
    const QString department = r.text(QStringLiteral("部门"));
    // The first component of ORG is the organisation and the next its unit. A department alone is
    // therefore written with an empty first part, as in ";Sales", so that it is not read as the
    // organisation.
    if (!org.isEmpty() || !department.isEmpty())
        line(QStringLiteral("ORG:") +
             structured(department.isEmpty() ? QStringList{org} : QStringList{org, department}));
    if (!r.text(QStringLiteral("职位")).isEmpty())
        line(QStringLiteral("TITLE:") + escapedText(r.text(QStringLiteral("职位"))));
    if (!r.text(QStringLiteral("职业")).isEmpty())
        line(QStringLiteral("ROLE:") + escapedText(r.text(QStringLiteral("职业"))));
    if (!r.text(QStringLiteral("常规备注")).isEmpty())
        line(QStringLiteral("NOTE:") + escapedText(r.text(QStringLiteral("常规备注"))));
    line(QStringLiteral("END:VCARD"));
    return out;
}

// Looks up each number of the scope in the open table and joins the cards in the scope's order; a
// number listed twice gives two cards. A table that is not open gives empty bytes.
QByteArray cardsOf(RecordStore& store, const std::vector<int>& scope, Version version,
                   const QString& databaseKey, const std::function<void(int, int)>& progress) {
    QByteArray out;
    const TableReader table = store.table(ContactDatabase::alias());
    if (!table.isOpen())
        return out;
    const int total = static_cast<int>(scope.size());
    int done = 0;
    for (int number : scope) {
        // A result of 0 means no such person; the number is then passed over without a card.
        if (const int record = table.find(contact::itemNumberIs(number)))
            out += cardOf(table.at(record), version, databaseKey);
        // Numbers without a record count too, so `done` follows the position in the scope, not the
        // cards written. With 450 persons the callback runs at 200 and 400; the end is told by the
        // return, not by a last call.
        if (progress && ++done % 200 == 0)
            progress(done, total);
    }
    return out;
}

} // namespace vcardwriter
