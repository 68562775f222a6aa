// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <QStringList>
#include <optional>

// The desktop shell: special folders and starting programs. Nothing else in the program opens
// files or starts programs, so tests can see what would have been opened.
class Shell {
public:
    virtual ~Shell() = default;

    // Opens a file with the program the desktop associates with it.
    virtual bool openFile(const QString& path) = 0;
    // Whether the desktop associates any program with the file's type.
    virtual bool hasProgramFor(const QString& path) = 0;
    // Starts `program` with `arguments` as separate arguments (never through a shell).
    virtual bool startProgram(const QString& program, const QStringList& arguments) = 0;

    virtual QString documentsFolder() = 0;
    virtual QString desktopFolder() = 0;
    virtual QString programsMenuFolder() = 0; // where the desktop's menu looks for .desktop files
    virtual QString autostartFolder() = 0;
    // Every folder the desktop reads program entries from, the user's own first.
    virtual QStringList applicationFolders() = 0;
    // The desktop-file ids of the desktop's favourites (its dock or dash), or nothing where the
    // desktop keeps none the program can change.
    virtual std::optional<QStringList> favourites() = 0;
    virtual bool setFavourites(const QStringList& ids) = 0;
};

// The shell in force: the desktop's (xdg-open, XDG folders) unless a test installed another.
Shell& shell();
// Installs `replacement` (not owned); nullptr restores the desktop's shell.
void installShell(Shell* replacement);
