// SPDX-License-Identifier: GPL-3.0-or-later
// File bytes in GBK, GB18030 or UTF-8: decoded without undefined behaviour, and the GBK length
// of a text is the length of its encoding.
#include "FuzzInput.h"
#include "platform/TextCodec.h"

#include <QByteArray>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    const QString decoded = textcodec::decodeGbkOrUtf8(bytes);
    require(textcodec::gbkLength(decoded) == textcodec::encodeGbk(decoded).size());
    FuzzInput input(data, size);
    const QString text = input.rest();
    require(textcodec::gbkLength(text) == textcodec::encodeGbk(text).size());
    return 0;
}
