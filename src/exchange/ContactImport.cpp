// SPDX-License-Identifier: GPL-3.0-or-later
#include "exchange/ContactImport.h"

#include "exchange/CsvFormat.h"
#include "exchange/CsvReader.h"
#include "store/ContactDatabase.h"
#include "store/ContactSchema.h"
#include "store/RecordStore.h"
#include "tree/TreeTable.h"

namespace contactimport {

namespace {

// A title or a note may stand above the header row of a list, this many rows at most.
constexpr int headerSearchRows = 10;

// Removes the ASCII space and the ideographic space U+3000, inside the text as well as at its
// ends; tabs stay. The text is taken by value, so the caller's cell is unchanged.
QString withoutSpaces(QString text) {
    return text.remove(u' ').remove(QChar(0x3000));
}

// Cells from width onwards are ignored and cells the row lacks count as empty, so a short row can
// be blank too.
bool isBlank(const QStringList& row, qsizetype width) {
    for (qsizetype c = 0; c < std::min(width, row.size()); ++c)
        if (!withoutSpaces(row[c]).isEmpty())
            return false;
    return true;
}

// The first of the rows that names the person, -1 when none does.
int headerRowOf(const std::vector<QStringList>& rows) {
    for (std::size_t r = 0; r < rows.size() && r < headerSearchRows; ++r)
        if (importrules::hasNameHeader(rows[r]))
            return static_cast<int>(r);
    return -1;
}

struct HeaderChoice {
    QChar separator = u',';
    int row = 0;
};

// The separator under which a header row comes first (and has the most columns); a comma and
// the first row when none has a name header, so that the file is refused for that.
HeaderChoice chooseHeader(const std::function<std::vector<QStringList>(QChar)>& firstRows) {
    HeaderChoice best;
    int bestRow = -1;
    qsizetype bestColumns = 0;
    // Each separator gets its own reading of the same first rows. The comma is tried first and the
    // test below is strict, so it wins a full tie.
    for (QChar separator : {QChar(u','), QChar(u';'), QChar(u'\t')}) {
        const std::vector<QStringList> rows = firstRows(separator);
        const int row = headerRowOf(rows);
        if (row < 0)
            continue;
        const qsizetype columns = rows[static_cast<std::size_t>(row)].size();
        // An earlier header row beats a wider one; columns decide only within the same row. If
        // 姓名;性别;电话 passed as a header under the comma too, it would have one column there and
        // three under the semicolon, which would win.
        if (bestRow < 0 || row < bestRow || (row == bestRow && columns > bestColumns)) {
            best = {separator, row};
            bestRow = row;
            bestColumns = columns;
        }
    }
    return best;
}

} // namespace

bool TableRows::next(QStringList& row) {
    if (next_ >= table_.rows.size())
        return false;
    row = table_.rows[next_++];
    return true;
}

// Counts the rows handed out so far, the current one included.
std::pair<qint64, qint64> TableRows::position() const {
    return {static_cast<qint64>(next_), static_cast<qint64>(table_.rows.size())};
}

CsvFile::CsvFile(const QString& path) : reader_(std::make_unique<CsvReader>(path)) {}

// Defined here because the header only declares CsvReader, and unique_ptr needs the complete type
// to delete it.
CsvFile::~CsvFile() = default;

// Reads the top of the file once per separator, then once more with the chosen one. On success the
// reader stands just past the header row, so next() begins with the first person.
bool CsvFile::open() {
    if (!reader_->open())
        return false;
    const HeaderChoice choice = chooseHeader([this](QChar separator) {
        std::vector<QStringList> rows;
        QStringList row;
        // A failed rewind gives no rows, which merely rules this separator out.
        if (reader_->rewind(separator))
            while (rows.size() < headerSearchRows && reader_->next(row))
                rows.push_back(row);
        return rows;
    });
    // The trials have moved the reader, so it starts again from the top.
    if (!reader_->rewind(choice.separator))
        return false;
    QStringList row;
    // Reads through the header row itself: for row 2 that is three reads, the last of which stays
    // in row. A file that ends sooner without a read error still opens, with empty headers.
    for (int r = 0; r <= choice.row; ++r)
        if (!reader_->next(row))
            return reader_->failure().isEmpty();
    headers_ = row;
    // A quoted value may run across lines only where the record then has all its fields.
    reader_->expect(headers_.size());
    return true;
}

bool CsvFile::next(QStringList& row) {
    return reader_->next(row);
}

QString CsvFile::failure() const {
    return reader_->failure();
}

std::pair<qint64, qint64> CsvFile::position() const {
    // In units of 1024 bytes, because importRows narrows both numbers to int, which a byte count
    // would outgrow from 2 GiB.
    return {reader_->bytesRead() / 1024, reader_->size() / 1024};
}

int CsvFile::looseLines() const {
    return reader_->looseLines();
}

Table readCsv(const QString& path) {
    Table table;
    CsvFile file(path);
    if (!file.open())
        return table;
    table.headers = file.headers();
    QStringList row;
    while (file.next(row))
        table.rows.push_back(row);
    return table;
}

Table csvTable(QStringView text) {
    // The whole text is parsed for each trial and cut to the rows the header search looks at.
    const HeaderChoice choice = chooseHeader([text](QChar separator) {
        std::vector<QStringList> rows = csv::parse(text, separator);
        if (rows.size() > headerSearchRows)
            rows.resize(headerSearchRows);
        return rows;
    });
    std::vector<QStringList> lines = csv::parse(text, choice.separator);
    Table table;
    const auto headerRow = static_cast<std::size_t>(choice.row);
    // Covers an empty text, and guarantees that the iterator one past the header row below is
    // valid.
    if (lines.size() <= headerRow)
        return table;
    table.headers = lines[headerRow];
    table.rows.assign(std::make_move_iterator(lines.begin() + choice.row + 1),
                      std::make_move_iterator(lines.end()));
    return table;
}

Table sheetTable(const sheetreader::Cells& cells, int headerRow) {
    Table table;
    const auto top = static_cast<std::size_t>(headerRow);
    // A header row beyond the sheet gives no cells, hence no width, no headers and no rows.
    const QStringList first = top < cells.size() ? cells[top] : QStringList();
    int width = 0, empties = 0;
    // Empty cells are counted in a run that each filled cell resets. With 姓名, an empty cell, 电话,
    // five empty cells and 备注, the width is 3: the gap stays as an empty header and 备注 is not
    // reached.
    for (int c = 0; c < first.size() && empties < 5; ++c) {
        if (withoutSpaces(first[c]).isEmpty()) {
            ++empties;
        } else {
            width = c + 1;
            empties = 0;
        }
    }
    for (int c = 0; c < width; ++c)
        table.headers << withoutSpaces(first[c]);
    // The last non-blank row, the scan ending after five blank rows in a row.
    std::size_t last = top, blanks = 0;
    // Starts at the header row, so last stays there when only blank rows follow. With the header
    // in row 0, persons in rows 1 and 3 and rows 4 to 8 blank, last is 3 and row 9 is not looked
    // at.
    for (std::size_t r = top; r < cells.size() && blanks < 5; ++r) {
        if (isBlank(cells[r], width)) {
            ++blanks;
        } else {
            last = r;
            blanks = 0;
        }
    }
    // Blank rows between filled ones are kept. Each row is cut or padded to the header's width, so
    // cells and headers match by index.
    for (std::size_t r = top + 1; r <= last && r < cells.size(); ++r) {
        QStringList row = cells[r].mid(0, width);
        while (row.size() < width)
            row << QString();
        table.rows.push_back(row);
    }
    return table;
}

Table workbookTable(const sheetreader::Workbook& workbook) {
    for (const sheetreader::Cells& sheet : workbook.sheets) {
        const std::vector<QStringList> top(
            sheet.begin(), sheet.begin() + static_cast<std::ptrdiff_t>(std::min<std::size_t>(
                                               sheet.size(), headerSearchRows)));
        if (const int row = headerRowOf(top); row >= 0)
            return sheetTable(sheet, row);
    }
    // Without a name header in any sheet, the first sheet is taken from its top row, and the
    // header check in importRows decides on it.
    return workbook.sheets.empty() ? Table() : sheetTable(workbook.sheets.front());
}

// Everything that can refuse the input up front is checked before the first write. From then on
// the group and its persons belong to one action, and each return before the commit leaves the
// database as it was.
Outcome importRows(ContactDatabase& database, Source source, const QStringList& headers, Rows& rows,
                   const QDate& today, const Progress& progress) {
    Outcome outcome;
    const auto failed = [&outcome](Status status, const QString& why = {}) {
        outcome.status = status;
        outcome.failure = why;
        return outcome;
    };
    // Comes before the header check, since an unreadable file has no headers either and would be
    // refused for the wrong reason.
    if (!rows.failure().isEmpty())
        return failed(Status::ReadFailed, rows.failure());
    if (!importrules::hasNameHeader(headers))
        return failed(Status::NoNameHeader);
    QStringList row;
    // The first person is read ahead, so a list without persons does not create an empty group.
    if (!rows.next(row))
        return rows.failure().isEmpty() ? failed(Status::NoPersons)
                                        : failed(Status::ReadFailed, rows.failure());
    RecordStore& store = database.store();
    const importrules::ColumnMapper mapper(headers, today);
    int number = database.nextItemNumber(); // leaves 人际库 selected
    // One above the greatest index in use. If that is 120, the group gets 121 and its persons 122,
    // 123 and so on, through group + k below.
    const int group = static_cast<int>(store.maxOf(contact::itemIndex)) + 1;
    RecordStore::Action action(store);
    // The group record comes first, at top level with parent -1; the persons then name its index
    // as their parent.
    bool ok = store.addBlankRecord() &&
              store.writeFields(
                  {{contact::parentIndex, -1},
                   {contact::itemIndex, group},
                   {contact::itemName, source == Source::Csv ? QStringLiteral("新导入通讯簿")
                                                             : QStringLiteral("新导入Excel名单")},
                   {contact::itemNumber, number},
                   {contact::iconIndex, contact::GroupIcon},
                   {contact::selectedIconIndex, contact::GroupIcon + 1}});
    // Each new record holds the greatest number so far: the next one is one above it.
    int k = 0;
    // The body runs before the next read because row already holds the first person.
    do {
        importrules::Person person = mapper.personFrom(row);
        ++k;
        person.fields.prepend({contact::itemIndex, group + k});
        person.fields.prepend({contact::parentIndex, group});
        person.fields.prepend({contact::itemNumber, ++number});
        ok = store.addRecord(person.fields);
        // Called after every 500 persons, with no closing call at the end. The unit is that of the
        // row source: rows for a table, kilobytes for a CSV file.
        if (progress && k % 500 == 0) {
            const auto [done, total] = rows.position();
            progress(static_cast<int>(done), static_cast<int>(total));
        }
    } while (ok && rows.next(row));
    // next() returns false both at the end and on a read error, so the reason is checked before
    // the commit; otherwise a half-read list would be kept.
    if (ok && !rows.failure().isEmpty())
        return failed(Status::ReadFailed, rows.failure()); // the action rolls back
    // Done within the action, so a failure here undoes the import as well.
    ok = ok && treetable::expandPathTo(store, group);
    if (!ok || !action.commit())
        return failed(Status::WriteFailed);
    outcome.persons = k;
    outcome.groupIndex = group;
    return outcome;
}

Outcome importTable(ContactDatabase& database, Source source, const Table& table,
                    const QDate& today, const Progress& progress) {
    // Holds only a reference to the table, which outlives it for the length of this call.
    TableRows rows(table);
    return importRows(database, source, table.headers, rows, today, progress);
}

std::pair<QString, QString> refusalMessage(Source source, const Outcome& outcome) {
    // A read failure carries its own text; the other outcomes are worded by status alone.
    if (outcome.status == Status::ReadFailed)
        return {outcome.failure, QStringLiteral("提示")};
    return refusalMessage(source, outcome.status);
}

std::pair<QString, QString> refusalMessage(Source source, Status status) {
    const QString kind = source == Source::Csv ? QStringLiteral("CSV") : QStringLiteral("Excel");
    if (status == Status::NoNameHeader) {
        const QString first =
            source == Source::Csv
                ? QStringLiteral("CSV文件首行必须含有 “姓名”表头或 “名”表头才能导入人际库，")
                : QStringLiteral("Excel文件首行必须含有 “姓名”表头 或 “名”表头才能导入人际库，");
        return {first + u'\n' +
                    QStringLiteral("您要导入的%1文件未满足上述条件，导入失败。").arg(kind),
                QStringLiteral("提示：")};
    }
    if (status == Status::NoPersons)
        return {QStringLiteral("您要导入的%1文件仅含有表头而没有人员名单，不能导入。").arg(kind),
                QStringLiteral("提示")};
    // Reached for the remaining statuses. For a failed write the sentence holds because the
    // uncommitted action is rolled back.
    return {QStringLiteral("导入失败：数据库文件没有改变。"), QStringLiteral("提示")};
}

// The count is inserted as given, so it is for the caller to leave the note out when there are no
// such lines.
QString looseLinesNote(int lines) {
    return QStringLiteral("有 %1 行的双引号不成对，这些行已按分隔符逐个分列读入，引号保留在值中。"
                          "请检查这些人员的资料。")
        .arg(lines);
}

} // namespace contactimport
