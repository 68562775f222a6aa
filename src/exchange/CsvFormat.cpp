#include "exchange/CsvFormat.h"

namespace csv {

namespace {

bool endsField(QChar c) {
    return c == u',' || c == u'\r' || c == u'\n';
}

} // namespace

std::vector<QStringList> parse(QStringView text) {
    std::vector<QStringList> lines;
    QStringList fields;
    const qsizetype n = text.size();
    qsizetype i = 0;
    while (i < n) {
        QString value;
        if (text[i] == u'"') {
            // A quoted field: up to the quote that is not doubled; a file that ends inside it
            // keeps the rest as the value.
            qsizetype start = ++i;
            for (;;) {
                const qsizetype quote = text.indexOf(u'"', i);
                if (quote < 0) {
                    value += text.sliced(start);
                    i = n;
                    break;
                }
                if (quote + 1 < n && text[quote + 1] == u'"') {
                    value += text.sliced(start, quote + 1 - start);
                    i = start = quote + 2;
                    continue;
                }
                value += text.sliced(start, quote - start);
                i = quote + 1;
                break;
            }
        }
        // A bare field, or what follows a closing quote up to the separator: taken as it is.
        qsizetype end = i;
        while (end < n && !endsField(text[end]))
            ++end;
        value += text.sliced(i, end - i);
        i = end;
        fields << value;
        if (i >= n)
            break;
        if (text[i] == u',') {
            ++i;
            if (i >= n)
                fields << QString(); // a final comma ends with an empty field
            continue;
        }
        if (text[i] == u'\r' && i + 1 < n && text[i + 1] == u'\n')
            ++i;
        ++i;
        lines.push_back(fields);
        fields.clear();
    }
    if (!fields.isEmpty())
        lines.push_back(fields);
    return lines;
}

QString field(const QString& value) {
    const bool needsQuotes = value.contains(u',') || value.contains(u'"') ||
                             value.contains(u'\n') || value.contains(u'\r');
    if (!needsQuotes)
        return value;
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
