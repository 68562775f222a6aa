// SPDX-License-Identifier: GPL-3.0-or-later
#include "exchange/ImportCommand.h"

#include "exchange/ContactImport.h"
#include "exchange/LongWork.h"
#include "exchange/VcardImport.h"
#include "platform/Clock.h"
#include "platform/Dialogs.h"
#include "platform/Shell.h"

#include <QFileInfo>

// Runs an import from the file dialog to the final message and returns the index of the new group,
// or -1 when the user cancels or the import fails. CSV rows are read while they are imported,
// under one progress window; workbooks and vCard files are read whole first and imported under a
// second one. Each window lives in a block of its own, so it is gone before the next window or a
// message opens. Read failures of CSV files and workbooks are put into the import's outcome, so
// one place reports them all.
int importContacts(ContactDatabase& database, importrules::Source source, QWidget* parent) {
    using importrules::Source;
    const bool csvFile = source == Source::Csv;
    const QString path = dialogs().openFileName(
        csvFile ? QStringLiteral("导入CSV通讯簿") : QStringLiteral("导入Excel名单"),
        shell().documentsFolder(),
        csvFile ? QStringLiteral("CSV文件(*.csv;*.txt)|*.csv;*.txt")
                : QStringLiteral("Excel文件(*.xls;*.xlsx)|*.xls;*.xlsx"));
    if (path.isEmpty())
        return -1;
    contactimport::Outcome outcome;
    int looseLines = 0;
    // Progress in kilobytes of the file: the reading is what takes the time.
    const auto kilobytes = static_cast<int>(QFileInfo(path).size() / 1024);
    if (csvFile) {
        LongWork work(QStringLiteral("正在导入…"), kilobytes, parent);
        // Must be opened before its headers are asked for; importRows then takes the rows from the
        // same object.
        contactimport::CsvFile file(path);
        if (!file.open()) {
            outcome.status = contactimport::Status::ReadFailed;
            outcome.failure = file.failure();
        } else {
            outcome = contactimport::importRows(database, source, file.headers(), file,
                                                Clock::today(), work.progress());
            // Asked only after importRows, when the rows have been read.
            looseLines = file.looseLines();
        }
    } else {
        sheetreader::ReadResult read;
        {
            LongWork work(QStringLiteral("正在读取…"), kilobytes, parent);
            const auto step = work.progress();
            // Byte counts are cut to kilobytes before they become int: a file of 3 GB has
            // 3,221,225,472 bytes, too many for an int, but only 3,145,728 kilobytes.
            read = sheetreader::readWorkbook(path, [&step](qint64 done, qint64 total) {
                if (step)
                    step(static_cast<int>(done / 1024), static_cast<int>(total / 1024));
            });
        }
        if (!read.workbook) {
            outcome.status = contactimport::Status::ReadFailed;
            outcome.failure = read.error;
        } else {
            const contactimport::Table table = contactimport::workbookTable(*read.workbook);
            // The total now counts rows, no longer kilobytes, as the file has been read.
            LongWork work(QStringLiteral("正在导入…"), static_cast<int>(table.rows.size()), parent);
            outcome = contactimport::importTable(database, source, table, Clock::today(),
                                                 work.progress());
        }
    }
    if (outcome.status != contactimport::Status::Imported) {
        const auto [text, caption] = contactimport::refusalMessage(source, outcome);
        dialogs().showMessage(text, caption);
        return -1;
    }
    // Only a finished import gets this note; a refused one has returned above.
    if (looseLines > 0)
        dialogs().showMessage(contactimport::looseLinesNote(looseLines), QStringLiteral("提示"));
    return outcome.groupIndex;
}

int importVcardFile(ContactDatabase& database, QWidget* parent) {
    const QString path =
        dialogs().openFileName(QStringLiteral("导入vCard名片"), shell().documentsFolder(),
                               QStringLiteral("vCard名片(*.vcf;*.vcard)|*.vcf;*.vcard"));
    if (path.isEmpty())
        return -1;
    vcard::ReadResult read;
    {
        // readFile takes no progress callback, so the window has no total to count towards.
        LongWork work(QStringLiteral("正在读取…"), 0, parent);
        read = vcardimport::readFile(path);
    }
    if (!read.error.isEmpty()) {
        dialogs().showMessage(read.error, QStringLiteral("提示"));
        return -1;
    }
    vcardimport::Outcome outcome;
    {
        LongWork work(QStringLiteral("正在导入…"), static_cast<int>(read.cards.size()), parent);
        outcome = vcardimport::importCards(database, read.cards, work.progress());
    }
    if (!outcome.imported) {
        dialogs().showMessage(outcome.failure, QStringLiteral("提示"));
        return -1;
    }
    // Unlike importContacts, a successful import is reported here each time, since cards can hold
    // entries that found no field.
    dialogs().showMessage(vcardimport::report(outcome), QStringLiteral("提示"));
    return outcome.groupIndex;
}
