#include "platform/TextCodec.h"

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

// The share of the non-ASCII characters that are Chinese: ideographs, CJK punctuation and
// full-width forms.
double chineseShare(const QString& text) {
    qsizetype other = 0, chinese = 0;
    for (QChar c : text) {
        const char16_t u = c.unicode();
        if (u < 0x80)
            continue;
        const bool isChinese = (u >= 0x4E00 && u <= 0x9FFF) || (u >= 0x3400 && u <= 0x4DBF) ||
                               (u >= 0x3000 && u <= 0x303F) || (u >= 0xFF00 && u <= 0xFFEF) ||
                               c.isSurrogate();
        ++(isChinese ? chinese : other);
    }
    return chinese + other == 0 ? 0.0 : double(chinese) / double(chinese + other);
}

} // namespace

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
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString asUtf8 = utf8.decode(bytes);
    QStringDecoder gb("GB18030");
    if (utf8.hasError())
        return {gb.decode(bytes), Encoding::Gb18030};
    QString asGb = gb.decode(bytes);
    if (chineseShare(asGb) > chineseShare(asUtf8))
        return {asGb, Encoding::Gb18030};
    return {asUtf8, Encoding::Utf8};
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
