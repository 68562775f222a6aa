// SPDX-License-Identifier: GPL-3.0-or-later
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

// Whether bytes without a byte-order mark are GBK/GB18030 rather than UTF-8: bytes that are not
// valid UTF-8 are; valid UTF-8 is UTF-8 unless its reading holds letters an address book would
// not (rare blocks, words mixing scripts) while the GBK reading holds none.
bool readsAsGbk(const QByteArray& bytes);

// Reads a text file's bytes in whichever of these encodings they are: a byte-order mark says
// UTF-8, UTF-16LE or UTF-16BE; without one, readsAsGbk() decides between GB18030 and UTF-8.
DecodedText decodeText(const QByteArray& bytes);
// The bytes of a text in an encoding decodeText found, byte-order mark included.
QByteArray encodeText(const QString& text, Encoding encoding);

// Reads a file's bytes that may be GBK/GB18030 or UTF-8 (with or without BOM), or UTF-16 with
// a BOM.
QString decodeGbkOrUtf8(const QByteArray& bytes);

} // namespace textcodec
