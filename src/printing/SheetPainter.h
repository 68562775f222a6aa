// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "printing/SheetLayout.h"

class QPagedPaintDevice;
class QPainter;

// Draws a sheet: the title in 宋体 40 centred on top, the table scaled to the page width, texts
// as real text. A flowing sheet's rows grow to their text and run on over further pages (the
// first line repeated); any other sheet is scaled down to one page when it is taller.
namespace sheetpainter {

// The page margins of both sheets, in millimetres: left, top, right, bottom.
void setMargins(QPagedPaintDevice& device);

void paint(QPainter& painter, const sheet::Layout& layout);

// The sheet as a PDF at `path`; false when the file could not be written.
bool writePdf(const sheet::Layout& layout, const QString& path);

} // namespace sheetpainter
