// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <QStringList>

// Looking for a planted name in the clear, for the tests of encrypted databases.
namespace plaintext {

// Six random Chinese characters, made at run time so that neither a source nor a test program
// holds them.
QString makeMarker();
// Files under `folder` (recursively, links not followed, regular files only) holding `marker`
// in the clear as UTF-8, GB18030 or UTF-16LE; `except` (absolute paths) left out.
QStringList filesHolding(const QString& marker, const QString& folder,
                         const QStringList& except = {});

} // namespace plaintext
