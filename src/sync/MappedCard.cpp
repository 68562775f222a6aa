// SPDX-License-Identifier: GPL-3.0-or-later
#include "sync/MappedCard.h"

#include "exchange/VcardFields.h"
#include "exchange/VcardReader.h"
#include "platform/ContentLines.h"
#include "store/ContactSchema.h"
#include "store/FieldValue.h"
#include "store/OleDate.h"
#include "store/RecordView.h"

#include <QCryptographicHash>

namespace davsync {

// Maps every form of "nothing there" to the empty string: an invalid or null value, empty bytes, a
// null date, false and zero. A field left unset therefore compares equal to one holding its
// default.
QString comparableText(const QVariant& value) {
    if (!value.isValid() || value.isNull())
        return QString();
    if (value.typeId() == QMetaType::QByteArray) {
        const QByteArray bytes = value.toByteArray();
        // A digest keeps the text short however large the picture is, and the prefix marks it as
        // such.
        return bytes.isEmpty()
                   ? QString()
                   : QStringLiteral("sha256:") +
                         QString::fromLatin1(
                             QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex());
    }
    if (value.typeId() == qMetaTypeId<OleDate>()) {
        const OleDate date = value.value<OleDate>();
        // Seventeen significant digits are enough to keep any two different doubles apart, so a
        // small change of time is not lost in rounding.
        return date.isNull() ? QString() : QString::number(date.days(), 'g', 17);
    }
    if (value.typeId() == QMetaType::Bool)
        return value.toBool() ? QStringLiteral("1") : QString();
    if (value.typeId() == QMetaType::Int || value.typeId() == QMetaType::LongLong)
        return value.toLongLong() == 0 ? QString() : value.toString();
    return value.toString();
}

// Uses the same test for emptiness as the comparison, so a value that compares as absent is also
// shown as absent. A Bool that gets past it is true.
QString shownText(const QVariant& value) {
    if (comparableText(value).isEmpty())
        return QStringLiteral("（空）");
    if (value.typeId() == QMetaType::QByteArray)
        return QStringLiteral("（另一张照片）");
    if (value.typeId() == QMetaType::Bool)
        return QStringLiteral("是");
    return fieldValueText(value);
}

std::optional<MappedCard> mappedCard(const QByteArray& body) {
    const vcard::ReadResult read = vcard::read(body);
    if (!read.error.isEmpty() || read.cards.empty())
        return std::nullopt;
    const vcard::Card& card = read.cards.front();
    MappedCard mapped;
    // Takes the first UID that is not blank after trimming; a blank one does not block a later
    // one.
    for (const vcard::Property& p : card.properties)
        if (p.name == u"UID" && mapped.uid.isEmpty())
            mapped.uid = p.value.trimmed();
    const vcardfields::Person person = vcardfields::personOf(card);
    for (const auto& [field, value] : person.fields) {
        const QString text = comparableText(value);
        // `values` receives each field the person carries, even an empty one, while `texts` holds
        // only fields with content. A field missing from `texts` thus means empty.
        mapped.values.insert(field, value);
        if (!text.isEmpty())
            mapped.texts.insert(field, text);
    }
    return mapped;
}

QByteArray cardOfRecord(const RecordView& record, vcardwriter::Version version,
                        const QString& databaseKey, const QString& uid) {
    const QByteArray card = vcardwriter::cardOf(record, version, databaseKey);
    // Rebuilds the exact UID line expected in the exported card, line break included, so that it
    // can be found and replaced as a whole. If it is not found, the card is returned unchanged.
    const QByteArray own =
        "UID:" + vcardwriter::uidOf(databaseKey, record.integer(contact::itemNumber)).toUtf8() +
        "\r\n";
    const qsizetype at = card.indexOf(own);
    if (uid.isEmpty() || at < 0)
        return card;
    // The server's UID may come from another program: no line break may reach the card.
    QString clean;
    // Dropping control characters keeps the value on one line: a UID of "a", CR, LF, "X:1" becomes
    // "aX:1" instead of starting a property of its own.
    for (const QChar c : uid)
        if (!c.isNonCharacter() && c.unicode() >= 0x20 && c.unicode() != 0x7f)
            clean += c;
    QByteArray line;
    contentlines::appendLine(line, QStringLiteral("UID:") + clean);
    // The new line goes exactly where the old one stood, leaving the rest of the card byte for
    // byte the same.
    return card.left(at) + line + card.mid(at + own.size());
}

bool isMirrorField(const QString& field) {
    return field == contact::itemName || field == contact::iconIndex ||
           field == contact::selectedIconIndex;
}

} // namespace davsync
