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

// Reads a file's bytes that may be GBK/GB18030 or UTF-8 (with or without BOM).
QString decodeGbkOrUtf8(const QByteArray& bytes);

} // namespace textcodec
