// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/Shortcuts.h"

#include "platform/PrivateFiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace shortcuts {

namespace {

// The program of an Exec line: its first word, with the quoting of the desktop entry format.
QString execProgram(const QString& exec) {
    // The word grows one character at a time. Quotes only switch `quoted` and are dropped, a
    // backslash inside quotes yields the character after it, and the first unquoted space after
    // some text ends the word. `"/opt/my app/q" --x` gives `/opt/my app/q`.
    QString program;
    bool quoted = false;
    for (qsizetype i = 0; i < exec.size(); ++i) {
        const QChar c = exec[i];
        if (c == u'"') {
            quoted = !quoted;
        } else if (c == u'\\' && quoted && i + 1 < exec.size()) {
            program += exec[++i];
        } else if (c == u' ' && !quoted) {
            if (!program.isEmpty())
                break;
        } else {
            program += c;
        }
    }
    return program;
}

// Inverse of execProgram for paths written by create, so find can recognise the entry again.
QString quoted(const QString& path) {
    QString escaped = path;
    // The backslash must come first: replaced later, it would double the backslashes just put
    // before the other characters. `/a$b` becomes `/a\$b`.
    for (const QString& special :
         {QStringLiteral("\\"), QStringLiteral("\""), QStringLiteral("`"), QStringLiteral("$")})
        escaped.replace(special, QStringLiteral("\\") + special);
    return u'"' + escaped + u'"';
}

bool samePath(const QString& a, const QString& b) {
    // canonicalFilePath resolves links and is empty for a file that does not exist. If `a` is
    // missing, the cleaned spellings are compared instead, so an entry still matches its target
    // after the program file has gone.
    const QString ca = QFileInfo(a).canonicalFilePath();
    const QString cb = QFileInfo(b).canonicalFilePath();
    return !ca.isEmpty() ? ca == cb : QDir::cleanPath(a) == QDir::cleanPath(b);
}

QStringList entryLines(const QString& path) {
    QFile file(path);
    // An unreadable file gives no lines, so find passes over it and hasMark answers false.
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(file.read(64 * 1024)).split(u'\n');
}

} // namespace

QString find(const QString& folder, const QString& target) {
    const QDir dir(folder);
    // Sorted by name, so the same entry is found each time when several start the program.
    const QStringList files = dir.entryList({QStringLiteral("*.desktop")}, QDir::Files, QDir::Name);
    for (const QString& name : files) {
        for (const QString& line : entryLines(dir.filePath(name))) {
            if (line.startsWith(QStringLiteral("Exec="))) {
                if (samePath(execProgram(line.mid(5).trimmed()), target))
                    return dir.filePath(name);
                // Only the first Exec line counts; later ones, such as those of extra actions, are
                // not looked at.
                break;
            }
        }
    }
    return QString();
}

bool create(const QString& folder, const QString& fileName, const QString& target,
            const QString& iconPath, const QString& mark) {
    if (!privatefiles::makeFolder(folder))
        return false;
    const QString path = QDir(folder).filePath(fileName);
    // Both values go into one arg call, so a `%2` inside the target path is not taken for the
    // icon's place.
    const QString text = QStringLiteral("[Desktop Entry]\nType=Application\nName=Quelmora\n"
                                        "Comment=人际关系管理\nExec=%1\nIcon=%2\nTerminal=false\n"
                                        "Categories=Office;ContactManagement;\n")
                             .arg(quoted(target), iconPath) +
                         (mark.isEmpty() ? QString() : mark + u'\n');
    if (!privatefiles::writeFile(path, text.toUtf8()))
        return false;
    // Desktops only start launchers that are marked executable.
    return QFile::setPermissions(path, QFile::permissions(path) | QFile::ExeOwner | QFile::ExeUser);
}

bool hasMark(const QString& path, const QString& mark) {
    return entryLines(path).contains(mark);
}

void setPresent(const QString& folder, const QString& fileName, const QString& target,
                const QString& iconPath, bool wanted) {
    // The match is by program, not by file name: an entry under another name also counts as
    // present, and it is the one removed. When the folder already agrees with `wanted`, nothing is
    // written.
    const QString existing = find(folder, target);
    if (!wanted && !existing.isEmpty())
        QFile::remove(existing);
    else if (wanted && existing.isEmpty())
        create(folder, fileName, target, iconPath);
}

} // namespace shortcuts
