#pragma once

#include <QByteArray>
#include <QString>
#include <QStringView>

// Texts leave and enter the program as GBK; we write GB18030, which is the same bytes for every
// GBK character and keeps the rest (rare names, emoji) instead of losing them.
namespace textcodec {

// Length in GBK/GB18030 bytes: what field widths and keyword lengths are measured in.
qsizetype gbkLength(QStringView text);

QByteArray encodeGbk(QStringView text);

enum class Encoding { Utf8, Utf8WithBom, Utf16Le, Utf16Be, Gb18030 };

struct DecodedText {
    QString text;
    Encoding encoding = Encoding::Utf8;
};

// Reads a text file's bytes in whichever of these encodings they are: a byte-order mark says
// UTF-8, UTF-16LE or UTF-16BE; without one, bytes that are valid UTF-8 are UTF-8 unless they
// read as Chinese only in GB18030 (GBK text whose bytes happen to form UTF-8 reads as Latin,
// Cyrillic or combining marks, not as Chinese); everything else is GB18030.
DecodedText decodeText(const QByteArray& bytes);
// The bytes of a text in an encoding decodeText found, byte-order mark included.
QByteArray encodeText(const QString& text, Encoding encoding);

// Reads a file's bytes that may be GBK/GB18030 or UTF-8 (with or without BOM), or UTF-16 with
// a BOM.
QString decodeGbkOrUtf8(const QByteArray& bytes);

} // namespace textcodec
