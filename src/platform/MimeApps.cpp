// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/MimeApps.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QHash>
#include <QMimeDatabase>
#include <QStandardPaths>

namespace mimeapps {

namespace {

// The key=value lines of the sections of a desktop-style file.
using Sections = QHash<QString, QHash<QString, QString>>;

// A file that cannot be opened gives no sections, just like an empty one, so callers need not
// check that it exists. At most the first 1 MiB is read; a key repeated in a section keeps its
// last value.
Sections readSections(const QString& path) {
    Sections sections;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return sections;
    QString section;
    const QStringList lines = QString::fromUtf8(file.read(1024 * 1024)).split(u'\n');
    for (const QString& raw : lines) {
        const QString line = raw.trimmed();
        if (line.startsWith(u'[') && line.endsWith(u']')) {
            section = line.mid(1, line.size() - 2);
        } else if (const qsizetype eq = line.indexOf(u'='); eq > 0 && !line.startsWith(u'#')) {
            sections[section].insert(line.left(eq).trimmed(), line.mid(eq + 1).trimmed());
        }
    }
    return sections;
}

// Such lists commonly end in ";", and skipping empty parts keeps that from yielding an empty id.
QStringList idList(const QString& value) {
    return value.split(u';', Qt::SkipEmptyParts);
}

// Every program entry by its desktop-file id (the path below an applications folder with "/"
// turned into "-"); the user's folders win over the system's.
QHash<QString, QString> programEntries(const QStringList& applicationFolders) {
    QHash<QString, QString> entries;
    for (const QString& folder : applicationFolders) {
        const QDir root(folder);
        QDirIterator it(folder, {QStringLiteral("*.desktop")}, QDir::Files,
                        QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString path = it.next();
            const QString id = root.relativeFilePath(path).replace(u'/', u'-');
            // The first folder to supply an id keeps it, so the order of `applicationFolders` is
            // the precedence. A user's entry marked Hidden also holds its id: usable() then
            // rejects it, and the system's entry of that id does not come back.
            if (!entries.contains(id))
                entries.insert(id, path);
        }
    }
    return entries;
}

// An entry that has gone or cannot be read has no Exec value and so counts as unusable.
bool usable(const QString& path) {
    const auto entry = readSections(path).value(QStringLiteral("Desktop Entry"));
    return entry.value(QStringLiteral("Hidden")) != QStringLiteral("true") &&
           !entry.value(QStringLiteral("Exec")).isEmpty();
}

// The order matters: programsFor lets earlier lists win, so the configuration folders come before
// the application folders.
QStringList mimeappsLists(const Folders& folders) {
    QStringList lists;
    for (const QString& folder : folders.config + folders.applications)
        lists << QDir(folder).filePath(QStringLiteral("mimeapps.list"));
    return lists;
}

} // namespace

// Qt lists the user's own writable location first in both, which is the order the other functions
// rely on for precedence.
Folders sessionFolders() {
    return {QStandardPaths::standardLocations(QStandardPaths::GenericConfigLocation),
            QStandardPaths::standardLocations(QStandardPaths::ApplicationsLocation)};
}

// Programs named in the mimeapps lists come first, in order of precedence, followed by those whose
// own entry declares the type. `removed` and `chosen` carry over from list to list: an id removed
// in an earlier list stays out even if a later one makes it the default.
QStringList programsFor(const QString& mimeType, const Folders& folders) {
    QStringList chosen;
    QStringList removed;
    for (const QString& list : mimeappsLists(folders)) {
        const Sections sections = readSections(list);
        // A choice made in a folder read earlier wins over a later one.
        for (const QString& id :
             idList(sections.value(QStringLiteral("Removed Associations")).value(mimeType)))
            if (!chosen.contains(id))
                removed << id;
        // Defaults are taken before additions, so a list's default program precedes the ones it
        // merely adds. Its removals were read above and block its own entries too.
        for (const char* section : {"Default Applications", "Added Associations"})
            for (const QString& id :
                 idList(sections.value(QString::fromLatin1(section)).value(mimeType)))
                if (!removed.contains(id) && !chosen.contains(id))
                    chosen << id;
    }
    const QHash<QString, QString> entries = programEntries(folders.applications);
    QStringList declaring;
    for (auto it = entries.cbegin(); it != entries.cend(); ++it) {
        const QString types = readSections(it.value())
                                  .value(QStringLiteral("Desktop Entry"))
                                  .value(QStringLiteral("MimeType"));
        if (idList(types).contains(mimeType) && !removed.contains(it.key()) &&
            !chosen.contains(it.key()))
            declaring << it.key();
    }
    // QHash iterates in no fixed order; sorting makes the result the same from run to run.
    declaring.sort();
    QStringList programs;
    // The lists may still name programs that are no longer installed, so ids without an entry are
    // dropped only here.
    for (const QString& id : chosen + declaring)
        if (entries.contains(id) && usable(entries.value(id)))
            programs << id;
    return programs;
}

bool anyProgramFor(const QString& path, const Folders& folders) {
    const QMimeType type = QMimeDatabase().mimeTypeForFile(path);
    // Parent types count as well, because programs often declare just the general one: a text/csv
    // file can be opened by a program for text/plain. Each kind makes programsFor scan the folders
    // afresh, and the loop stops at the first that has a program.
    const QStringList kinds = QStringList{type.name()} + type.allAncestors();
    for (const QString& kind : kinds)
        if (!programsFor(kind, folders).isEmpty())
            return true;
    return false;
}

} // namespace mimeapps
