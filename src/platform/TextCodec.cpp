// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/TextCodec.h"

#include <QList>
#include <QStringDecoder>
#include <QStringEncoder>

namespace textcodec {

qsizetype gbkLength(QStringView text) {
    bool ascii = true;
    for (QChar c : text) {
        if (c.unicode() >= 0x80) {
            ascii = false;
            break;
        }
    }
    if (ascii)
        return text.size();
    return encodeGbk(text).size();
}

QByteArray encodeGbk(QStringView text) {
    QStringEncoder encoder("GB18030");
    return encoder.encode(text);
}

namespace {

enum class Script { None, Latin, Greek, Cyrillic, Hebrew, Arabic, Han, Kana, Hangul, Other };

// The script of a letter as names and addresses use it; Other for what a name rarely holds
// (C1 controls, symbols of Latin-1, phonetic and combining marks, rare blocks).
Script scriptOf(char32_t u) {
    if ((u >= 'A' && u <= 'Z') || (u >= 'a' && u <= 'z'))
        return Script::Latin;
    if ((u >= 0xC0 && u <= 0x24F && u != 0xD7 && u != 0xF7) || (u >= 0x1E00 && u <= 0x1EFF))
        return Script::Latin;
    // ΐ and ΰ are rare in Greek but common in GBK misread.
    if (u >= 0x386 && u <= 0x3CE && u != 0x390 && u != 0x3B0)
        return Script::Greek;
    if (u >= 0x400 && u <= 0x45F)
        return Script::Cyrillic;
    if (u >= 0x5D0 && u <= 0x5EA)
        return Script::Hebrew;
    if (u >= 0x621 && u <= 0x64A)
        return Script::Arabic;
    if ((u >= 0x4E00 && u <= 0x9FFF) || (u >= 0x3400 && u <= 0x4DBF) || u >= 0x20000)
        return Script::Han;
    if (u >= 0x3040 && u <= 0x30FF)
        return Script::Kana;
    if (u >= 0xAC00 && u <= 0xD7A3)
        return Script::Hangul;
    return Script::Other;
}

bool isNeutral(char32_t u) {
    // Digits, punctuation and spaces of any width stand between words of any script.
    return u < 0x80 || (u >= 0x2000 && u <= 0x206F) || (u >= 0x3000 && u <= 0x303F) ||
           (u >= 0xFF00 && u <= 0xFFEF);
}

// How many non-ASCII letters of a reading are unlikely in an address book: rare blocks, or a
// word that mixes scripts (Jos茅 is "José" misread, СӰ is "小影" misread), or a Latin word made
// of accented letters only.
qsizetype oddLetters(const QString& text) {
    qsizetype odd = 0;
    Script word = Script::None;
    qsizetype wordLength = 0, wordAscii = 0, wordOdd = 0, wordNonAscii = 0;
    bool mixed = false;
    auto endWord = [&] {
        if (mixed)
            odd += wordNonAscii;
        else if (word == Script::Latin && wordAscii == 0 && wordLength >= 2)
            odd += wordNonAscii;
        else
            odd += wordOdd;
        word = Script::None;
        wordLength = wordAscii = wordOdd = wordNonAscii = 0;
        mixed = false;
    };
    for (char32_t u : QStringView(text).toUcs4()) {
        const bool letter = u >= 0x80 || QChar::isLetter(u);
        if (!letter || (u >= 0x80 && isNeutral(u))) {
            endWord();
            continue;
        }
        const Script s = scriptOf(u);
        if (u == 0xFFFD || s == Script::Other)
            ++wordOdd;
        // Japanese names mix kana and kanji.
        const bool together = s == word || (word == Script::Han && s == Script::Kana) ||
                              (word == Script::Kana && s == Script::Han);
        if (word != Script::None && !together && s != Script::Other)
            mixed = true;
        if (word == Script::None || (word == Script::Kana && s == Script::Han))
            word = s;
        ++wordLength;
        if (u < 0x80)
            ++wordAscii;
        else
            ++wordNonAscii;
    }
    endWord();
    return odd;
}

} // namespace

bool readsAsGbk(const QByteArray& bytes) {
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString asUtf8 = utf8.decode(bytes);
    if (utf8.hasError())
        return true;
    // Valid UTF-8 stays UTF-8 unless its reading is odd where the GBK reading is not.
    const qsizetype oddInUtf8 = oddLetters(asUtf8);
    if (oddInUtf8 == 0)
        return false;
    QStringDecoder gb("GB18030");
    const QString asGb = gb.decode(bytes);
    return !gb.hasError() && oddLetters(asGb) == 0;
}

DecodedText decodeText(const QByteArray& bytes) {
    struct Mark {
        QByteArray bytes;
        Encoding encoding;
        QStringConverter::Encoding converter;
    };
    const Mark marks[] = {
        {QByteArray("\xEF\xBB\xBF"), Encoding::Utf8WithBom, QStringConverter::Utf8},
        {QByteArray("\xFF\xFE"), Encoding::Utf16Le, QStringConverter::Utf16LE},
        {QByteArray("\xFE\xFF"), Encoding::Utf16Be, QStringConverter::Utf16BE},
    };
    for (const Mark& mark : marks) {
        if (bytes.startsWith(mark.bytes)) {
            QStringDecoder decoder(mark.converter, QStringDecoder::Flag::Stateless);
            return {decoder.decode(QByteArrayView(bytes).sliced(mark.bytes.size())), mark.encoding};
        }
    }
    if (readsAsGbk(bytes)) {
        QStringDecoder gb("GB18030");
        return {gb.decode(bytes), Encoding::Gb18030};
    }
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    return {utf8.decode(bytes), Encoding::Utf8};
}

QByteArray encodeText(const QString& text, Encoding encoding) {
    switch (encoding) {
    case Encoding::Utf8:
        return text.toUtf8();
    case Encoding::Utf8WithBom:
        return QByteArray("\xEF\xBB\xBF") + text.toUtf8();
    case Encoding::Utf16Le: {
        QStringEncoder encoder(QStringConverter::Utf16LE);
        return QByteArray("\xFF\xFE") + QByteArray(encoder.encode(text));
    }
    case Encoding::Utf16Be: {
        QStringEncoder encoder(QStringConverter::Utf16BE);
        return QByteArray("\xFE\xFF") + QByteArray(encoder.encode(text));
    }
    case Encoding::Gb18030:
        break;
    }
    return encodeGbk(text);
}

QString decodeGbkOrUtf8(const QByteArray& bytes) {
    return decodeText(bytes).text;
}

} // namespace textcodec
