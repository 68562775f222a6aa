// SPDX-License-Identifier: GPL-3.0-or-later
#include "store/FieldValue.h"

#include "store/NumberText.h"

#include <QDate>
#include <QDateTime>
#include <cmath>
#include <limits>

namespace {

// Brings values held in a QVariant to the type a table field holds, and to text. convertForField
// chooses by field type: number, logical and date fields go to asInt32, asNumber, asLogical and
// asDate, with asNumber as their common fallback, while text and binary fields go through
// fieldValueText. Input that cannot be read ends as zero, false or empty text instead of an error.
// The functions share no state and need no order of calls. Bool is left out of the numeric types
// here because it has its own text form and its own branch.
bool isNumeric(const QVariant& v) {
    switch (v.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Double:
    case QMetaType::Float:
    case QMetaType::Long:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Char:
    case QMetaType::UChar:
        return true;
    default:
        return false;
    }
}

// Any value as a double, the common ground of the numeric conversions.
double asNumber(const QVariant& v) {
    // Invalid and null variants leave here as 0, so the branches below deal with real values.
    if (!v.isValid() || v.isNull())
        return 0.0;
    if (v.typeId() == QMetaType::Bool)
        return v.toBool() ? 1.0 : 0.0;
    // Dates take part in arithmetic as their day count: 1900-01-01 becomes 2.0, two days after the
    // epoch.
    if (v.typeId() == qMetaTypeId<OleDate>())
        return v.value<OleDate>().days();
    if (v.typeId() == QMetaType::QDate)
        return OleDate::fromDate(v.toDate()).days();
    if (v.typeId() == QMetaType::QDateTime)
        return OleDate::fromDateTime(v.toDateTime()).days();
    if (isNumeric(v))
        return v.toDouble();
    if (v.typeId() == QMetaType::QByteArray)
        return textToNumber(QString::fromUtf8(v.toByteArray()));
    // Other types go by their text, of which just the leading number counts: "12 kg" gives 12, a
    // text without one gives 0.
    return textToNumber(v.toString());
}

qint32 asInt32(const QVariant& v) {
    // std::round takes halves away from zero: 2.5 becomes 3 and -2.5 becomes -3.
    const double d = std::round(asNumber(v));
    // Must come before the range checks: NaN fails both comparisons, and casting it to an integer
    // is undefined. Infinity also gives 0, not a limit.
    if (!std::isfinite(d))
        return 0;
    // Out-of-range numbers stop at the limits, since the cast would be undefined for them: 3e9
    // gives 2147483647.
    if (d >= std::numeric_limits<qint32>::max())
        return std::numeric_limits<qint32>::max();
    if (d <= std::numeric_limits<qint32>::min())
        return std::numeric_limits<qint32>::min();
    return static_cast<qint32>(d);
}

bool asLogical(const QVariant& v) {
    // The words come first because as a number "true" would read as 0 and so as false. Other texts
    // go by their number: "2" is true, "yes" is false.
    if (v.typeId() == QMetaType::QString) {
        const QString s = v.toString().trimmed();
        if (s.compare(u"true", Qt::CaseInsensitive) == 0)
            return true;
        if (s.compare(u"false", Qt::CaseInsensitive) == 0)
            return false;
    }
    return asNumber(v) != 0.0;
}

OleDate asDate(const QVariant& v) {
    if (v.typeId() == qMetaTypeId<OleDate>())
        return v.value<OleDate>();
    if (v.typeId() == QMetaType::QDate)
        return OleDate::fromDate(v.toDate());
    if (v.typeId() == QMetaType::QDateTime)
        return OleDate::fromDateTime(v.toDateTime());
    if (v.typeId() == QMetaType::QString) {
        const QString s = v.toString().trimmed();
        // ISO forms are tried before the number, which would take just the leading digits:
        // "2013-05-01" would become day 2013 after the epoch.
        const QDateTime dt = QDateTime::fromString(s, Qt::ISODate);
        if (dt.isValid())
            return OleDate::fromDateTime(dt);
        const QDate d = QDate::fromString(s, Qt::ISODate);
        if (d.isValid())
            return OleDate::fromDate(d);
        // A text that is no ISO date counts as days since the epoch: "41395.5" is noon on
        // 2013-05-01.
        return OleDate(textToNumber(s));
    }
    return OleDate(asNumber(v));
}

} // namespace

QString logicalText(bool value) {
    return value ? QStringLiteral("True") : QStringLiteral("False");
}

QVariant defaultFieldValue(FieldType type) {
    switch (type) {
    case FieldType::Integer:
        return QVariant(0);
    case FieldType::Double:
        return QVariant(0.0);
    case FieldType::Logical:
        return QVariant(false);
    case FieldType::DateTime:
        return QVariant::fromValue(OleDate());
    case FieldType::Text:
    case FieldType::Memo:
        return QVariant(QString());
    case FieldType::Bytes:
        return QVariant(QByteArray());
    }
    return QVariant();
}

QString fieldValueText(const QVariant& value) {
    if (!value.isValid() || value.isNull())
        return QString();
    if (value.typeId() == qMetaTypeId<OleDate>())
        return value.value<OleDate>().text();
    if (value.typeId() == QMetaType::QDate)
        return dateText(value.toDate());
    if (value.typeId() == QMetaType::QDateTime)
        return OleDate::fromDateTime(value.toDateTime()).text();
    if (value.typeId() == QMetaType::Bool)
        return logicalText(value.toBool());
    // Integers pass through a double and its 13 digits too, so 12345678901234 reads
    // "1.234567890123E+13".
    if (isNumeric(value))
        return numberToText(value.toDouble());
    if (value.typeId() == QMetaType::QByteArray)
        return QString::fromUtf8(value.toByteArray());
    return value.toString();
}

QVariant convertForField(const QVariant& value, FieldType type) {
    switch (type) {
    case FieldType::Integer:
        if (value.typeId() == QMetaType::Int)
            return value; // the common case, row after row in bulk assignments
        return QVariant(asInt32(value));
    case FieldType::Double:
        return QVariant(asNumber(value));
    case FieldType::Logical:
        return QVariant(asLogical(value));
    case FieldType::DateTime:
        return QVariant::fromValue(asDate(value));
    case FieldType::Text:
    case FieldType::Memo:
        return QVariant(fieldValueText(value));
    case FieldType::Bytes:
        if (value.typeId() == QMetaType::QByteArray)
            return value;
        // Anything but bytes is stored as its UTF-8 text: the number 12 becomes the two characters
        // "12", not a binary integer.
        return QVariant(fieldValueText(value).toUtf8());
    }
    return QVariant();
}
