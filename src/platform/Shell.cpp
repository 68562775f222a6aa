// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/Shell.h"

#include "platform/MimeApps.h"
#include "platform/StringArrayText.h"

#include <QDir>
#include <QProcess>
#include <QStandardPaths>

namespace {

// Connects the program to the desktop through detached processes, Qt's standard folders and the
// gsettings tool. Callers reach it through shell(), which hands out the single static instance
// here unless installShell() has put another in its place. Favourites are read and written by
// running gsettings and converting its text with stringarraytext, and only when the session names
// GNOME as its desktop.
class DesktopShell final : public Shell {
public:
    bool openFile(const QString& path) override {
        // True means that xdg-open was started, not that the file was opened.
        return QProcess::startDetached(QStringLiteral("xdg-open"), {path});
    }
    bool hasProgramFor(const QString& path) override {
        return mimeapps::anyProgramFor(path, mimeapps::sessionFolders());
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
    QStringList applicationFolders() override {
        return QStandardPaths::standardLocations(QStandardPaths::ApplicationsLocation);
    }
    // GNOME keeps its dash in a setting; other desktops keep none the program can change.
    std::optional<QStringList> favourites() override {
        if (!onGnome())
            return std::nullopt;
        QByteArray output;
        if (!runSettings({QStringLiteral("get"), gnomeShell, favouritesKey}, &output))
            return std::nullopt;
        // Output that is not a list of strings also ends as nullopt, so callers cannot tell it
        // from a desktop without favourites.
        return stringarraytext::parse(QString::fromUtf8(output));
    }
    bool setFavourites(const QStringList& ids) override {
        return onGnome() && runSettings({QStringLiteral("set"), gnomeShell, favouritesKey,
                                         stringarraytext::format(ids)},
                                        nullptr);
    }

private:
    const QString gnomeShell = QStringLiteral("org.gnome.shell");
    const QString favouritesKey = QStringLiteral("favorite-apps");

    static bool onGnome() {
        // The variable may hold several names: "ubuntu:GNOME" splits into two and matches on the
        // second.
        const QStringList desktops =
            qEnvironmentVariable("XDG_CURRENT_DESKTOP").split(u':', Qt::SkipEmptyParts);
        return desktops.contains(QStringLiteral("GNOME"), Qt::CaseInsensitive);
    }
    // The desktop's settings tool, its arguments passed as they are (no shell).
    static bool runSettings(const QStringList& arguments, QByteArray* output) {
        QProcess tool;
        tool.start(QStringLiteral("gsettings"), arguments);
        // Blocks the caller for up to five seconds. The wait also fails when the tool cannot be
        // started, so the exit status and code are only looked at after a finished run.
        if (!tool.waitForFinished(5000) || tool.exitStatus() != QProcess::NormalExit ||
            tool.exitCode() != 0)
            return false;
        if (output)
            *output = tool.readAllStandardOutput();
        return true;
    }
};

DesktopShell desktop;
Shell* installed = nullptr;

} // namespace

Shell& shell() {
    // Looked up on each call, so a replacement takes effect at once for callers that do not keep
    // the reference.
    return installed ? *installed : desktop;
}

void installShell(Shell* replacement) {
    // Only the pointer is kept: the replacement must outlive its use, or be taken out with nullptr
    // first.
    installed = replacement;
}
