// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "exchange/ImportRules.h"
#include "exchange/SheetReader.h"

#include <QDate>
#include <QStringList>
#include <functional>
#include <memory>
#include <vector>

class ContactDatabase;
class CsvReader;

// Address books and name lists brought into the open database as a new top-level group
// ("新导入通讯簿" / "新导入Excel名单"), all or nothing.
namespace contactimport {

using importrules::Source;
using Progress = std::function<void(int done, int total)>;

// Where the persons' lines or rows come from, one at a time.
class Rows {
public:
    virtual ~Rows() = default;
    // The next line or row; false at the end or when reading failed.
    virtual bool next(QStringList& row) = 0;
    // Why reading stopped early; empty when it did not.
    virtual QString failure() const { return {}; }
    // How far reading is, in any unit: done of total.
    virtual std::pair<qint64, qint64> position() const = 0;
};

// The headers and the persons' lines or rows of a file held in memory.
struct Table {
    QStringList headers;
    std::vector<QStringList> rows;
};

class TableRows : public Rows {
public:
    explicit TableRows(const Table& table) : table_(table) {}
    bool next(QStringList& row) override;
    std::pair<qint64, qint64> position() const override;

private:
    const Table& table_;
    std::size_t next_ = 0;
};

// A CSV file opened for import: its encoding and separator found, the header row found within
// its first ten lines (a title may stand above it), the persons' lines read as a stream.
class CsvFile : public Rows {
public:
    explicit CsvFile(const QString& path);
    ~CsvFile() override;
    // False, with failure(), when the file cannot be read at all.
    bool open();
    const QStringList& headers() const { return headers_; }
    bool next(QStringList& row) override;
    QString failure() const override;
    std::pair<qint64, qint64> position() const override;
    // Lines read without quotes because theirs did not pair up.
    int looseLines() const;

private:
    std::unique_ptr<CsvReader> reader_;
    QStringList headers_;
};

// A whole CSV file as a table; an empty one when it cannot be read.
Table readCsv(const QString& path);
// A CSV text as a table (tests and small texts): separator and header row found as for a file.
Table csvTable(QStringView text);
// A sheet's cells by the list's rules: the header row's cells with spaces removed up to five
// empty cells past the last, the rows below it up to the last non-blank one, five blank rows
// ending the list.
Table sheetTable(const sheetreader::Cells& cells, int headerRow = 0);
// The list of a workbook: the first sheet with a name header within its first ten rows.
Table workbookTable(const sheetreader::Workbook& workbook);

enum class Status { Imported, NoNameHeader, NoPersons, ReadFailed, WriteFailed };

struct Outcome {
    Status status = Status::Imported;
    int persons = 0;
    int groupIndex = -1; // 项目索引 of the new group
    QString failure;     // why reading failed
};

// Checks the headers and writes the group and its persons in one action.
Outcome importRows(ContactDatabase& database, Source source, const QStringList& headers, Rows& rows,
                   const QDate& today, const Progress& progress = {});
Outcome importTable(ContactDatabase& database, Source source, const Table& table,
                    const QDate& today, const Progress& progress = {});

// What the user is told of a refused file, and the caption.
std::pair<QString, QString> refusalMessage(Source source, const Outcome& outcome);
std::pair<QString, QString> refusalMessage(Source source, Status status);
// What the user is told after a CSV import in which lines were read without their quotes.
QString looseLinesNote(int lines);

} // namespace contactimport
