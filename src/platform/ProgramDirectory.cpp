// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/ProgramDirectory.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <sys/stat.h>
#include <unistd.h>

namespace {
// Finds the folders the program keeps its files and sockets in. The program folder is worked out
// on the first call and cached here, so a later change to the environment has no effect until
// resetProgramDirectory() empties the cache. The runtime folder is checked afresh on each call and
// falls back to the program folder.
QString resolved;

// A real folder (not a link) of this user that nobody else may enter or list.
bool isPrivateFolder(const QString& path) {
    // lstat, not stat: a link is judged as a link and so refused. The mask covers the group's and
    // others' bits, so 0700 passes and 0750 does not.
    struct stat info {};
    return ::lstat(QFile::encodeName(path).constData(), &info) == 0 && S_ISDIR(info.st_mode) &&
           info.st_uid == ::getuid() && (info.st_mode & 077) == 0;
}
} // namespace

QString programDirectory() {
    if (!resolved.isEmpty())
        return resolved;
    QString dir = qEnvironmentVariable("QUELMORA_HOME");
    // applicationDirPath() needs the application object; a first call made before it exists skips
    // this step and caches the data folder instead.
    if (dir.isEmpty() && QCoreApplication::instance()) {
        const QDir exe(QCoreApplication::applicationDirPath());
        if (QFileInfo::exists(exe.filePath(QStringLiteral(".portable"))) ||
            QFileInfo::exists(exe.filePath(QStringLiteral("SET.INI"))))
            dir = exe.absolutePath();
    }
    if (dir.isEmpty()) {
        QString data = qEnvironmentVariable("XDG_DATA_HOME");
        if (data.isEmpty())
            data = QDir::homePath() + QStringLiteral("/.local/share");
        dir = data + QStringLiteral("/quelmora");
    }
    // A folder made here holds private records: only its owner may enter it.
    if (!QFileInfo::exists(dir) && QDir().mkpath(dir))
        QFile::setPermissions(dir, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    resolved = QDir(dir).absolutePath();
    return resolved;
}

QString privateRuntimeFolder() {
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (!runtime.isEmpty() && isPrivateFolder(runtime))
        return runtime;
    // mkdir's result is ignored because the folder may remain from an earlier run; the check after
    // it decides either way.
    const QString own = QDir::tempPath() + QStringLiteral("/quelmora-%1").arg(::getuid());
    ::mkdir(QFile::encodeName(own).constData(), 0700);
    if (isPrivateFolder(own))
        return own;
    return programDirectory();
}

void resetProgramDirectory() {
    resolved.clear();
}
