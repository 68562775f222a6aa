// SPDX-License-Identifier: GPL-3.0-or-later
// vCard import and export, and the iCalendar of plans and birthdays.
#include "cli/CliSupport.h"
#include "cli/OpenAsProgram.h"
#include "exchange/ScopeList.h"
#include "exchange/VcardImport.h"
#include "exchange/VcardWriter.h"
#include "platform/Clock.h"
#include "platform/WholeFile.h"
#include "reminders/CalendarExport.h"
#include "store/ContactSchema.h"

#include <QFileInfo>

namespace {

// These commands carry contacts in from a vCard file and out to vCard or iCalendar files. Each
// export takes its named options out of the argument list first, so that FILE and OUT are left as
// the two plain arguments the open is told to expect. The open and the output check come next, and
// then the whole output is built in memory and handed over in one write. A wrong option value ends
// with exit code 2, a refused or failed file with 1.
constexpr int usageError = 2;

// UIDs follow the database file, wherever it was named from.
QString databaseKey(const ContactDatabase& db) {
    const QFileInfo info(db.path());
    // canonicalFilePath resolves links and relative parts, so one file reached by two paths gives
    // one key. It is empty for a file that does not exist, hence the absolute path as second
    // choice.
    return info.canonicalFilePath().isEmpty() ? info.absoluteFilePath() : info.canonicalFilePath();
}

// Output may not go over the open database or a file that cannot be written.
bool outputRefused(const cli::DatabaseSession& session, const QString& path) {
    if (session.ownsOutput(path))
        return true;
    // An empty answer means the path is not refused. Otherwise the answer is the reason, which is
    // worked into the message.
    if (const QString refused = wholefile::refusal(path); !refused.isEmpty()) {
        cli::err(wholefile::failure(path, refused));
        return true;
    }
    return false;
}

// Opens FILE for a command that writes OUT (the second argument): 0, else the exit code.
int openForOutput(cli::DatabaseSession& session, QStringList& args, const QString& usage) {
    if (const int code = session.open(args, 2, usage))
        return code;
    // args[1] may be read only because the open has succeeded with two arguments. A refused output
    // gives 1, while a failed open keeps its own code.
    return outputRefused(session, args[1]) ? 1 : 0;
}

bool writeOut(const QString& path, const QByteArray& bytes) {
    QString error;
    if (wholefile::write(path, bytes, &error))
        return true;
    cli::err(error);
    return false;
}

} // namespace

namespace cli {

int importVcard(QStringList args) {
    DatabaseSession session;
    if (const int code =
            session.open(args, 2, QStringLiteral("import-vcard FILE VCF [--password-file F|-]")))
        return code;
    const vcardimport::Outcome outcome = vcardimport::importFile(session.db, args[1]);
    if (!outcome.imported) {
        err(outcome.failure);
        return 1;
    }
    // The report is one text of several lines. It is split because out() ends each line itself.
    for (const QString& line : vcardimport::report(outcome, 1000).split(u'\n'))
        out(line);
    return 0;
}

int exportVcard(QStringList args) {
    const QString usage =
        QStringLiteral("export-vcard FILE OUT.vcf --scope 3,6-10,… [--vcard-version 4.0|3.0] "
                       "[--password-file F|-]");
    // This default also serves an explicit 4.0, which passes the checks below without changing
    // anything.
    vcardwriter::Version version = vcardwriter::Version::V40;
    if (const std::optional<QString> v = takeOption(args, QStringLiteral("--vcard-version"))) {
        if (*v == u"3.0") {
            version = vcardwriter::Version::V30;
        } else if (*v != u"4.0") {
            err(QStringLiteral("vCard 版本应为 4.0 或 3.0：") + *v);
            return usageError;
        }
    }
    // A --scope that stands last, with no value after it, also counts as absent and leads to the
    // usage text.
    const std::optional<QString> scopeText = takeOption(args, QStringLiteral("--scope"));
    if (!scopeText)
        return wrongUsage(usage);
    QString error;
    // Only the text is checked here, before any database is opened. Whether the numbers fit this
    // database is settled by expand further down.
    const std::optional<std::vector<scopelist::Range>> ranges =
        scopelist::parse(*scopeText, &error);
    if (!ranges) {
        err(error);
        return usageError;
    }
    DatabaseSession session;
    if (const int code = openForOutput(session, args, usage))
        return code;
    session.store.selectTable(ContactDatabase::alias());
    // The upper limit is the last number given out: when the next item number would be 13, the
    // scope is expanded against 12. This needs the open database and its contact table selected,
    // so it cannot move up to the parsing.
    const std::optional<std::vector<int>> scope =
        scopelist::expand(*ranges, nextItemNumber(session.store) - 1, &error);
    if (!scope) {
        err(error);
        return usageError;
    }
    return writeOut(args[1],
                    vcardwriter::cardsOf(session.store, *scope, version, databaseKey(session.db)))
               ? 0
               : 1;
}

int exportIcal(QStringList args) {
    const QString usage = QStringLiteral(
        "export-ical FILE OUT.ics [--years N] [--today YYYY-MM-DD] [--password-file F|-]");
    // This must come before Clock::today() is read for the options below, or --today would have no
    // effect on the calendar.
    if (!takeToday(args))
        return usageError;
    int years = calendarexport::defaultYears;
    if (const std::optional<QString> text = takeOption(args, QStringLiteral("--years"))) {
        bool ok = false;
        // For text that is no number toInt gives 0, which is a valid count, so ok has to be tested
        // too: "abc" is refused, while 0 and 100 are both accepted.
        years = text->toInt(&ok);
        if (!ok || years < 0 || years > 100) {
            err(QStringLiteral("年数应为 0 到 100：") + *text);
            return usageError;
        }
    }
    DatabaseSession session;
    if (const int code = openForOutput(session, args, usage))
        return code;
    const calendarexport::Options options{Clock::today(), years, databaseKey(session.db)};
    return writeOut(args[1], calendarexport::calendarOf(session.store, options)) ? 0 : 1;
}

} // namespace cli
