#include "exchange/ImportCommand.h"

#include "exchange/ContactImport.h"
#include "exchange/LongWork.h"
#include "platform/Clock.h"
#include "platform/Dialogs.h"
#include "platform/Shell.h"

int importContacts(ContactDatabase& database, importrules::Source source, QWidget* parent) {
    using importrules::Source;
    const bool csvFile = source == Source::Csv;
    const QString path = dialogs().openFileName(
        csvFile ? QStringLiteral("导入CSV通讯簿") : QStringLiteral("导入Excel名单"),
        shell().documentsFolder(),
        csvFile ? QStringLiteral("CSV文件(*.csv)|*.csv")
                : QStringLiteral("Excel文件(*.xls;*.xlsx)|*.xls;*.xlsx"));
    if (path.isEmpty())
        return -1;
    contactimport::Table table;
    if (csvFile) {
        table = contactimport::readCsv(path);
    } else {
        // A workbook that cannot be read has no headers, as an empty sheet.
        table = contactimport::sheetTable(
            sheetreader::readFirstSheet(path).value_or(sheetreader::Cells()));
    }
    contactimport::Outcome outcome;
    {
        LongWork work(QStringLiteral("正在导入…"), static_cast<int>(table.rows.size()), parent);
        outcome =
            contactimport::importTable(database, source, table, Clock::today(), work.progress());
    }
    if (outcome.status != contactimport::Status::Imported) {
        const auto [text, caption] = contactimport::refusalMessage(source, outcome.status);
        dialogs().showMessage(text, caption);
        return -1;
    }
    return outcome.groupIndex;
}
