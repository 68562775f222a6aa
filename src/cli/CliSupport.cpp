// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/CliSupport.h"

#include "platform/Clock.h"
#include "store/RecordStore.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <cstdio>

namespace cli {

// These helpers turn a command line into values and values into lines of text. The take functions
// remove what they recognise from the caller's list, so what remains afterwards is the plain
// arguments in their order. takePassword builds on that: it takes the option, reads the file it
// names, and otherwise looks at the first remaining argument. takeToday changes the program's
// clock, so a command has to call it before it asks for the date.
void out(const QString& line) {
    const QByteArray bytes = line.toUtf8() + '\n';
    std::fwrite(bytes.constData(), 1, static_cast<std::size_t>(bytes.size()), stdout);
}

void err(const QString& line) {
    const QByteArray bytes = line.toUtf8() + '\n';
    // Written by length as UTF-8 bytes, whatever the locale. Messages go to standard error so that
    // they do not mix with results a script reads.
    std::fwrite(bytes.constData(), 1, static_cast<std::size_t>(bytes.size()), stderr);
}

std::optional<QString> takeOption(QStringList& args, const QString& option) {
    const qsizetype i = args.indexOf(option);
    // An option in last place has no value: it counts as absent and stays in args, where a later
    // count of the arguments can trip over it.
    if (i < 0 || i + 1 >= args.size())
        return std::nullopt;
    const QString value = args.at(i + 1);
    // Removes the option and its value together: F --scope 3 OUT becomes F OUT. Only the first
    // occurrence goes; a repeated option stays behind.
    args.remove(i, 2);
    return value;
}

QString tabLine(const QStringList& texts) {
    QStringList escapedTexts;
    for (const QString& text : texts)
        escapedTexts << escaped(text);
    return escapedTexts.join(u'\t');
}

QString benchFolderTemplate() {
    return QDir::tempPath() + QStringLiteral("/quelmora-bench-XXXXXX");
}

bool takeFlag(QStringList& args, const QString& option) {
    // Repeats of the flag are removed as well, so none is left to be taken for a plain argument.
    return args.removeAll(option) > 0;
}

int wrongUsage(const QString& usage, const QString& why) {
    if (!why.isEmpty())
        err(why);
    err(QStringLiteral("用法: quelmora-cli ") + usage);
    return 2;
}

bool takeToday(QStringList& args) {
    const std::optional<QString> text = takeOption(args, QStringLiteral("--today"));
    if (!text)
        return true;
    const QDate day = QDate::fromString(*text, Qt::ISODate);
    if (!day.isValid()) {
        err(QStringLiteral("日期应写作 YYYY-MM-DD：") + *text);
        return false;
    }
    // Noon stands for the whole day, well away from midnight on either side.
    Clock::setFixed(QDateTime(day, QTime(12, 0)));
    return true;
}

QString escaped(QString text) {
    // Backslashes must be doubled first. Done later, this would also double those added for tabs
    // and line breaks. In this order a real tab becomes \t, and a typed backslash followed by t
    // becomes \\t, so the two stay distinct.
    text.replace(u'\\', QStringLiteral("\\\\"));
    text.replace(u'\t', QStringLiteral("\\t"));
    text.replace(u'\n', QStringLiteral("\\n"));
    text.replace(u'\r', QStringLiteral("\\r"));
    return text;
}

std::optional<QString> readPasswordFile(const QString& path) {
    QFile file;
    bool opened = path == QStringLiteral("-")
                      ? file.open(stdin, QIODevice::ReadOnly)
                      : (file.setFileName(path), file.open(QIODevice::ReadOnly));
    if (!opened)
        return std::nullopt;
    QByteArray bytes = file.readAll();
    // At most one line break goes, LF first and then CR: "pw\r\n" gives "pw", but "pw\n\n" keeps
    // one "\n" as part of the password.
    if (bytes.endsWith('\n'))
        bytes.chop(1);
    if (bytes.endsWith('\r'))
        bytes.chop(1);
    return QString::fromUtf8(bytes);
}

QStringList withPasswordFile(QStringList args, const std::optional<QString>& file) {
    if (file)
        args << QStringLiteral("--password-file") << *file;
    return args;
}

std::optional<QString> takePassword(QStringList& args, bool existing) {
    const std::optional<QString> passwordFile = takeOption(args, QStringLiteral("--password-file"));
    if (passwordFile) {
        const auto read = readPasswordFile(*passwordFile);
        if (!read)
            err(QStringLiteral("无法读取密码文件：") + *passwordFile);
        return read;
    }
    // The option is already out of args, so the first argument is the database file even when the
    // option was written before it.
    if (existing && !args.isEmpty() && RecordStore::isEncrypted(args.first())) {
        err(QStringLiteral("该数据库有密码，请用 --password-file 提供。"));
        return std::nullopt;
    }
    // An empty password inside the optional means a plain file. It must not be confused with
    // nullopt, which tells the caller to stop.
    return QString();
}

} // namespace cli
