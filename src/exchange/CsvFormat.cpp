#include "exchange/CsvFormat.h"

namespace csv {

std::vector<QStringList> parse(QStringView text) {
    std::vector<QStringList> lines;
    QStringList fields;
    QString value;
    bool quoted = false;   // inside a quoted field
    bool lineOpen = false; // something of the current line has been read
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = text[i];
        if (quoted) {
            if (c == u'"') {
                if (i + 1 < n && text[i + 1] == u'"') {
                    value += u'"';
                    ++i;
                } else {
                    quoted = false;
                }
            } else {
                value += c;
            }
            continue;
        }
        if (c == u'"' && value.isEmpty()) {
            quoted = true;
            lineOpen = true;
        } else if (c == u',') {
            fields << value;
            value.clear();
            lineOpen = true;
        } else if (c == u'\r' || c == u'\n') {
            if (c == u'\r' && i + 1 < n && text[i + 1] == u'\n')
                ++i;
            fields << value;
            value.clear();
            lines.push_back(fields);
            fields.clear();
            lineOpen = false;
        } else {
            value += c;
            lineOpen = true;
        }
    }
    if (lineOpen || quoted) {
        fields << value;
        lines.push_back(fields);
    }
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
