#pragma once

#include "printing/SheetLayout.h"

class QPagedPaintDevice;
class QPainter;

// Draws a sheet on one page: the title in 宋体 40 centred on top, the table scaled to the page
// width (and down to the page height when it is taller), texts as real text.
namespace sheetpainter {

// The page margins of both sheets, in millimetres: left, top, right, bottom.
void setMargins(QPagedPaintDevice& device);

void paint(QPainter& painter, const sheet::Layout& layout);

// The sheet as a one-page PDF at `path`; false when the file could not be written.
bool writePdf(const sheet::Layout& layout, const QString& path);

} // namespace sheetpainter
