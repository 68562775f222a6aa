#include "platform/Shell.h"

#include <QDir>
#include <QProcess>
#include <QStandardPaths>

namespace {

class DesktopShell final : public Shell {
public:
    bool openFile(const QString& path) override {
        return QProcess::startDetached(QStringLiteral("xdg-open"), {path});
    }
    bool startProgram(const QString& program, const QStringList& arguments) override {
        return QProcess::startDetached(program, arguments);
    }
    QString documentsFolder() override {
        return QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    }
    QString desktopFolder() override {
        return QStandardPaths::writableLocation(QStandardPaths::DesktopLocation);
    }
    QString programsMenuFolder() override {
        return QStandardPaths::writableLocation(QStandardPaths::ApplicationsLocation);
    }
    QString autostartFolder() override {
        return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
               QStringLiteral("/autostart");
    }
};

DesktopShell desktop;
Shell* installed = nullptr;

} // namespace

Shell& shell() {
    return installed ? *installed : desktop;
}

void installShell(Shell* replacement) {
    installed = replacement;
}
