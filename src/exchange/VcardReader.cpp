// SPDX-License-Identifier: GPL-3.0-or-later
#include "exchange/VcardReader.h"

#include <QStringDecoder>

namespace vcard {

namespace {

// Turns the bytes of a vCard file into cards of decoded properties, or into an error text. read()
// goes through readAll(), which converts UTF-16 to UTF-8 and starts a Parser; its run() joins
// physical lines into logical ones and gives those inside a card to property(), which splits and
// decodes them. Sizes are checked for the file, the joined line and the value, and exceeding a
// limit refuses the whole file. A line without a name-ending colon only goes to the card's
// unreadable list. Escapes stay in Property::value until a caller uses components() or
// unescaped().
bool isSpace(char c) {
    return c == ' ' || c == '\t';
}

// Strips line-break characters only. Trailing spaces stay, because in a folded value they can be
// part of the text.
QByteArray trimmedRight(QByteArrayView line) {
    qsizetype end = line.size();
    while (end > 0 && (line[end - 1] == '\r' || line[end - 1] == '\n'))
        --end;
    return line.first(end).toByteArray();
}

// The colon that ends the name and parameters, outside double quotes; -1 when none.
qsizetype nameEnd(const QByteArray& line) {
    bool quoted = false;
    for (qsizetype i = 0; i < line.size(); ++i) {
        if (line[i] == '"')
            quoted = !quoted;
        else if (line[i] == ':' && !quoted)
            return i;
    }
    return -1;
}

// The quotes stay in the parts, and property() removes them from parameter values later. There is
// always at least one part, even for empty text, so the caller may use first() without a check.
QList<QByteArray> splitOutsideQuotes(const QByteArray& text, char separator) {
    QList<QByteArray> parts;
    QByteArray part;
    bool quoted = false;
    for (char c : text) {
        if (c == '"')
            quoted = !quoted;
        if (c == separator && !quoted) {
            parts << part;
            part.clear();
        } else {
            part += c;
        }
    }
    parts << part;
    return parts;
}

// Searches the whole head, so a bare QUOTED-PRINTABLE and ENCODING=QUOTED-PRINTABLE both match.
// run() needs this answer before the parameters have been split.
bool isQuotedPrintable(const QByteArray& head) {
    return head.toUpper().contains("QUOTED-PRINTABLE");
}

int hexValue(char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    return -1;
}

// Works on bytes and leaves the character set to decodeText(), since one character may span
// several groups: "=E5=BC=A0" becomes three bytes that form a single UTF-8 character.
QByteArray fromQuotedPrintable(const QByteArray& text) {
    QByteArray out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] != '=') {
            out += text[i];
            continue;
        }
        // "=" and two hex digits is a byte; a lone "=" at the end is a soft break left over.
        const int high = i + 1 < text.size() ? hexValue(text[i + 1]) : -1;
        const int low = i + 2 < text.size() ? hexValue(text[i + 2]) : -1;
        if (high >= 0 && low >= 0) {
            out += static_cast<char>(high * 16 + low);
            i += 2;
            continue;
        }
        if (i + 1 == text.size())
            continue;
        // An "=" without two hex digits after it is kept as written, so "a=zb" comes out
        // unchanged.
        out += '=';
    }
    return out;
}

// Text in the encoding its CHARSET names, else UTF-8, else (bytes that are no UTF-8, as older
// Chinese phones write without saying so) GB18030.
QString decodeText(const QByteArray& bytes, const QString& charset) {
    const QString name = charset.trimmed().toUpper();
    if (!name.isEmpty() && name != u"UTF-8" && name != u"UTF8") {
        const bool chinese = name == u"GBK" || name == u"GB2312" || name == u"GB18030" ||
                             name == u"CP936" || name == u"X-GBK";
        // GB18030 extends GBK and GB2312, so one decoder serves all these names.
        const QByteArray codec = chinese ? QByteArray("GB18030") : name.toLatin1();
        QStringDecoder decoder(codec.constData());
        // An unknown charset name gives an invalid decoder; the text then falls through to the
        // detection below instead of being lost.
        if (decoder.isValid()) {
            QString text = decoder.decode(bytes);
            return text;
        }
    }
    // Stateless makes a sequence cut off at the end count as an error, rather than being held back
    // for a next call that never comes.
    QStringDecoder utf8(QStringConverter::Utf8, QStringConverter::Flag::Stateless);
    // The decoding happens during this conversion to QString, so hasError() tells nothing before
    // it.
    QString text = utf8.decode(bytes);
    if (!utf8.hasError())
        return text;
    QStringDecoder gb("GB18030");
    if (gb.isValid()) {
        QString chinese = gb.decode(bytes);
        return chinese;
    }
    // Reached only when no GB18030 decoder is available; the text then carries replacement
    // characters for the bad bytes.
    return text;
}

// Base64 folded the 2.1 way still has the leading spaces of its continuation lines. They must go
// before the decoded size is worked out from the length.
QByteArray withoutWhitespace(QByteArrayView text) {
    QByteArray out;
    out.reserve(text.size());
    for (char c : text)
        if (!isSpace(c) && c != '\r' && c != '\n')
            out += c;
    return out;
}

QString tooLarge(int line, qint64 limit) {
    return QStringLiteral("第%1行的值过大（超过 %2 MB），文件未导入。").arg(line).arg(limit >> 20);
}

// Keeps a view of the bytes and a reference to the limits, so both must outlive it. The position
// and line counter are never reset, so one object serves one run().
class Parser {
public:
    Parser(QByteArrayView bytes, const Limits& limits) : bytes_(bytes), limits_(limits) {}

    ReadResult run();

private:
    // The next physical line without its line break; false at the end.
    bool physical(QByteArray& line, int& number);
    // Returns false only when the whole file must be refused, with the reason in error_. A line
    // that cannot be understood still returns true.
    bool property(const QByteArray& line, int number, Card& card);

    QByteArrayView bytes_;
    const Limits& limits_;
    // Offset of the next unread byte; it may end up one past the size after a last line without a
    // line break.
    qsizetype pos_ = 0;
    int line_ = 0;
    QString error_;
};

// Blank lines are returned and counted too, which keeps the numbers in messages true to the file.
// For "A\r\nB" the first call gives "A" and moves to offset 3, the second gives "B" and moves to
// 5, and the third returns false.
bool Parser::physical(QByteArray& line, int& number) {
    if (pos_ >= bytes_.size())
        return false;
    qsizetype end = bytes_.indexOf('\n', pos_);
    if (end < 0)
        end = bytes_.size();
    line = trimmedRight(bytes_.sliced(pos_, end - pos_));
    pos_ = end + 1;
    number = ++line_;
    return true;
}

// Works with one line of lookahead: pending holds the logical line so far and line the next
// physical one, because only the next line shows whether pending is complete.
ReadResult Parser::run() {
    ReadResult result;
    if (bytes_.size() > limits_.fileBytes) {
        result.error =
            QStringLiteral("文件过大（超过 %1 MB），未导入。").arg(limits_.fileBytes >> 20);
        return result;
    }
    // UTF-16 with a byte-order mark has already been converted by readAll(). Without the mark its
    // ASCII characters bring zero bytes and the file is refused here.
    if (bytes_.contains('\0')) {
        result.error = QStringLiteral("文件含有二进制数据，不是vCard名片。");
        return result;
    }
    // Left in place, the mark would become part of the first name and BEGIN would not be
    // recognised.
    if (bytes_.startsWith("\xEF\xBB\xBF"))
        pos_ = 3;
    // A value may grow to the decoded limit as base64 (4/3) with folding (a few per cent).
    const qint64 lineLimit = limits_.valueBytes / 3 * 4 + limits_.valueBytes / 8 + 4096;
    bool inCard = false;
    Card card;
    QByteArray pending; // the logical line being assembled
    int pendingLine = 0;
    QByteArray line;
    int number = 0;
    bool more = physical(line, number);
    // The second condition lets the last logical line be handled after the physical lines have run
    // out.
    while (more || !pending.isEmpty()) {
        // Folding: a line starting with a space or tab continues the previous one; so does
        // every line after a quoted-printable soft break ("=" at the end).
        if (!pending.isEmpty() && more) {
            const bool folded = !line.isEmpty() && isSpace(line[0]);
            const qsizetype colon = nameEnd(pending);
            const bool softBreak =
                colon >= 0 && pending.endsWith('=') && isQuotedPrintable(pending.first(colon));
            if (folded || softBreak) {
                // The "=" is only the break mark. The next line is then appended whole, since its
                // leading spaces belong to the quoted-printable text.
                if (softBreak)
                    pending.chop(1);
                // 2.1 folds at a space and keeps it; 3.0 and 4.0 drop the one space added.
                pending += folded && !softBreak && card.version != u"2.1" ? line.mid(1) : line;
                // The error names the line where the value begins, not the one that crossed the
                // limit.
                if (pending.size() > lineLimit) {
                    result.error = tooLarge(pendingLine, limits_.valueBytes);
                    return result;
                }
                more = physical(line, number);
                continue;
            }
        }
        if (!pending.isEmpty()) {
            // Empties pending in the same step, so that the lookahead line can start the next
            // logical line further down.
            const QByteArray logical = std::exchange(pending, {});
            const qsizetype colon = nameEnd(logical);
            const QByteArray head = colon >= 0 ? logical.first(colon).trimmed().toUpper() : "";
            const QByteArray value = colon >= 0 ? logical.mid(colon + 1).trimmed().toUpper() : "";
            if (head == "BEGIN" && value == "VCARD") {
                // Nested cards are not supported: a BEGIN inside an open card is taken as a
                // missing END.
                if (inCard) {
                    result.error = QStringLiteral("文件不完整：第%1行开始的名片没有 END:VCARD。")
                                       .arg(card.line);
                    return result;
                }
                inCard = true;
                // A fresh card also clears the version, so the folding rule of a 2.1 card does not
                // carry over to the next one before its own VERSION is read.
                card = Card();
                card.line = pendingLine;
            } else if (head == "END" && value == "VCARD") {
                if (inCard)
                    result.cards.push_back(std::move(card));
                // An END without an open card has no effect, and other lines outside a card are
                // skipped.
                inCard = false;
            } else if (inCard && !property(logical, pendingLine, card)) {
                result.error = error_;
                return result;
            }
        }
        if (!more)
            break;
        // A blank line ends the logical line before it but never starts one, so an empty pending
        // reliably means that nothing is waiting.
        if (!line.trimmed().isEmpty()) {
            pending = line;
            pendingLine = number;
        }
        more = physical(line, number);
    }
    // The input ended inside a card, so it was probably cut short; the complete cards before it
    // are dropped as well.
    if (inCard) {
        result.error =
            QStringLiteral("文件不完整：第%1行开始的名片没有 END:VCARD。").arg(card.line);
        result.cards.clear();
        return result;
    }
    if (result.cards.empty())
        result.error = QStringLiteral("文件中没有vCard名片（找不到 BEGIN:VCARD 与 END:VCARD）。");
    return result;
}

// Order matters here: the parameters come first, because ENCODING decides how the bytes are undone
// and CHARSET how they become text.
bool Parser::property(const QByteArray& line, int number, Card& card) {
    const qsizetype colon = nameEnd(line);
    if (colon < 0) {
        card.unreadable << decodeText(line, QString()).left(200);
        return true;
    }
    Property p;
    p.line = number;
    const QList<QByteArray> head = splitOutsideQuotes(line.first(colon), ';');
    const QByteArray& fullName = head.first();
    const qsizetype dot = fullName.indexOf('.');
    p.group = QString::fromLatin1(dot >= 0 ? fullName.first(dot) : QByteArray()).trimmed();
    p.name = QString::fromLatin1(dot >= 0 ? fullName.mid(dot + 1) : fullName).trimmed().toUpper();
    for (qsizetype i = 1; i < head.size(); ++i) {
        const QByteArray& param = head[i];
        const qsizetype eq = param.indexOf('=');
        QString key, value;
        if (eq >= 0) {
            key = QString::fromLatin1(param.first(eq)).trimmed().toUpper();
            value = decodeText(param.mid(eq + 1), QString()).trimmed();
            // Outer quotes are dropped, so TYPE="home,voice" is stored as home,voice and types()
            // can split it at the comma.
            if (value.size() >= 2 && value.startsWith(u'"') && value.endsWith(u'"'))
                value = value.mid(1, value.size() - 2);
        } else {
            value = QString::fromLatin1(param).trimmed();
            const QString upper = value.toUpper();
            key = upper == u"QUOTED-PRINTABLE" || upper == u"BASE64" || upper == u"B" ||
                          upper == u"8BIT" || upper == u"7BIT"
                      ? QStringLiteral("ENCODING")
                      : QStringLiteral("TYPE");
        }
        if (!key.isEmpty())
            p.params.append({key, value});
    }
    QByteArray raw = line.mid(colon + 1);
    // param() returns the first match, so a second ENCODING on the same line has no influence.
    const QString encoding = p.param(QStringLiteral("ENCODING")).toUpper();
    if (encoding == u"B" || encoding == u"BASE64") {
        const QByteArray compact = withoutWhitespace(raw);
        // Estimated from the encoded length, four characters for three bytes, so that an oversized
        // value is refused before memory is taken for its decoded form.
        if (compact.size() / 4 * 3 > limits_.valueBytes) {
            error_ = tooLarge(number, limits_.valueBytes);
            return false;
        }
        const auto decoded = QByteArray::fromBase64Encoding(compact);
        // For binary properties value stays empty and the content is in data.
        p.binary = true;
        p.data = decoded.decoded;
        if (!decoded)
            card.unreadable
                << QStringLiteral("%1（第%2行，base64 数据损坏）").arg(p.name).arg(number);
        else
            card.properties << p;
        return true;
    }
    if (encoding == u"QUOTED-PRINTABLE")
        raw = fromQuotedPrintable(raw);
    if (raw.size() > limits_.valueBytes + 4096) {
        error_ = tooLarge(number, limits_.valueBytes);
        return false;
    }
    // The first VERSION wins. It must be stored while the card is still being read, since run()
    // consults it to unfold the lines that follow.
    if (card.version.isEmpty() && p.name == u"VERSION")
        card.version = QString::fromLatin1(raw).trimmed();
    if (raw.startsWith("data:") || raw.startsWith("DATA:")) {
        // A URI holds no backslash: "\;" and "\," come from a server that escaped it as text.
        raw.replace("\\;", ";").replace("\\,", ",");
        // Searched after the unescaping above; with "\," left in, meta would end in a backslash
        // and ";base64" would not be found. In "data:image/jpeg;base64,AAAA" the comma is at 22,
        // so meta is the 17 characters "image/jpeg;base64".
        const qsizetype comma = raw.indexOf(',');
        if (comma > 0) {
            const QByteArray meta = raw.mid(5, comma - 5);
            const QByteArray payload = withoutWhitespace(QByteArrayView(raw).sliced(comma + 1));
            const bool base64 = meta.toLower().endsWith(";base64");
            if ((base64 ? payload.size() / 4 * 3 : payload.size()) > limits_.valueBytes) {
                error_ = tooLarge(number, limits_.valueBytes);
                return false;
            }
            p.mediaType = QString::fromLatin1(meta.split(';').first()).toLower();
            if (base64) {
                const auto decoded = QByteArray::fromBase64Encoding(payload);
                if (!decoded) {
                    card.unreadable
                        << QStringLiteral("%1（第%2行，base64 数据损坏）").arg(p.name).arg(number);
                    return true;
                }
                p.data = decoded.decoded;
            } else {
                p.data = QByteArray::fromPercentEncoding(payload);
            }
            p.binary = true;
            card.properties << p;
            return true;
        }
    }
    // Also reached by a data: value without a comma, which is kept as plain text. The escapes must
    // survive here, or components() could not tell "\;" from a real separator.
    p.value = decodeText(raw, p.param(QStringLiteral("CHARSET")));
    card.properties << p;
    return true;
}

} // namespace

namespace {
ReadResult readAll(QByteArrayView bytes, const Limits& limits);
}

// The comparison is exact, so key has to be given in upper case, as property() stores the names.
QString Property::param(const QString& key) const {
    for (const auto& [name, value] : params)
        if (name == key)
            return value;
    return {};
}

// Covers both spellings: TYPE=home,voice and TYPE=home;TYPE=voice give the same list.
QStringList Property::types() const {
    QStringList out;
    for (const auto& [name, value] : params)
        if (name == u"TYPE")
            for (const QString& type : value.split(u',', Qt::SkipEmptyParts))
                out << type.trimmed().toLower();
    return out;
}

ReadResult read(QByteArrayView bytes, const Limits& limits) {
    ReadResult result = readAll(bytes, limits);
    // A refused file gives no cards at all, not the ones before the fault.
    if (!result.error.isEmpty())
        result.cards.clear();
    return result;
}

namespace {

ReadResult readAll(QByteArrayView bytes, const Limits& limits) {
    // UTF-16 files (with their byte-order mark) are read as the same text in UTF-8.
    if (bytes.startsWith("\xFF\xFE") || bytes.startsWith("\xFE\xFF")) {
        // Tested before the conversion so that an oversized file is not copied twice; the parser
        // is called just for its error text.
        if (bytes.size() > limits.fileBytes)
            return Parser(bytes, limits).run();
        QStringDecoder utf16(bytes.startsWith("\xFF\xFE") ? QStringConverter::Utf16LE
                                                          : QStringConverter::Utf16BE);
        const QString text = utf16.decode(bytes.sliced(2));
        const QByteArray utf8 = text.toUtf8();
        // The parser measures the converted text again, which can be longer: a common Chinese
        // character takes two bytes in UTF-16 and three in UTF-8. Here utf8 must live until run()
        // returns.
        return Parser(utf8, limits).run();
    }
    return Parser(bytes, limits).run();
}

} // namespace

// Escape pairs are copied untouched while splitting and resolved per part afterwards, so "a\;b;c"
// gives "a;b" and "c". An empty value gives one empty part, and empty parts between separators
// keep their places.
QStringList components(const QString& value, QChar separator) {
    QStringList parts;
    QString part;
    for (qsizetype i = 0; i < value.size(); ++i) {
        const QChar c = value[i];
        if (c == u'\\' && i + 1 < value.size()) {
            part += c;
            part += value[++i];
        } else if (c == separator) {
            parts << unescaped(part);
            part.clear();
        } else {
            part += c;
        }
    }
    parts << unescaped(part);
    return parts;
}

QString unescaped(QStringView value) {
    QString out;
    out.reserve(value.size());
    for (qsizetype i = 0; i < value.size(); ++i) {
        // A lone backslash at the very end has nothing to escape and is kept.
        if (value[i] == u'\\' && i + 1 < value.size()) {
            const QChar next = value[++i];
            out += next == u'n' || next == u'N' ? QChar(u'\n') : next;
        } else {
            out += value[i];
        }
    }
    return out;
}

} // namespace vcard
