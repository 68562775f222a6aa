// SPDX-License-Identifier: GPL-3.0-or-later
#include "store/ListText.h"

namespace listtext {

// Cuts the marked lists of a text field into parts and builds them again. Nested lists are handled
// in two passes: splitEntries cuts at the entry mark first and then cuts each entry at the field
// mark, and joinEntries builds them back through joinTerminated. The functions keep no state.
QStringList split(QStringView text, QChar mark, qsizetype limit) {
    QStringList parts;
    qsizetype start = 0;
    // The loop ends once the text is used up, so an empty text gives no parts and "a■" gives one.
    while (start < text.size() && (limit < 0 || parts.size() < limit)) {
        qsizetype end = text.indexOf(mark, start);
        if (end < 0) {
            parts.append(text.mid(start).toString());
            break;
        }
        parts.append(text.mid(start, end - start).toString());
        start = end + 1;
    }
    return parts;
}

QString joinTerminated(const QStringList& parts, QChar mark) {
    QString text;
    for (const QString& part : parts) {
        text += part;
        text += mark;
    }
    return text;
}

QList<QStringList> splitEntries(QStringView text, qsizetype fieldCount, QChar fieldSep,
                                QChar entrySep) {
    QList<QStringList> entries;
    for (const QString& entry : split(text, entrySep)) {
        // The limit drops surplus fields instead of leaving them in the last one: "a■b■c■" with
        // two fields gives "a" and "b".
        QStringList fields = split(entry, fieldSep, fieldCount);
        while (fields.size() < fieldCount)
            fields.append(QString());
        entries.append(fields);
    }
    return entries;
}

QString joinEntries(const QList<QStringList>& entries, QChar fieldSep, QChar entrySep) {
    QString text;
    for (const QStringList& entry : entries) {
        text += joinTerminated(entry, fieldSep);
        text += entrySep;
    }
    return text;
}

QString withoutTrailingSpaces(QString text) {
    qsizetype end = text.size();
    while (end > 0 && text.at(end - 1) == u' ')
        --end;
    text.truncate(end);
    return text;
}

} // namespace listtext
