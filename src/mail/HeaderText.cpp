// SPDX-License-Identifier: GPL-3.0-or-later
#include "mail/HeaderText.h"

#include <QList>
#include <QStringList>
#include <algorithm>

namespace mail::header {

namespace {

// Puts whole tokens on lines of at most maxLine characters, each token after one space; a
// token that does not fit starts a folded line.
class Folder {
public:
    explicit Folder(const QByteArray& name) : column_(static_cast<int>(name.size()) + 1) {}

    int roomAfterSpace() const { return maxLine - column_ - 1; }
    bool lineHasToken() const { return tokens_ > 0; }
    void add(const QByteArray& token) {
        if (lineHasToken() && column_ + 1 + token.size() > maxLine)
            fold();
        out_ += ' ' + token;
        column_ += 1 + static_cast<int>(token.size());
        ++tokens_;
    }
    void fold() {
        out_ += '\n';
        column_ = 0;
        tokens_ = 0;
    }
    QByteArray value() const { return out_ + '\n'; }

private:
    QByteArray out_;
    int column_;
    int tokens_ = 0;
};

// The text's characters as UTF-8, one entry per character (a surrogate pair is one).
QList<QByteArray> characters(const QString& text) {
    QList<QByteArray> found;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const qsizetype length =
            text[i].isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate() ? 2
                                                                                             : 1;
        found << text.mid(i, length).toUtf8();
        i += length - 1;
    }
    return found;
}

// The most UTF-8 bytes one encoded word may carry in `room` characters.
qsizetype bytesFor(int room) {
    const int words = qMin(room, maxEncodedWord) - 12; // "=?UTF-8?B?" and "?="
    return words < 4 ? 0 : words / 4 * 3;
}

QByteArray encodedWord(const QByteArray& utf8) {
    return "=?UTF-8?B?" + utf8.toBase64() + "?=";
}

// The text as encoded words, each as long as the line's room allows.
void addEncoded(Folder& folder, const QString& text) {
    QByteArray word;
    auto limit = [&folder] {
        return bytesFor(folder.roomAfterSpace());
    };
    for (const QByteArray& c : characters(text)) {
        if (word.size() + c.size() > limit()) {
            if (!word.isEmpty()) {
                folder.add(encodedWord(word));
                word.clear();
            }
            if (c.size() > limit())
                folder.fold();
        }
        word += c;
    }
    if (!word.isEmpty())
        folder.add(encodedWord(word));
}

bool isPlainWord(const QString& word, bool phrase) {
    // Atoms of a display name; an unstructured value may hold any printable ASCII.
    static const QByteArray atomSpecials = "!#$%&'*+-/=?^_`{|}~";
    if (word.isEmpty() || word.size() > maxLine - 1 || word.contains(QStringLiteral("=?")))
        return false;
    for (const QChar c : word) {
        if (c.unicode() < 0x21 || c.unicode() > 0x7e)
            return false;
        if (phrase && !c.isLetterOrNumber() && !atomSpecials.contains(char(c.unicode())))
            return false;
    }
    return true;
}

// Plain ASCII words separated by single spaces stay as they are; anything else is encoded as a
// whole, its spaces inside the encoded words, so that it reads back exactly as written.
void addText(Folder& folder, const QString& value, bool phrase) {
    const QStringList words = value.split(u' ');
    if (std::all_of(words.begin(), words.end(),
                    [phrase](const QString& w) { return isPlainWord(w, phrase); })) {
        for (const QString& w : words)
            folder.add(w.toLatin1());
        return;
    }
    addEncoded(folder, value);
}

bool isAttributeChar(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
           c == '.' || c == '_';
}

} // namespace

QByteArray text(const QByteArray& name, const QString& value) {
    Folder folder(name);
    addText(folder, value, false);
    return folder.value();
}

QByteArray mailbox(const QByteArray& name, const QString& displayName, const QString& address) {
    Folder folder(name);
    addText(folder, displayName, true);
    folder.add('<' + address.toUtf8() + '>');
    return folder.value();
}

QByteArray withParameter(const QByteArray& value, const QByteArray& parameter,
                         const QString& parameterValue) {
    QByteArray out = ' ' + value + ';';
    // Each continuation on a line of its own, its %XX triplets cut only between characters.
    QList<QByteArray> pieces;
    for (const QByteArray& c : characters(parameterValue)) {
        QByteArray piece;
        for (const char b : c)
            piece +=
                isAttributeChar(b) ? QByteArray(1, b) : '%' + QByteArray(1, b).toHex().toUpper();
        pieces << piece;
    }
    int n = 0;
    qsizetype next = 0;
    do {
        const QByteArray head = '\t' + parameter + '*' + QByteArray::number(n) +
                                "*=" + (n == 0 ? QByteArray("UTF-8''") : QByteArray());
        QByteArray line = head;
        // Room for the closing ";" of a line that is not the last.
        while (next < pieces.size() && line.size() + pieces[next].size() + 1 <= maxLine)
            line += pieces[next++];
        out += '\n' + line + (next < pieces.size() ? ";" : "");
        ++n;
    } while (next < pieces.size());
    return out + '\n';
}

} // namespace mail::header
