#include "support/RecordingShell.h"

#include "support/TestFiles.h"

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

bool RecordingShell::startProgram(const QString& program, const QStringList& arguments) {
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
    return testfiles::homePath(QStringLiteral("applications"));
}
QString RecordingShell::autostartFolder() {
    return testfiles::homePath(QStringLiteral("autostart"));
}
