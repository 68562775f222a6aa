// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

// The picture dialogs' common parts.
namespace imagefiles {

// "图片|*.bmp;*.gif;*.jpg;…": every image format this Qt can read, under `description`.
QString openFilter(const QString& description = QStringLiteral("图片"));
// The desktop's pictures folder (the documents folder when it has none).
QString startFolder();

} // namespace imagefiles
