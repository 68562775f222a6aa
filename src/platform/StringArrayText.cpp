// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/StringArrayText.h"

namespace stringarraytext {

namespace {

// The quoted string starting at `at` (its quote mark), with backslash escapes; `at` moves past
// the closing quote.
std::optional<QString> readQuoted(const QString& text, qsizetype& at) {
    // The kind of quote mark is remembered, so the other kind can stand unescaped inside: "it's"
    // reads as it's.
    const QChar quote = text[at++];
    QString value;
    while (at < text.size()) {
        const QChar c = text[at++];
        if (c == quote)
            return value;
        if (c == u'\\') {
            // A backslash as the last character has nothing to escape, so the string counts as
            // unclosed.
            if (at >= text.size())
                return std::nullopt;
            value += text[at++];
        } else {
            value += c;
        }
    }
    return std::nullopt; // no closing quote
}

} // namespace

std::optional<QStringList> parse(const QString& text) {
    QString rest = text.trimmed();
    // "@as" is the type mark that GVariant text puts before an empty list, which has no items to
    // show its type.
    if (rest.startsWith(QStringLiteral("@as")))
        rest = rest.mid(3).trimmed();
    if (!rest.startsWith(u'[') || !rest.endsWith(u']'))
        return std::nullopt;
    QStringList items;
    // The scan runs between the brackets; for "[]" both `at` and `end` are 1 and the loop is
    // skipped.
    qsizetype at = 1;
    const qsizetype end = rest.size() - 1;
    // Items and commas must alternate: this flag refuses both 'a' 'b' without a comma and two
    // commas in a row.
    bool expectItem = true;
    while (at < end) {
        const QChar c = rest[at];
        if (c.isSpace()) {
            ++at;
        } else if (expectItem && (c == u'\'' || c == u'"')) {
            const std::optional<QString> item = readQuoted(rest, at);
            if (!item || at > end)
                return std::nullopt;
            items << *item;
            expectItem = false;
        } else if (!expectItem && c == u',') {
            ++at;
            expectItem = true;
        } else {
            return std::nullopt;
        }
    }
    // "['a',]" leaves the flag set with one item read and is refused; "[]" leaves it set with none
    // and is a valid empty list.
    if (expectItem && !items.isEmpty())
        return std::nullopt; // a trailing comma
    return items;
}

QString format(const QStringList& items) {
    if (items.isEmpty())
        return QStringLiteral("@as []");
    QStringList quoted;
    for (const QString& item : items) {
        QString escaped = item;
        // Backslashes are doubled first; the other way round, the ones added before quote marks
        // would be doubled too. it's becomes it\'s, which readQuoted turns back.
        escaped.replace(u'\\', QStringLiteral("\\\\")).replace(u'\'', QStringLiteral("\\'"));
        quoted << u'\'' + escaped + u'\'';
    }
    return u'[' + quoted.join(QStringLiteral(", ")) + u']';
}

} // namespace stringarraytext
