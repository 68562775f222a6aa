// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "printing/SheetLayout.h"

#include <QStringList>
#include <optional>

// A sheet of up to eight pictures, laid out by how many there are; no title.
namespace picturesheet {

inline constexpr int maxPictures = 8;

// The message when nothing can be printed: none ticked, or more than eight.
std::optional<QString> refusal(int ticked);

// The cells for `pictures` (file paths, in the order ticked), 1 to 8 of them: one column of
// 1–3 rows, two columns of 2–4 rows; five pictures put the fifth across the bottom line.
sheet::Layout layout(const QStringList& pictures);

// The pictures of `layout` that cannot be read (missing, unreadable or no image), by path:
// they would print as empty cells.
QStringList unreadable(const sheet::Layout& layout);

// Slots per row of the picture grid for a width: the whole part of (width + 25) / 165.
int slotsPerRow(int width);

} // namespace picturesheet
