// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/ContentLines.h"

namespace contentlines {

// A CR is dropped and an LF becomes the two characters "\n", so a CRLF yields one escaped break,
// not two.
QString escapedText(const QString& text) {
    QString out;
    out.reserve(text.size());
    for (QChar c : text) {
        if (c == u'\\' || c == u',' || c == u';')
            out += u'\\';
        if (c == u'\r')
            continue;
        if (c == u'\n')
            out += QStringLiteral("\\n");
        else
            out += c;
    }
    return out;
}

void appendLine(QByteArray& out, const QString& line) {
    const QByteArray bytes = line.toUtf8();
    qsizetype start = 0, width = 75;
    // A line of exactly 75 bytes stays whole; 160 ASCII bytes become pieces of 75, 74 and 11.
    while (bytes.size() - start > width) {
        qsizetype cut = start + width;
        // Bytes of the form 10xxxxxx continue a character, so the cut moves back to that
        // character's first byte.
        while (cut > start && (static_cast<unsigned char>(bytes[cut]) & 0xC0) == 0x80)
            --cut;
        out += bytes.mid(start, cut - start);
        out += "\r\n ";
        start = cut;
        width = 74; // the leading space counts
    }
    out += bytes.mid(start);
    out += "\r\n";
}

} // namespace contentlines
