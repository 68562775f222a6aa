// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/RecordingShell.h"

#include "support/TestFiles.h"

#include <QFileInfo>
#include <QStandardPaths>

// Takes the place of the desktop for as long as the object lives: the constructor installs it and
// the destructor leaves no shell installed. Requests to open or start something are appended to
// public lists and reported as successful. Folders are worked out anew at each call, so they
// follow the program directory in force at that moment.
RecordingShell::RecordingShell() {
    installShell(this);
}

RecordingShell::~RecordingShell() {
    installShell(nullptr);
}

bool RecordingShell::openFile(const QString& path) {
    opened << path;
    return true;
}

bool RecordingShell::hasProgramFor(const QString& path) {
    // Just the part after the last dot counts, so x.tar.GZ is matched by "gz".
    return !unopenableSuffixes.contains(QFileInfo(path).suffix(), Qt::CaseInsensitive);
}

bool RecordingShell::startProgram(const QString& program, const QStringList& arguments) {
    // One entry per start, the program first: "prog" with "-a" and "b" is kept as "prog -a b".
    started << (QStringList{program} + arguments).join(u' ');
    return true;
}

QString RecordingShell::documentsFolder() {
    return testfiles::homePath(QStringLiteral("文档"));
}
QString RecordingShell::desktopFolder() {
    return testfiles::homePath(QStringLiteral("桌面"));
}
QString RecordingShell::programsMenuFolder() {
    return QStandardPaths::writableLocation(QStandardPaths::ApplicationsLocation);
}
QStringList RecordingShell::applicationFolders() {
    return {programsMenuFolder(), testfiles::homePath(QStringLiteral("系统程序"))};
}

bool RecordingShell::setFavourites(const QStringList& ids) {
    // Without a favourites list nothing can be set; an empty list is still a list and can be
    // replaced.
    if (!favouritesWritable || !favouriteIds)
        return false;
    favouriteIds = ids;
    return true;
}

QString RecordingShell::autostartFolder() {
    return testfiles::homePath(QStringLiteral("autostart"));
}
