// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

// Where a database keeps what its last sync with a server agreed on: a table pair beside it,
// "<name>-同步.edb/.edt", under the database's own key (a password change re-keys it too).
namespace syncstate {

QString pathOf(const QString& databasePath);
inline QString alias() {
    return QStringLiteral("同步状态");
}

} // namespace syncstate
