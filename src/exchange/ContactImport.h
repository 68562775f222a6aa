#pragma once

#include "exchange/ImportRules.h"
#include "exchange/SheetReader.h"

#include <QDate>
#include <QStringList>
#include <functional>
#include <vector>

class ContactDatabase;

// Address books and name lists brought into the open database as a new top-level group
// ("新导入通讯簿" / "新导入Excel名单"), all or nothing.
namespace contactimport {

using importrules::Source;

// The headers and the persons' lines or rows of a file.
struct Table {
    QStringList headers;
    std::vector<QStringList> rows;
};

// A CSV file: its encoding found (UTF-8 with or without BOM, UTF-16 with BOM, else GB18030)
// and read as CSV; a file that cannot be read is an empty table.
Table readCsv(const QString& path);
Table csvTable(QStringView text);
// A sheet's cells by the list's rules: row 1's headers with spaces removed up to five empty
// cells past the last, the rows up to the last non-blank one, five blank rows ending the list.
Table sheetTable(const sheetreader::Cells& cells);

enum class Status { Imported, NoNameHeader, NoPersons, WriteFailed };

struct Outcome {
    Status status = Status::Imported;
    int persons = 0;
    int groupIndex = -1; // 项目索引 of the new group
};

// Checks the table and writes the group and its persons in one action.
Outcome importTable(ContactDatabase& database, Source source, const Table& table,
                    const QDate& today,
                    const std::function<void(int done, int total)>& progress = {});

// What the user is told of a refused file, and the caption.
std::pair<QString, QString> refusalMessage(Source source, Status status);

} // namespace contactimport
