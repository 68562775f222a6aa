// SPDX-License-Identifier: GPL-3.0-or-later
#include "store/SyncStatePath.h"

#include <QDir>
#include <QFileInfo>

namespace syncstate {

// Builds the sync pair's .edb path from the database's file name, staying in the same folder.
QString pathOf(const QString& databasePath) {
    const QFileInfo info(databasePath);
    QString name = info.fileName();
    // Without this, "Shop.EDB" would give "Shop.EDB-同步.edb"; now "Shop.EDB" and "Shop" both give
    // "Shop-同步.edb".
    if (name.endsWith(QStringLiteral(".edb"), Qt::CaseInsensitive))
        name.chop(4);
    return info.dir().filePath(name + QStringLiteral("-同步.edb"));
}

} // namespace syncstate
