#include "cli/CliSupport.h"
#include "cli/OpenAsProgram.h"
#include "exchange/ContactExport.h"
#include "exchange/ContactImport.h"
#include "exchange/SheetReader.h"
#include "exchange/XlsWriter.h"
#include "platform/Clock.h"

namespace {

constexpr int usageError = 2;

// Prints how many persons came in; a refused or unreadable file says why on standard error.
int reportImport(contactimport::Source source, const contactimport::Outcome& outcome,
                 int looseLines = 0) {
    if (outcome.status != contactimport::Status::Imported) {
        cli::err(contactimport::refusalMessage(source, outcome).first);
        return 1;
    }
    if (looseLines > 0)
        cli::err(contactimport::looseLinesNote(looseLines));
    cli::out(QString::number(outcome.persons));
    return 0;
}

// --items 姓名,个人电邮1 and --scope 5,7 of the export commands.
bool takeExportChoice(QStringList& args, std::vector<contactexport::Item>& items,
                      std::vector<int>& scope) {
    const std::optional<QString> itemText = cli::takeOption(args, QStringLiteral("--items"));
    const std::optional<QString> scopeText = cli::takeOption(args, QStringLiteral("--scope"));
    if (!itemText || !scopeText)
        return false;
    const QStringList names = itemText->split(u',', Qt::SkipEmptyParts);
    items = contactexport::itemsNamed(names);
    if (items.size() != static_cast<std::size_t>(names.size())) {
        cli::err(QStringLiteral("未知的导出项目：") + *itemText);
        return false;
    }
    for (const QString& n : scopeText->split(u',', Qt::SkipEmptyParts)) {
        bool ok = false;
        scope.push_back(n.toInt(&ok));
        if (!ok) {
            cli::err(QStringLiteral("项目编号应为数字：") + n);
            return false;
        }
    }
    return true;
}

int exportTo(QStringList args, const QString& usage,
             bool (*write)(const QString&, const std::vector<QStringList>&, QString*)) {
    if (!cli::takeToday(args))
        return usageError;
    std::vector<contactexport::Item> items;
    std::vector<int> scope;
    if (!takeExportChoice(args, items, scope)) {
        cli::err(QStringLiteral("用法: quelmora-cli ") + usage);
        return usageError;
    }
    cli::DatabaseSession session;
    if (const int code = session.open(args, 2, usage))
        return code;
    const std::vector<QStringList> rows =
        contactexport::rowsOf(session.store, scope, items, Clock::today());
    QString error;
    if (!write(args[1], rows, &error)) {
        cli::err(error);
        return 1;
    }
    return 0;
}

bool writeWorkbook(const QString& path, const std::vector<QStringList>& rows, QString* error) {
    return path.endsWith(QStringLiteral(".xlsx"), Qt::CaseInsensitive)
               ? xlswriter::writeXlsx(path, rows, error)
               : xlswriter::writeXls(path, rows, error);
}

} // namespace

namespace cli {

int importCsv(QStringList args) {
    if (!takeToday(args))
        return usageError;
    DatabaseSession session;
    if (const int code = session.open(
            args, 2,
            QStringLiteral("import-csv FILE CSV [--today YYYY-MM-DD] [--password-file F|-]")))
        return code;
    contactimport::CsvFile file(args[1]);
    if (!file.open()) {
        err(file.failure());
        return 1;
    }
    const contactimport::Outcome outcome = contactimport::importRows(
        session.db, contactimport::Source::Csv, file.headers(), file, Clock::today());
    return reportImport(contactimport::Source::Csv, outcome, file.looseLines());
}

int importXls(QStringList args) {
    if (!takeToday(args))
        return usageError;
    DatabaseSession session;
    if (const int code = session.open(
            args, 2,
            QStringLiteral("import-xls FILE XLS|XLSX [--today YYYY-MM-DD] [--password-file F|-]")))
        return code;
    const sheetreader::ReadResult read = sheetreader::readWorkbook(args[1]);
    if (!read.workbook) {
        err(read.error);
        return 1;
    }
    return reportImport(contactimport::Source::Excel,
                        contactimport::importTable(session.db, contactimport::Source::Excel,
                                                   contactimport::workbookTable(*read.workbook),
                                                   Clock::today()));
}

int exportCsv(QStringList args) {
    return exportTo(std::move(args),
                    QStringLiteral("export-csv FILE OUT.csv --items 姓名,… --scope 项目编号,… "
                                   "[--today YYYY-MM-DD] [--password-file F|-]"),
                    &contactexport::writeCsv);
}

int exportXls(QStringList args) {
    return exportTo(std::move(args),
                    QStringLiteral("export-xls FILE OUT.xls|OUT.xlsx --items 姓名,… --scope "
                                   "项目编号,… [--today YYYY-MM-DD] [--password-file F|-]"),
                    &writeWorkbook);
}

} // namespace cli
