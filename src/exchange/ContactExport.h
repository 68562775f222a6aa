// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/TextCodec.h"

#include <QDate>
#include <QString>
#include <QStringList>
#include <functional>
#include <vector>

class RecordStore;
class RecordView;

// Chosen fields of chosen persons as a table: the export page's 54 items, the values as a
// person reads them, and the CSV text of it.
namespace contactexport {

struct Item {
    QString text; // the column's header
    int number;   // the field's position (1-based), or ageItem
};
inline constexpr int ageItem = 10000;

// The 54 items in list order.
const std::vector<Item>& items();
// The items whose texts are given (in list order); unknown texts are left out.
std::vector<Item> itemsNamed(const QStringList& texts);

// The value of one item for `record`.
QString valueOf(const RecordView& record, int number, const QDate& today);

// The header row, then one row per entry of `scope` (项目编号) whose record is still there: the
// first record with that number. No rows at all when no item is chosen.
std::vector<QStringList> rowsOf(RecordStore& store, const std::vector<int>& scope,
                                const std::vector<Item>& chosen, const QDate& today,
                                const std::function<void(int done, int total)>& progress = {});

// The rows as CSV (a field with a comma, quote or line break between quotes), lines joined by
// CRLF without a final line break, in GB18030 or in UTF-8 with a byte-order mark (which
// LibreOffice, mail programs and Excel all recognise).
QByteArray csvBytes(const std::vector<QStringList>& rows,
                    textcodec::Encoding encoding = textcodec::Encoding::Gb18030);
// Writes the CSV bytes whole or not at all (wholefile::write); false with the reason in `error`.
bool writeCsv(const QString& path, const std::vector<QStringList>& rows, QString* error,
              textcodec::Encoding encoding = textcodec::Encoding::Gb18030);

} // namespace contactexport
