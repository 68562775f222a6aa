#include "exchange/ContactImport.h"

#include "exchange/CsvFormat.h"
#include "platform/TextCodec.h"
#include "store/ContactDatabase.h"
#include "store/ContactSchema.h"
#include "store/RecordStore.h"
#include "tree/TreeTable.h"

#include <QFile>

namespace contactimport {

namespace {

QString withoutSpaces(QString text) {
    return text.remove(u' ').remove(QChar(0x3000));
}

bool isBlank(const QStringList& row, qsizetype width) {
    for (qsizetype c = 0; c < std::min(width, row.size()); ++c)
        if (!withoutSpaces(row[c]).isEmpty())
            return false;
    return true;
}

} // namespace

Table csvTable(QStringView text) {
    std::vector<QStringList> lines = csv::parse(text);
    Table table;
    if (lines.empty())
        return table;
    table.headers = lines.front();
    table.rows.assign(std::make_move_iterator(lines.begin() + 1),
                      std::make_move_iterator(lines.end()));
    return table;
}

Table readCsv(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return csvTable(textcodec::decodeText(file.readAll()).text);
}

Table sheetTable(const sheetreader::Cells& cells) {
    Table table;
    const QStringList first = cells.empty() ? QStringList() : cells.front();
    int width = 0, empties = 0;
    for (int c = 0; c < sheetreader::maxColumns && empties < 5; ++c) {
        const QString header = withoutSpaces(first.value(c));
        if (header.isEmpty()) {
            ++empties;
        } else {
            width = c + 1;
            empties = 0;
        }
    }
    for (int c = 0; c < width; ++c)
        table.headers << withoutSpaces(first.value(c));
    // The last non-blank row, the scan ending after five blank rows in a row.
    std::size_t last = 0, blanks = 0;
    for (std::size_t r = 0; r < cells.size() && blanks < 5; ++r) {
        if (isBlank(cells[r], width)) {
            ++blanks;
        } else {
            last = r;
            blanks = 0;
        }
    }
    for (std::size_t r = 1; r <= last; ++r) {
        QStringList row = cells[r].mid(0, width);
        while (row.size() < width)
            row << QString();
        table.rows.push_back(row);
    }
    return table;
}

Outcome importTable(ContactDatabase& database, Source source, const Table& table,
                    const QDate& today, const std::function<void(int done, int total)>& progress) {
    Outcome outcome;
    if (!importrules::hasNameHeader(table.headers)) {
        outcome.status = Status::NoNameHeader;
        return outcome;
    }
    if (table.rows.empty()) {
        outcome.status = Status::NoPersons;
        return outcome;
    }
    RecordStore& store = database.store();
    const importrules::ColumnMapper mapper(source, table.headers, today);
    int number = database.nextItemNumber(); // leaves 人际库 selected
    const int group = static_cast<int>(store.maxOf(contact::itemIndex)) + 1;
    const auto total = static_cast<int>(table.rows.size());
    RecordStore::Action action(store);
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
    for (int k = 1; ok && k <= total; ++k) {
        importrules::Person person = mapper.personFrom(table.rows[static_cast<std::size_t>(k - 1)]);
        person.fields.prepend({contact::itemIndex, group + k});
        person.fields.prepend({contact::parentIndex, group});
        person.fields.prepend({contact::itemNumber, ++number});
        ok = store.addRecord(person.fields);
        if (progress && (k % 500 == 0 || k == total))
            progress(k, total);
    }
    ok = ok && treetable::expandPathTo(store, group);
    if (!ok || !action.commit()) {
        outcome.status = Status::WriteFailed;
        return outcome;
    }
    outcome.persons = total;
    outcome.groupIndex = group;
    return outcome;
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
    return {QStringLiteral("导入失败：数据库文件没有改变。"), QStringLiteral("提示")};
}

} // namespace contactimport
