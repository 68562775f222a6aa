#include "platform/ProgramDirectory.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace {
QString resolved;
}

QString programDirectory() {
    if (!resolved.isEmpty())
        return resolved;
    QString dir = qEnvironmentVariable("QUELMORA_HOME");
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
    QDir().mkpath(dir);
    resolved = QDir(dir).absolutePath();
    return resolved;
}

void resetProgramDirectory() {
    resolved.clear();
}
