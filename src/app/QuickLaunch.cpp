// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/QuickLaunch.h"

#include "app/Shortcuts.h"
#include "platform/Shell.h"

#include <QDir>
#include <QFile>

namespace quicklaunch {

namespace {

// Says that an entry exists only for the favourites, so that taking them back removes it.
const QString quickLaunchMark = QStringLiteral("X-Quelmora-For=quick-launch");

// The first folder in the shell's order that holds the entry wins. An empty string means that no
// folder has one.
QString installedEntry() {
    for (const QString& folder : shell().applicationFolders()) {
        const QString path = QDir(folder).filePath(shortcuts::desktopFileId);
        if (QFile::exists(path))
            return path;
    }
    return QString();
}

QString ownEntry() {
    return QDir(shell().programsMenuFolder()).filePath(shortcuts::desktopFileId);
}

} // namespace

bool offered() {
    return shell().favourites().has_value();
}

bool isPresent() {
    const std::optional<QStringList> favourites = shell().favourites();
    // A favourite without an entry counts as absent, since the desktop has nothing to show for it.
    return favourites && favourites->contains(shortcuts::desktopFileId) &&
           !installedEntry().isEmpty();
}

bool setPresent(bool wanted, const QString& target, const QString& iconPath) {
    std::optional<QStringList> favourites = shell().favourites();
    if (!favourites)
        return false;
    const bool listed = favourites->contains(shortcuts::desktopFileId);
    if (wanted) {
        // Remembered so that a later failure removes only an entry made by this call, never one
        // that was there before.
        const bool needsEntry = installedEntry().isEmpty();
        if (needsEntry && !shortcuts::create(shell().programsMenuFolder(), shortcuts::desktopFileId,
                                             target, iconPath, quickLaunchMark))
            return false;
        // Already a favourite: the entry was the only part that could be missing.
        if (listed)
            return true;
        favourites->append(shortcuts::desktopFileId);
        if (shell().setFavourites(*favourites))
            return true;
        if (needsEntry)
            QFile::remove(ownEntry());
        return false;
    }
    // The favourites change first. If that fails, the entry stays and the listed favourite still
    // works.
    if (listed) {
        favourites->removeAll(shortcuts::desktopFileId);
        if (!shell().setFavourites(*favourites))
            return false;
    }
    // An entry without the mark was put there for another purpose and is kept.
    if (shortcuts::hasMark(ownEntry(), quickLaunchMark))
        QFile::remove(ownEntry());
    return true;
}

} // namespace quicklaunch
