// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QIcon>
#include <QImage>
#include <QString>

namespace relatedfiles {

constexpr int thumbnailSize = 64;

// The picture of a file on a 64×64 white canvas with a one-pixel frame, fitted without
// distortion; a missing or unreadable file gives the empty framed canvas. Safe from any thread.
QImage thumbnail(const QString& path);
// The desktop's icon for the file's type (a folder gets the folder icon). User-interface thread.
QIcon fileIcon(const QString& path);

} // namespace relatedfiles
