// SPDX-License-Identifier: GPL-3.0-or-later
#include "exchange/CsvFormat.h"

namespace csv {

namespace {

// Splits CSV text into records and writes values back as CSV. readRecord() first tries the reading
// with quotes; when they do not hold up, it drops that result and hands the same position to
// bareLine(), which stops at the first line break. Nothing is kept between calls: the caller
// passes a record's end as the next position, and after NeedMore asks again from the same record's
// start with more text. parse() runs this loop over a text that is complete, while field() and
// line() go the other way.
bool isBreak(QChar c) {
    return c == u'\r' || c == u'\n';
}

using Status = Record::Status;

// The line break at `i`: its length, 0 when the text may still go on with the LF of a CRLF.
qsizetype breakLength(QStringView text, qsizetype i, bool atEnd) {
    // A CR at the end of a chunk may be half of a CRLF. Taken as a whole break, it would leave the
    // LF to be read as an empty line of its own.
    if (text[i] == u'\r' && i + 1 >= text.size())
        return atEnd ? 1 : 0;
    return text[i] == u'\r' && text[i + 1] == u'\n' ? 2 : 1;
}

// The line at `pos` split at separators, quotes kept as ordinary characters.
Record bareLine(QStringView text, qsizetype pos, bool atEnd, QChar separator) {
    Record r;
    r.loose = true;
    const qsizetype n = text.size();
    qsizetype start = pos, i = pos;
    for (;;) {
        if (i >= n) {
            if (!atEnd) {
                r.status = Status::NeedMore;
                return r;
            }
            r.fields << text.sliced(start, i - start).toString();
            r.end = n;
            return r;
        }
        const QChar c = text[i];
        if (c == separator || isBreak(c)) {
            // A field is added at the separator, break or end that closes it, so "a," gives two
            // fields, the second empty.
            r.fields << text.sliced(start, i - start).toString();
            if (r.fields.size() > maxFields) {
                r.status = Status::TooManyFields;
                return r;
            }
            if (c == separator) {
                start = ++i;
                continue;
            }
            const qsizetype length = breakLength(text, i, atEnd);
            if (length == 0) {
                r.status = Status::NeedMore;
                return r;
            }
            r.end = i + length;
            r.lineBreaks = 1;
            return r;
        }
        // A value of exactly maxValue characters passes; one more ends the scan, so an endless
        // line is not searched to its end.
        if (++i - start > maxValue) {
            r.status = Status::TooLong;
            return r;
        }
    }
}

// Whether a value that runs across lines holds, between its first and its last line, a line
// that is a whole record by itself: then its opening quote was a stray one.
bool swallowsRecords(const QStringList& values, QChar separator, qsizetype expected) {
    if (expected < 3)
        return false; // with one or two columns a note line looks like a record too often
    for (const QString& value : values) {
        QString lines = value;
        // CRLF goes first, so that it becomes one LF and not two.
        lines.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(u'\r', u'\n');
        const QStringList parts = lines.split(u'\n');
        // The first and last parts are skipped, as they share their lines with the quotes. With 3
        // fields expected, "x", "a,b,c", "y" has a middle line of two separators and so counts as
        // a record; "x", "a,b,c" has no middle line.
        for (qsizetype i = 1; i + 1 < parts.size(); ++i)
            if (parts[i].count(separator) + 1 == expected)
                return true;
    }
    return false;
}

} // namespace

Record readRecord(QStringView text, qsizetype pos, bool atEnd, QChar separator,
                  qsizetype expected) {
    Record r;
    const qsizetype n = text.size();
    qsizetype i = pos;
    // Turns false once the quotes cannot be meant as such; the fields gathered so far are then
    // given up.
    bool consistent = true;
    QStringList acrossLines; // quoted values that hold line breaks
    while (consistent) {
        QString value;
        if (i < n && text[i] == u'"') {
            // `start` marks the first character not yet copied to `value`; it moves on after each
            // doubled quote.
            qsizetype start = ++i;
            for (;;) {
                const qsizetype quote = text.indexOf(u'"', i);
                if (quote < 0 || quote - start > maxValue) {
                    // Unclosed within the longest value: a stray quote, unless more is to come.
                    if (quote < 0 && !atEnd && n - start <= maxValue) {
                        r.status = Status::NeedMore;
                        return r;
                    }
                    consistent = false;
                    break;
                }
                // A quote at the end of a chunk may close the value or be the first of a doubled
                // pair; the next character decides. At the end of the text it closes.
                if (quote + 1 >= n && !atEnd) {
                    r.status = Status::NeedMore;
                    return r;
                }
                if (quote + 1 < n && text[quote + 1] == u'"') {
                    // Copies the piece with the first quote of the pair and steps over the second:
                    // a""b becomes a"b.
                    value += text.sliced(start, quote + 1 - start);
                    i = start = quote + 2;
                    continue;
                }
                if (quote + 1 < n && text[quote + 1] != separator && !isBreak(text[quote + 1])) {
                    consistent = false; // a lone quote inside: these were no quotes
                    break;
                }
                value += text.sliced(start, quote - start);
                i = quote + 1;
                break;
            }
            if (!consistent)
                break;
            if (value.contains(u'\n') || value.contains(u'\r'))
                acrossLines << value;
        } else {
            // Quotes are looked for at the start of a value alone, so one further in, as in 5"x7,
            // is an ordinary character here.
            const qsizetype start = i;
            while (i < n && text[i] != separator && !isBreak(text[i])) {
                if (++i - start > maxValue) {
                    r.status = Status::TooLong;
                    return r;
                }
            }
            // Without a separator or break in sight, the value may go on in the next chunk.
            if (i >= n && !atEnd) {
                r.status = Status::NeedMore;
                return r;
            }
            value = text.sliced(start, i - start).toString();
        }
        r.fields << value;
        if (r.fields.size() > maxFields) {
            r.status = Status::TooManyFields;
            return r;
        }
        if (i >= n) {
            r.end = n;
            break;
        }
        if (text[i] == separator) {
            // When the text ends right after this separator, the next round adds the empty last
            // field.
            ++i;
            continue;
        }
        const qsizetype length = breakLength(text, i, atEnd);
        if (length == 0) {
            r.status = Status::NeedMore;
            return r;
        }
        r.end = i + length;
        break;
    }
    // Quotes can pair up by chance across lines. With 3 fields expected, a line "a,b,c followed by
    // d,e," reads as one quoted value; 1 field is not 3, so the first line is read bare as "a, b
    // and c. Without an expected number above one, the quotes are believed.
    if (consistent && !acrossLines.isEmpty() && expected > 1)
        consistent =
            r.fields.size() == expected && !swallowsRecords(acrossLines, separator, expected);
    if (!consistent)
        return bareLine(text, pos, atEnd, separator);
    // Counts the breaks inside quoted values too, so that line numbers stay right for the caller.
    // In a CRLF the LF alone counts.
    for (qsizetype k = pos; k < r.end; ++k) {
        if (text[k] == u'\n' || (text[k] == u'\r' && (k + 1 >= n || text[k + 1] != u'\n')))
            ++r.lineBreaks;
    }
    // The scan above measures the pieces between doubled quotes one by one. Two pieces of 40,000
    // characters pass there, but their sum is over 65,536 and is caught here.
    for (const QString& f : std::as_const(r.fields))
        if (f.size() > maxValue)
            r.status = Status::TooLong;
    return r;
}

std::vector<QStringList> parse(QStringView text, QChar separator) {
    std::vector<QStringList> lines;
    qsizetype pos = 0;
    while (pos < text.size()) {
        Record r = readRecord(text, pos, true, separator);
        // With the whole text at hand NeedMore does not arise, so this stops at a value too long
        // or a line with too many fields; the lines before it are returned.
        if (r.status != Record::Status::Read)
            break;
        lines.push_back(std::move(r.fields));
        pos = r.end;
    }
    return lines;
}

QString field(const QString& value) {
    // The comma is the one separator tested because line() joins with it; a value with ";" or a
    // tab stays unquoted.
    const bool needsQuotes = value.contains(u',') || value.contains(u'"') ||
                             value.contains(u'\n') || value.contains(u'\r');
    if (!needsQuotes)
        return value;
    // replace() changes its string in place, hence the copy. The value a"b is written as "a""b".
    return u'"' + QString(value).replace(u'"', QStringLiteral("\"\"")) + u'"';
}

QString line(const QStringList& values) {
    QStringList written;
    written.reserve(values.size());
    for (const QString& v : values)
        written << field(v);
    return written.join(u',');
}

} // namespace csv
