// SPDX-License-Identifier: GPL-3.0-or-later
#include "store/NumberText.h"

#include <cmath>

// Converts numbers to text and back, rounds them and narrows full-width characters, without shared
// state. Unreadable text gives 0 and is not reported, so a caller cannot tell it from a written
// zero.
QString numberToText(double value) {
    // Negative zero equals 0.0 as well, so it is written "0" without a sign.
    if (value == 0.0 || !std::isfinite(value))
        return value == 0.0 ? QStringLiteral("0") : QString::number(value);
    // %g with 13 digits switches to the exponent exactly below 1e-4 and from 1e13 up.
    QString text = QString::number(value, 'g', 13);
    const qsizetype e = text.indexOf(u'e');
    if (e >= 0)
        text[e] = u'E';
    return text;
}

double textToNumber(QStringView text) {
    qsizetype i = 0;
    const qsizetype n = text.size();
    auto isDigit = [&](qsizetype k) {
        return k < n && text[k] >= u'0' && text[k] <= u'9';
    };
    while (i < n && (text[i] == u' ' || text[i] == u'\t'))
        ++i;
    const qsizetype start = i;
    if (i < n && (text[i] == u'+' || text[i] == u'-'))
        ++i;
    bool digits = false;
    while (isDigit(i)) {
        ++i;
        digits = true;
    }
    if (i < n && text[i] == u'.') {
        ++i;
        while (isDigit(i)) {
            ++i;
            digits = true;
        }
    }
    if (!digits)
        return 0.0;
    qsizetype end = i;
    // An exponent counts only when a digit follows: "2e3" is 2000, while "2em" is read as 2.
    if (i < n && (text[i] == u'e' || text[i] == u'E')) {
        qsizetype k = i + 1;
        if (k < n && (text[k] == u'+' || text[k] == u'-'))
            ++k;
        if (isDigit(k)) {
            while (isDigit(k))
                ++k;
            end = k;
        }
    }
    QString number = text.mid(start, end - start).toString();
    // A bare point is completed or dropped before Qt parses the number: "-.5" becomes "-0.5" and
    // "5." becomes "5".
    if (number.startsWith(u'.') || number.startsWith(u"+.") || number.startsWith(u"-."))
        number.insert(number.indexOf(u'.'), u'0');
    if (number.endsWith(u'.'))
        number.chop(1);
    bool ok = false;
    const double value = number.toDouble(&ok);
    return ok ? value : 0.0;
}

double roundHalfAway(double value, int places) {
    const double scale = std::pow(10.0, places);
    // Rounding works on the magnitude, so -2.5 gives -3. With two places 1.005 scales to
    // 100.49999999999999, and the small addition lifts it to 1.01.
    const double magnitude = std::floor(std::fabs(value) * scale + 1e-12 + 0.5) / scale;
    return value < 0 ? -magnitude : magnitude;
}

QString toHalfWidth(QString text) {
    for (QChar& c : text) {
        const char16_t u = c.unicode();
        // The two ranges lie a fixed 0xFEE0 apart: U+FF21 becomes U+0041, "A".
        if (u >= 0xFF01 && u <= 0xFF5E)
            c = QChar(static_cast<char16_t>(u - 0xFEE0));
        else if (u == 0x3000)
            c = QChar(u' ');
    }
    return text;
}
