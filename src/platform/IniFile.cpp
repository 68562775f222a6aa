// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/IniFile.h"

#include "platform/PrivateFiles.h"
#include "platform/TextCodec.h"

#include <QFile>

namespace {

// The section name of a "[name]" line, or a null string for any other line.
QString sectionOf(const QString& line) {
    const QString t = line.trimmed();
    if (t.size() >= 2 && t.startsWith(u'[')) {
        // Text after the bracket is ignored: "[ Main ] x" gives "Main", while an unclosed "[Main"
        // is no section line.
        const qsizetype close = t.indexOf(u']');
        if (close > 0)
            return t.mid(1, close - 1).trimmed();
    }
    return QString();
}

bool sameName(const QString& a, const QString& b) {
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

// Splits "key=value"; false for lines without "=" and comments.
bool splitEntry(const QString& line, QString& key, QString& value) {
    const QString t = line.trimmed();
    if (t.startsWith(u';'))
        return false;
    const qsizetype eq = t.indexOf(u'=');
    // An empty key is rejected too. Only the first "=" splits, so "a=b=c" gives key "a" and value
    // "b=c".
    if (eq <= 0)
        return false;
    key = t.left(eq).trimmed();
    value = t.mid(eq + 1).trimmed();
    if (value.size() >= 2 && value.startsWith(u'"') && value.endsWith(u'"'))
        value = value.mid(1, value.size() - 2);
    return true;
}

} // namespace

IniFile::IniFile(QString path) : path_(std::move(path)) {
    reload();
}

void IniFile::reload() {
    lines_.clear();
    encoding_ = textcodec::Encoding::Utf8;
    unreadable_ = false;
    QFile file(path_);
    // An absent file does not count as unreadable, so setValue may still create it.
    if (!file.exists())
        return;
    // A settings file is small; one far larger than any is not ours to rewrite.
    constexpr qint64 largest = 64 * 1024 * 1024;
    QByteArray bytes;
    if (file.open(QIODevice::ReadOnly) && file.size() <= largest)
        bytes = file.readAll();
    // A file over the limit was not read, so its size differs from that of the empty bytes and it
    // is marked like a failed or partial read. An empty file passes, 0 being equal to 0.
    if (!file.isOpen() || file.error() != QFileDevice::NoError || bytes.size() != file.size()) {
        unreadable_ = true;
        return;
    }
    const textcodec::DecodedText decoded = textcodec::decodeText(bytes);
    encoding_ = decoded.encoding;
    QString text = decoded.text;
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    lines_ = text.split(u'\n');
    // setValue ends the file with a line break. Without this loop, the empty piece that split
    // leaves after it would add a blank line at each save.
    while (!lines_.isEmpty() && lines_.last().isEmpty())
        lines_.removeLast();
}

// The first matching entry wins, even across repeated sections of the same name. Entries before
// the first section line are skipped.
QString IniFile::value(const QString& section, const QString& key) const {
    bool inSection = false;
    for (const QString& line : lines_) {
        const QString name = sectionOf(line);
        if (!name.isNull()) {
            inSection = sameName(name, section);
            continue;
        }
        QString k, v;
        if (inSection && splitEntry(line, k, v) && sameName(k, key))
            return v;
    }
    return QString();
}

bool IniFile::setValue(const QString& section, const QString& key, const QString& value) {
    if (unreadable_)
        return false;
    // Line breaks are taken out so that a value cannot spill into further lines of the file.
    const QString entry = key + u'=' + QString(value).remove(u'\r').remove(u'\n');
    qsizetype sectionLine = -1;
    qsizetype insertAt = -1;
    bool done = false;
    for (qsizetype i = 0; i < lines_.size() && !done; ++i) {
        const QString name = sectionOf(lines_[i]);
        if (!name.isNull()) {
            if (sectionLine >= 0)
                break; // past the end of our section
            if (sameName(name, section)) {
                sectionLine = i;
                insertAt = i + 1;
            }
            continue;
        }
        if (sectionLine < 0)
            continue;
        QString k, v;
        if (splitEntry(lines_[i], k, v) && sameName(k, key)) {
            lines_[i] = entry;
            done = true;
        } else if (!lines_[i].trimmed().isEmpty()) {
            // Keeps the insertion point behind the section's last line with text, so a new key
            // lands before the blank lines that separate sections. With the lines "[A]", "x=1",
            // "", "[B]", a new key of A goes in at index 2.
            insertAt = i + 1;
        }
    }
    if (!done) {
        if (sectionLine < 0) {
            lines_ << u'[' + section + u']' << entry;
        } else {
            lines_.insert(insertAt, entry);
        }
    }
    return privatefiles::writeFile(
        path_, textcodec::encodeText(lines_.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n"),
                                     encoding_));
}
