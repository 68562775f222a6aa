// SPDX-License-Identifier: GPL-3.0-or-later
#include "mail/AddressCheck.h"

#include <QStringList>

namespace mail {

namespace {

// Sorts characters by Unicode category to decide what may stand in an address or a header name.
// The address check refuses the whole text at the first forbidden character, while the name filter
// drops control characters and keeps the rest.
bool isControl(QChar c) {
    switch (c.category()) {
    case QChar::Other_Control:
    case QChar::Other_Format:
    case QChar::Separator_Line:
    case QChar::Separator_Paragraph:
        return true;
    default:
        return false;
    }
}

bool isForbiddenInAddress(QChar c) {
    static const QString specials = QStringLiteral("<>()[]\\,;:\"");
    return isControl(c) || c.isSpace() || specials.contains(c);
}

} // namespace

bool isPlainAddress(const QString& address) {
    if (address.size() > 254)
        return false;
    for (const QChar c : address)
        if (isForbiddenInAddress(c))
            return false;
    const qsizetype at = address.indexOf(u'@');
    // The index is -1 without an "@" and 0 with nothing before it; "a@b@c" fails because its first
    // and last positions, 1 and 3, differ.
    if (at < 1 || at != address.lastIndexOf(u'@'))
        return false;
    const QString domain = address.mid(at + 1);
    if (domain.isEmpty())
        return false;
    for (const QString& label : domain.split(u'.'))
        if (label.isEmpty() || label.startsWith(u'-') || label.endsWith(u'-'))
            return false;
    return true;
}

QString withoutControls(const QString& text) {
    QString clean;
    clean.reserve(text.size());
    for (const QChar c : text)
        if (!isControl(c))
            clean.append(c);
    return clean;
}

} // namespace mail
