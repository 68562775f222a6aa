// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <QStringList>
#include <vector>

// Writes one worksheet of text cells as a workbook: .xls (BIFF8 in an OLE2 compound file) or
// .xlsx. The file at `path` is replaced only once the new one is complete.
namespace xlswriter {

// The most rows an .xls worksheet holds.
inline constexpr int maxXlsRows = 65536;

// Row 1 first. False, with a reason in `error`, when the workbook could not be written.
bool writeXls(const QString& path, const std::vector<QStringList>& rows, QString* error);
bool writeXlsx(const QString& path, const std::vector<QStringList>& rows, QString* error);

} // namespace xlswriter
