// SPDX-License-Identifier: GPL-3.0-or-later
#include "exchange/NumberFormat.h"

#include "store/OleDate.h"

#include <QRegularExpression>
#include <cmath>
#include <vector>

namespace numberformat {

namespace {

// The parts of one section of a format code.
struct Token {
    // General stands for a whole number written as in a General cell, for "General" or "@". Comma
    // is kept apart from Literal because its meaning (separator, thousands grouping or division)
    // depends on digits that may follow it, so render() settles it.
    enum Kind { Literal, Digit, Point, Comma, Percent, Exponent, General };
    Kind kind;
    QString text; // the literal; the placeholder ('0', '#', '?'); the exponent's sign
};

} // namespace

// A nested type of Format has to be defined in a namespace that encloses Format, so this sits
// between the two unnamed namespaces. It still holds Token, which is visible in this file alone.
struct Format::Section {
    std::vector<Token> tokens;
    bool unsupported = false; // fractions and conditions: shown as in a General cell
};

namespace {

using Section = Format::Section;

// Splits at ';' outside quotes, brackets and escapes.
QStringList splitSections(const QString& code) {
    // The result has at least one entry, even for an empty code, because the last piece is
    // appended after the loop. Format::numberText() relies on this when it takes the first
    // section.
    QStringList sections;
    QString current;
    bool quoted = false, bracket = false;
    for (qsizetype i = 0; i < code.size(); ++i) {
        const QChar c = code[i];
        // An escaped character is copied along with its backslash, so "\;" does not split and "\""
        // does not open a quote. Quotes, brackets and backslashes stay in the pieces because
        // parseSection() has to read them again.
        if (!quoted && !bracket && c == u'\\' && i + 1 < code.size()) {
            current += c;
            current += code[++i];
            continue;
        }
        if (c == u'"' && !bracket)
            quoted = !quoted;
        else if (!quoted && c == u'[')
            bracket = true;
        else if (!quoted && c == u']')
            bracket = false;
        if (c == u';' && !quoted && !bracket) {
            sections << current;
            current.clear();
        } else {
            current += c;
        }
    }
    sections << current;
    return sections;
}

// One pass over the section, in which a branch moves i past whatever it consumes. Quotes, escapes
// and brackets are tested before the placeholders, so a "0" inside them is not taken for a digit.
// "¥" in quotes followed by #,##0 gives a Literal, a Digit, a Comma and three Digits.
Section parseSection(const QString& code) {
    Section section;
    std::vector<Token>& tokens = section.tokens;
    // Neighbouring literal text is merged into one token, so a run of plain characters does not
    // become a token per character.
    auto literal = [&](const QString& text) {
        if (!tokens.empty() && tokens.back().kind == Token::Literal)
            tokens.back().text += text;
        else
            tokens.push_back({Token::Literal, text});
    };
    // The first "." before an exponent is the decimal point; a later one falls through to the
    // literal branch, as does a second "E+". This keeps render() moving once from integer to
    // fraction to exponent.
    bool point = false, exponent = false;
    for (qsizetype i = 0; i < code.size(); ++i) {
        const QChar c = code[i];
        if (c == u'"') {
            const qsizetype end = code.indexOf(u'"', i + 1);
            literal(code.mid(i + 1, end < 0 ? -1 : end - i - 1));
            // An unclosed quote takes the rest of the section as its text. Setting i to the size
            // then ends the loop, where the -1 from indexOf would start it over.
            i = end < 0 ? code.size() : end;
        } else if (c == u'\\') {
            if (i + 1 < code.size())
                literal(code.mid(++i, 1));
        } else if (c == u'_') {
            ++i; // room the width of the next character: a space
            literal(QStringLiteral(" "));
        } else if (c == u'*') {
            ++i; // filling the cell with the next character: nothing to show
        } else if (c == u'[') {
            const qsizetype end = code.indexOf(u']', i + 1);
            const QString inside = code.mid(i + 1, end < 0 ? -1 : end - i - 1);
            i = end < 0 ? code.size() : end;
            if (inside.startsWith(u'$')) // [$¥-804]: a currency sign and a locale
                literal(inside.mid(1).section(u'-', 0, 0));
            else if (!inside.isEmpty() && QStringLiteral("<>=").contains(inside[0]))
                section.unsupported = true;
            // colours, locales and numeral systems change no digit
        } else if (c == u'0' || c == u'#' || c == u'?') {
            tokens.push_back({Token::Digit, QString(c)});
        } else if (c == u'.' && !point && !exponent) {
            point = true;
            tokens.push_back({Token::Point, {}});
        } else if (c == u',') {
            tokens.push_back({Token::Comma, {}});
        } else if (c == u'%') {
            tokens.push_back({Token::Percent, QStringLiteral("%")});
        } else if ((c == u'E' || c == u'e') && i + 1 < code.size() &&
                   (code[i + 1] == u'+' || code[i + 1] == u'-') && !exponent) {
            exponent = true;
            // The sign character is consumed here and kept as the token's text, so it is not also
            // added as a literal.
            tokens.push_back({Token::Exponent, code.mid(++i, 1)});
        } else if (c == u'/') {
            section.unsupported = true;
        } else if (c == u'@' || code.mid(i, 7).compare(u"General", Qt::CaseInsensitive) == 0) {
            tokens.push_back({Token::General, {}});
            // "General" has seven letters: six are skipped here and the loop's own increment takes
            // the seventh. "@" is a single character and needs no skip.
            if (c != u'@')
                i += 6;
        } else {
            literal(QString(c));
        }
    }
    return section;
}

// Integer digits into their placeholders from the right; the leftmost takes any digits left.
QStringList placeIntegerDigits(const QString& digits, const std::vector<QString>& placeholders) {
    // One string per placeholder, so that literals between placeholders keep their place: 5551234
    // in 000-0000 gives 555-1234. With two placeholders, 1234 becomes "123" and "4"; with 000, 5
    // becomes "0", "0" and "5". An unfilled "#" stays empty.
    QStringList shown(static_cast<qsizetype>(placeholders.size()));
    qsizetype next = digits.size();
    for (auto p = static_cast<qsizetype>(placeholders.size()) - 1; p >= 0; --p) {
        if (next > 0) {
            const qsizetype take = p == 0 ? next : 1;
            shown[p] = digits.mid(next - take, take);
            next -= take;
        } else if (placeholders[static_cast<std::size_t>(p)] == u"0") {
            shown[p] = QStringLiteral("0");
        } else if (placeholders[static_cast<std::size_t>(p)] == u"?") {
            shown[p] = QStringLiteral(" ");
        }
    }
    return shown;
}

// A non-negative number with `decimals` digits after the point; like a spreadsheet, digits past
// the 15th significant one are zeros rather than the binary value's expansion.
QString fixedText(double value, int decimals) {
    if (value < 1e15)
        return QString::number(value, 'f', decimals);
    // 14 decimals in scientific form make 15 significant digits, which are then padded with zeros
    // to exponent + 1 places: 1234567890123456789 becomes 1.23456789012346e+18 and then
    // 1234567890123460000.
    const QString scientific = QString::number(value, 'e', 14); // d.dddddddddddddde+XX
    const int exponent = scientific.section(u'e', 1).toInt();
    QString digits = scientific.left(1) + scientific.mid(2, 14);
    digits = digits.leftJustified(exponent + 1, u'0');
    return decimals > 0 ? digits + u'.' + QString(decimals, u'0') : digits;
}

QString grouped(QString digits) {
    // Working from the right keeps the positions still to be visited valid, as an insertion moves
    // only what follows it. Stopping at 0 avoids a leading comma: 123456 gives 123,456.
    for (qsizetype at = digits.size() - 3; at > 0; at -= 3)
        digits.insert(at, u',');
    return digits;
}

// A non-negative number through one section's placeholders.
QString render(const Section& section, double value) {
    // Works in passes: the first gives digits their roles and applies percent signs, the second
    // settles the commas, then the value is scaled and rounded to text, and the last pass writes
    // the tokens in order. The scaling must be finished before the rounding. The caller passes the
    // absolute value and adds the sign.
    const std::vector<Token>& tokens = section.tokens;
    std::vector<QString> integers, fractions, exponents;
    std::vector<int> role(tokens.size(), 0); // 1 integer digit, 2 fraction digit, 3 exponent
    int part = 1, lastDigit = -1;
    for (std::size_t i = 0; i < tokens.size(); ++i) {
        const Token& t = tokens[i];
        if (t.kind == Token::Point)
            part = 2;
        else if (t.kind == Token::Exponent)
            part = 3;
        else if (t.kind == Token::Percent)
            value *= 100.0;
        else if (t.kind == Token::Digit) {
            role[i] = part;
            (part == 1 ? integers : part == 2 ? fractions : exponents).push_back(t.text);
            // Exponent digits are left out, so lastDigit marks the end of the number proper, after
            // which a comma scales the value.
            if (part < 3)
                lastDigit = static_cast<int>(i);
        }
    }
    // A comma between integer digits groups thousands; one after the last digit divides by 1000.
    bool grouping = false;
    // Commas need a pass of their own because lastDigit is known only after the first. In #,##0.0,
    // the first comma groups and the last one divides, so 1234567 shows as 1,234.6. A comma ahead
    // of the first digit placeholder is shown as it stands.
    std::vector<bool> commaShown(tokens.size(), false);
    int firstDigit = -1;
    for (std::size_t i = 0; i < tokens.size(); ++i) {
        if (tokens[i].kind == Token::Digit && firstDigit < 0)
            firstDigit = static_cast<int>(i);
        if (tokens[i].kind != Token::Comma)
            continue;
        if (firstDigit < 0)
            commaShown[i] = true;
        else if (static_cast<int>(i) > lastDigit)
            value /= 1000.0;
        else if (role[static_cast<std::size_t>(lastDigit)] == 1 ||
                 std::any_of(tokens.begin() + static_cast<std::ptrdiff_t>(i), tokens.end(),
                             [](const Token& t) { return t.kind == Token::Point; }))
            grouping = true;
    }

    int exponent = 0;
    const bool scientific = std::any_of(tokens.begin(), tokens.end(),
                                        [](const Token& t) { return t.kind == Token::Exponent; });
    const int fractionCount = std::min<int>(static_cast<int>(fractions.size()), 30);
    // Zero is kept out because its logarithm is minus infinity; it shows with exponent 0.
    if (scientific && value != 0.0 && std::isfinite(value)) {
        // The exponent moves in steps of the number of integer placeholders. With ##0.0E+0 the
        // step is 3, so 12345 has exponent 4, lowered to 3, and shows as 12.3E+3.
        const int step = std::max<int>(1, static_cast<int>(integers.size()));
        exponent = static_cast<int>(std::floor(std::log10(value)));
        // The division is done in floating point and floored because integer division would round
        // a negative exponent towards zero: 0.05 has exponent -2, which must become -3 to show as
        // 50.0E-3.
        exponent = static_cast<int>(std::floor(static_cast<double>(exponent) / step)) * step;
        value /= std::pow(10.0, exponent);
        // Rounding may carry into another digit: 9.999 as 0.00E+00 is 1.00E+01.
        const double rounded = QString::number(value, 'f', fractionCount).toDouble();
        if (rounded >= std::pow(10.0, step)) {
            value /= std::pow(10.0, step);
            exponent += step;
        }
    }
    const QString number = fixedText(value, fractionCount);
    QString integerDigits = number.section(u'.', 0, 0);
    const QString fractionDigits = number.section(u'.', 1);
    // A lone zero counts as no digits, so the placeholders decide whether it shows: 0.5 is .5 in
    // #.# and 0.5 in 0.0.
    if (integerDigits == u"0")
        integerDigits.clear();

    QStringList integerShown;
    QString groupedText;
    if (grouping) {
        // The least number of digits runs from the first placeholder that is not "#" to the last
        // one. In #,##0 it is 1, so zero shows as 0; in 0,000 it is 4, so 5 shows as 0,005.
        qsizetype least = 0;
        for (std::size_t p = 0; p < integers.size(); ++p)
            if (integers[p] != u"#") {
                least = static_cast<qsizetype>(integers.size() - p);
                break;
            }
        groupedText = grouped(integerDigits.rightJustified(least, u'0'));
    } else {
        integerShown = placeIntegerDigits(integerDigits, integers);
    }
    // Finds the last fraction digit that is not zero. Up to there digits are shown whatever the
    // placeholder; after it the placeholder decides, so in 0.0# the value 1.05 stays 1.05 while 2
    // becomes 2.0.
    qsizetype lastShownFraction = fractionDigits.size() - 1;
    while (lastShownFraction >= 0 && fractionDigits[lastShownFraction] == u'0')
        --lastShownFraction;
    QString exponentDigits = QString::number(std::abs(exponent))
                                 .rightJustified(static_cast<qsizetype>(exponents.size()), u'0');

    QString text;
    std::size_t integer = 0, fraction = 0;
    bool exponentDone = false;
    for (std::size_t i = 0; i < tokens.size(); ++i) {
        const Token& t = tokens[i];
        switch (t.kind) {
        case Token::Literal:
        case Token::Percent:
            text += t.text;
            break;
        case Token::Point:
            text += u'.';
            break;
        case Token::Comma:
            if (commaShown[i])
                text += u',';
            break;
        case Token::General:
            text += generalText(value);
            break;
        case Token::Exponent:
            text += u'E';
            // A minus shows whichever sign the code has, a plus only for "E+": 12345 in 0.00E-00
            // is 1.23E04.
            if (exponent < 0)
                text += u'-';
            else if (t.text == u"+")
                text += u'+';
            break;
        case Token::Digit:
            if (role[i] == 1) {
                if (!grouping)
                    text += integerShown.value(static_cast<qsizetype>(integer));
                else if (integer == 0)
                    text += groupedText;
                // Counted in the grouped case too, so that the whole grouped number is written at
                // the first integer placeholder and the others add nothing.
                ++integer;
            } else if (role[i] == 2) {
                const auto at = static_cast<qsizetype>(fraction++);
                if (at <= lastShownFraction)
                    text += fractionDigits.mid(at, 1);
                else if (t.text == u"0")
                    text += u'0';
                else if (t.text == u"?")
                    text += u' ';
            } else if (!exponentDone) {
                // The exponent is written whole at its first placeholder, so one with more digits
                // than placeholders is not cut: 100 in E+00 stays 100.
                text += exponentDigits;
                exponentDone = true;
            }
            break;
        }
    }
    return text;
}

// Whether a code shows a date or time: date or time letters outside quotes and brackets, or an
// elapsed-time bracket such as [h].
bool showsDate(const QString& code) {
    // Looked for in the untouched code, since the next step removes brackets with their content.
    // That removal is needed because the "d" of [Red] would otherwise count as a day.
    static const QRegularExpression elapsed(QStringLiteral("\\[(h+|m+|s+)\\]"),
                                            QRegularExpression::CaseInsensitiveOption);
    if (code.contains(elapsed))
        return true;
    static const QRegularExpression literal(
        QStringLiteral("\"[^\"]*\"|\\[[^\\]]*\\]|\\\\.|_.|\\*."));
    QString bare = code;
    bare.remove(literal);
    bare.remove(QStringLiteral("General"), Qt::CaseInsensitive);
    static const QRegularExpression letters(QStringLiteral("[yYdDhHsSmM]"));
    return bare.contains(letters);
}

} // namespace

QString builtinCode(int id) {
    switch (id) {
    case 0:
        return QStringLiteral("General");
    case 1:
        return QStringLiteral("0");
    case 2:
        return QStringLiteral("0.00");
    case 3:
        return QStringLiteral("#,##0");
    case 4:
        return QStringLiteral("#,##0.00");
    case 5:
        return QStringLiteral("\"¥\"#,##0;\"¥\"\\-#,##0");
    case 6:
        return QStringLiteral("\"¥\"#,##0;[Red]\"¥\"\\-#,##0");
    case 7:
        return QStringLiteral("\"¥\"#,##0.00;\"¥\"\\-#,##0.00");
    case 8:
        return QStringLiteral("\"¥\"#,##0.00;[Red]\"¥\"\\-#,##0.00");
    case 9:
        return QStringLiteral("0%");
    case 10:
        return QStringLiteral("0.00%");
    case 11:
        return QStringLiteral("0.00E+00");
    case 12:
        return QStringLiteral("# ?/?");
    case 13:
        return QStringLiteral("# ?\?/?\?");
    case 14:
        // For a date code, Format takes from the letters only that it is a date; the layout of the
        // text comes from OleDate.
        return QStringLiteral("yyyy/m/d");
    case 15:
        return QStringLiteral("d-mmm-yy");
    case 16:
        return QStringLiteral("d-mmm");
    case 17:
        return QStringLiteral("mmm-yy");
    case 18:
        return QStringLiteral("h:mm AM/PM");
    case 19:
        return QStringLiteral("h:mm:ss AM/PM");
    case 20:
        return QStringLiteral("h:mm");
    case 21:
        return QStringLiteral("h:mm:ss");
    case 22:
        return QStringLiteral("yyyy/m/d h:mm");
    case 37:
        return QStringLiteral("#,##0 ;(#,##0)");
    case 38:
        return QStringLiteral("#,##0 ;[Red](#,##0)");
    case 39:
        return QStringLiteral("#,##0.00;(#,##0.00)");
    case 40:
        return QStringLiteral("#,##0.00;[Red](#,##0.00)");
    case 41:
        // The third section is for zero, which shows as a bare "-": the spaces from "_" around it
        // are trimmed in Format::numberText().
        return QStringLiteral("_ * #,##0_ ;_ * \\-#,##0_ ;_ * \"-\"_ ;_ @_ ");
    case 42:
        return QStringLiteral("_ \"¥\"* #,##0_ ;_ \"¥\"* \\-#,##0_ ;_ \"¥\"* \"-\"_ ;_ @_ ");
    case 43:
        return QStringLiteral("_ * #,##0.00_ ;_ * \\-#,##0.00_ ;_ * \"-\"??_ ;_ @_ ");
    case 44:
        return QStringLiteral(
            "_ \"¥\"* #,##0.00_ ;_ \"¥\"* \\-#,##0.00_ ;_ \"¥\"* \"-\"??_ ;_ @_ ");
    case 45:
        return QStringLiteral("mm:ss");
    case 46:
        return QStringLiteral("[h]:mm:ss");
    case 47:
        return QStringLiteral("mm:ss.0");
    case 48:
        return QStringLiteral("##0.0E+0");
    case 49:
        return QStringLiteral("@");
    default:
        // The East Asian built-in dates (年月日 and the like).
        if ((id >= 27 && id <= 36) || (id >= 50 && id <= 58))
            return QStringLiteral("yyyy/m/d");
        // An id without a code here gives an empty string, which Format treats as General.
        return {};
    }
}

QString generalText(double value) {
    // Whole numbers checked in range first: a cast of a larger double is undefined.
    if (std::abs(value) < 1e15 && value == std::trunc(value))
        return QString::number(static_cast<qint64>(value));
    // 15 significant digits hide the binary remainder: 0.1 + 0.2 shows as 0.3. Infinities and NaN
    // also end up here, as they fail the range check above.
    return QString::number(value, 'g', 15);
}

Format::Format(const QString& code) {
    // Returning here leaves sections_ unset, so text() must test general_ before it calls
    // numberText(), which dereferences it.
    if (code.isEmpty() || code.compare(u"General", Qt::CaseInsensitive) == 0)
        return;
    general_ = false;
    date_ = showsDate(code);
    auto sections = std::make_shared<std::vector<Section>>();
    for (const QString& section : splitSections(code))
        sections->push_back(parseSection(section));
    sections_ = std::move(sections);
}

QString Format::text(double value, bool date1904) const {
    if (general_ || !std::isfinite(value))
        return generalText(value);
    if (date_) {
        // A date before the first day of the count is no date; it shows as a number.
        if (value < 0)
            return generalText(value);
        // 1462 is the number of days by which a count starting in 1904 lags behind one starting in
        // 1900. The sign was tested before this shift, on the value as stored.
        return OleDate(value + (date1904 ? 1462.0 : 0.0)).text();
    }
    return numberText(value);
}

QString Format::numberText(double value) const {
    // A second section is for negative numbers (its own signs), a third for zero.
    const std::vector<Section>& sections = *sections_;
    const Section* section = &sections.front();
    bool sign = value < 0;
    if (value < 0 && sections.size() >= 2) {
        section = &sections[1];
        sign = false;
    } else if (value == 0 && sections.size() >= 3) {
        section = &sections[2];
    }
    // The signed value is passed on, not its absolute value, because the section's own signs are
    // not rendered in this case.
    if (section->unsupported)
        return generalText(value);
    QString text = render(*section, std::abs(value)).trimmed();
    // A negative number rounded to nothing but zeros shows without a sign.
    static const QRegularExpression nonZero(QStringLiteral("[1-9]"));
    // With the single section 0.00, -0.001 renders as 0.00 and gets no sign, while -1.5 becomes
    // -1.50. A second section brings its own marks, so -1234 in #,##0 ;(#,##0) is (1,234).
    if (sign && text.contains(nonZero))
        text.prepend(u'-');
    return text;
}

} // namespace numberformat
