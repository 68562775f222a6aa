// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/CliSupport.h"
#include "cli/OpenAsProgram.h"
#include "exchange/ContactExport.h"
#include "exchange/ContactImport.h"
#include "exchange/ScopeList.h"
#include "exchange/SheetReader.h"
#include "exchange/XlsWriter.h"
#include "platform/Clock.h"
#include "platform/TextCodec.h"
#include "platform/WholeFile.h"
#include "store/ContactSchema.h"

#include <QFile>
#include <functional>

namespace {

// These commands import persons from CSV files and Excel workbooks and export chosen persons to
// them. Both imports end in reportImport, which turns the outcome into output and an exit code.
// Both exports run through exportTo, which does everything but the file format; that comes in as a
// Writer. Options are checked before the database is opened, and the output path before persons
// are read, so a mistake is reported before the longer work starts.
constexpr int usageError = 2;

// Prints how many persons came in; a refused or unreadable file says why on standard error.
int reportImport(contactimport::Source source, const contactimport::Outcome& outcome,
                 int looseLines = 0) {
    if (outcome.status != contactimport::Status::Imported) {
        cli::err(contactimport::refusalMessage(source, outcome).first);
        return 1;
    }
    // The note goes to standard error, so standard output holds nothing but the number of persons.
    // The Excel import passes no count, and the default of 0 keeps it silent.
    if (looseLines > 0)
        cli::err(contactimport::looseLinesNote(looseLines));
    cli::out(QString::number(outcome.persons));
    return 0;
}

using Writer = std::function<bool(const QString&, const std::vector<QStringList>&, QString*)>;

// The persons of --scope 3,6-10,12 or of --scope-file FILE (the same, also across lines).
std::optional<std::vector<scopelist::Range>> takeScope(QStringList& args) {
    // Both options are taken before they are compared, so neither stays behind among the plain
    // arguments.
    const std::optional<QString> scopeText = cli::takeOption(args, QStringLiteral("--scope"));
    const std::optional<QString> scopeFile = cli::takeOption(args, QStringLiteral("--scope-file"));
    // Equal means both were given or neither was; exactly one is wanted.
    if (scopeText.has_value() == scopeFile.has_value()) {
        cli::err(QStringLiteral("请给出 --scope 或 --scope-file 之一。"));
        return std::nullopt;
    }
    QString text;
    if (scopeText) {
        text = *scopeText;
    } else {
        QFile file(*scopeFile);
        if (!file.open(QIODevice::ReadOnly)) {
            cli::err(QStringLiteral("无法读取范围文件：") + *scopeFile + QStringLiteral("（") +
                     file.errorString() + QStringLiteral("）"));
            return std::nullopt;
        }
        // From here on the file's text goes the same way as the text of --scope, so both accept
        // the same notation.
        text = textcodec::decodeText(file.readAll()).text;
    }
    QString error;
    std::optional<std::vector<scopelist::Range>> ranges = scopelist::parse(text, &error);
    if (!ranges)
        cli::err(error);
    return ranges;
}

// --items 姓名,个人电邮1 of the export commands.
bool takeItems(QStringList& args, std::vector<contactexport::Item>& items) {
    const std::optional<QString> itemText = cli::takeOption(args, QStringLiteral("--items"));
    // Silent, because the caller prints the usage text after any false.
    if (!itemText)
        return false;
    // Empty parts are dropped, so a doubled or trailing comma does not count as an unknown name.
    const QStringList names = itemText->split(u',', Qt::SkipEmptyParts);
    items = contactexport::itemsNamed(names);
    // Fewer items than names means that some name was not recognised: three names giving two items
    // refuses the whole list, rather than exporting with a column missing.
    if (items.size() != static_cast<std::size_t>(names.size())) {
        cli::err(QStringLiteral("未知的导出项目：") + *itemText);
        return false;
    }
    return true;
}

// Runs an export from options to written file; `write` is called once, at the very end. The order
// is needed: the clock is fixed before the rows are built with today's date, and the options are
// taken out before the open counts two plain arguments.
int exportTo(QStringList args, const QString& usage, const Writer& write) {
    if (!cli::takeToday(args))
        return usageError;
    std::vector<contactexport::Item> items;
    if (!takeItems(args, items))
        return cli::wrongUsage(usage);
    const std::optional<std::vector<scopelist::Range>> ranges = takeScope(args);
    // takeScope has already said what was wrong, so the usage text follows that message.
    if (!ranges)
        return cli::wrongUsage(usage);
    cli::DatabaseSession session;
    if (const int code = session.open(args, 2, usage))
        return code;
    if (session.ownsOutput(args[1]))
        return 1;
    // Nothing is read for a file that could not be written anyway.
    if (const QString refused = wholefile::refusal(args[1]); !refused.isEmpty()) {
        cli::err(wholefile::failure(args[1], refused));
        return 1;
    }
    session.store.selectTable(ContactDatabase::alias());
    QString error;
    // The ranges are held against the last number given out, one below the next free one. That
    // needs the contact table selected just above. A scope that does not expand is a usage error,
    // although the database is open by now.
    const std::optional<std::vector<int>> scope =
        scopelist::expand(*ranges, nextItemNumber(session.store) - 1, &error);
    if (!scope) {
        cli::err(error);
        return usageError;
    }
    // All rows are gathered before the writer is called, so the output file is not touched while
    // persons are still being read.
    const std::vector<QStringList> rows =
        contactexport::rowsOf(session.store, *scope, items, Clock::today());
    if (!write(args[1], rows, &error)) {
        cli::err(error);
        return 1;
    }
    return 0;
}

// Only the ending decides, in upper or lower case: "A.XLSX" becomes an xlsx workbook, while any
// other name, even one with no ending, gets the older xls format.
bool writeWorkbook(const QString& path, const std::vector<QStringList>& rows, QString* error) {
    return path.endsWith(QStringLiteral(".xlsx"), Qt::CaseInsensitive)
               ? xlswriter::writeXlsx(path, rows, error)
               : xlswriter::writeXls(path, rows, error);
}

} // namespace

namespace cli {

int importCsv(QStringList args) {
    DatabaseSession session;
    if (const int code = session.openOnToday(
            args, 2,
            QStringLiteral("import-csv FILE CSV [--today YYYY-MM-DD] [--password-file F|-]")))
        return code;
    contactimport::CsvFile file(args[1]);
    // The file must open before its headers are asked for. If it fails, the command ends with the
    // database already open but nothing imported.
    if (!file.open()) {
        err(file.failure());
        return 1;
    }
    const contactimport::Outcome outcome = contactimport::importRows(
        session.db, contactimport::Source::Csv, file.headers(), file, Clock::today());
    // The loose lines are asked for only after importRows has returned, when the file has served
    // as its source of rows.
    return reportImport(contactimport::Source::Csv, outcome, file.looseLines());
}

int importXls(QStringList args) {
    DatabaseSession session;
    if (const int code = session.openOnToday(
            args, 2,
            QStringLiteral("import-xls FILE XLS|XLSX [--today YYYY-MM-DD] [--password-file F|-]")))
        return code;
    // The workbook is read in full before the import begins, so an unreadable one ends the command
    // without a change to the contacts.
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
    const QString usage =
        QStringLiteral("export-csv FILE OUT.csv --items 姓名,… --scope 3,6-10,… | --scope-file F "
                       "[--encoding gb18030|utf-8] [--today YYYY-MM-DD] [--password-file F|-]");
    // GB18030 by default, as the window's first choice.
    textcodec::Encoding encoding = textcodec::Encoding::Gb18030;
    if (const std::optional<QString> name = takeOption(args, QStringLiteral("--encoding"))) {
        // Compared in lower case, so "UTF-8" and "utf8" both pass. "gb18030" is accepted too and
        // simply leaves the default in place.
        const QString lower = name->toLower();
        if (lower == u"utf-8" || lower == u"utf8") {
            encoding = textcodec::Encoding::Utf8WithBom;
        } else if (lower != u"gb18030") {
            err(QStringLiteral("编码应为 gb18030 或 utf-8：") + *name);
            return usageError;
        }
    }
    // Only --encoding has been taken so far; exportTo takes the remaining options from the list
    // moved into it.
    return exportTo(
        std::move(args), usage,
        [encoding](const QString& path, const std::vector<QStringList>& rows, QString* error) {
            // A Writer has no parameter for the encoding, so the lambda carries a copy of it.
            return contactexport::writeCsv(path, rows, error, encoding);
        });
}

int exportXls(QStringList args) {
    // writeWorkbook already has the form of a Writer and picks the format from the output name, so
    // there is no option to take here first.
    return exportTo(std::move(args),
                    QStringLiteral("export-xls FILE OUT.xls|OUT.xlsx --items 姓名,… --scope "
                                   "3,6-10,… | --scope-file F [--today YYYY-MM-DD] "
                                   "[--password-file F|-]"),
                    &writeWorkbook);
}

} // namespace cli
