// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "exchange/SheetReader.h"

#include <QByteArrayView>

// The workbook stream of an .xls file (BIFF8, Excel 97 and later: the "Workbook" stream of its
// compound file) read as worksheets of cell texts.
namespace biffreader {

// Progress counts bytes of the stream. Older BIFF versions, encrypted and damaged streams come
// back as an error text.
sheetreader::ReadResult readStream(QByteArrayView stream,
                                   const sheetreader::Progress& progress = {});

} // namespace biffreader
