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

QString decodeGbkOrUtf8(const QByteArray& bytes) {
    static const QByteArray bom("\xEF\xBB\xBF");
    if (bytes.startsWith(bom))
        return QString::fromUtf8(bytes.constData() + bom.size(), bytes.size() - bom.size());
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = utf8.decode(bytes);
    if (!utf8.hasError())
        return text;
    QStringDecoder gb("GB18030");
    return gb.decode(bytes);
}

} // namespace textcodec
