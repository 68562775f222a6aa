// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/Shell.h"

#include <QStringList>

// A shell whose special folders lie inside the test's program directory (the programs menu in
// the test's XDG_DATA_HOME) and which only records what it was asked to open or start. Installs
// itself for its lifetime.
class RecordingShell final : public Shell {
public:
    RecordingShell();
    ~RecordingShell() override;

    QStringList opened;
    QStringList started;

    bool openFile(const QString& path) override;
    // False for the files whose suffix is in `unopenableSuffixes`.
    bool hasProgramFor(const QString& path) override;
    QStringList unopenableSuffixes;
    bool startProgram(const QString& program, const QStringList& arguments) override;
    QString documentsFolder() override;
    QString desktopFolder() override;
    QString programsMenuFolder() override;
    QString autostartFolder() override;
    // The user's programs folder and a stand-in for the system's.
    QStringList applicationFolders() override;
    std::optional<QStringList> favourites() override { return favouriteIds; }
    bool setFavourites(const QStringList& ids) override;

    // The desktop's favourites; nothing for a desktop without any.
    std::optional<QStringList> favouriteIds;
    bool favouritesWritable = true;
};
