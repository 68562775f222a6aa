// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/CliSupport.h"
#include "cli/OpenAsProgram.h"
#include "cli/SyncProgress.h"
#include "platform/Clock.h"
#include "sync/SyncSession.h"

#include <QFileInfo>

namespace cli {

namespace {

// Synchronises one database with a CardDAV/CalDAV server. The options are first taken out of the
// arguments, and what remains opens the database. The account stored there is then overlaid with
// the options given, and the sync runs with it under a time limit. Progress goes to standard
// error, and the summary is printed once the progress line is closed. The order of taking options
// matters, because the server's and the database's password pass through the same option name.
const QString usage = QStringLiteral(
    "sync FILE [--url URL --user U --password-file F|-] [--ca-file F] [--allow-deletions] "
    "[--db-password-file F|-] [--rebuild-state] [--today YYYY-MM-DD] [--timeout SECONDS]");

// The whole run's limit when none is given, as the window's default.
constexpr int defaultTimeoutSeconds = 10 * 60;

int usageFailure(const QString& why = {}) {
    return wrongUsage(usage, why);
}

} // namespace

int syncDatabase(QStringList args) {
    if (!takeToday(args))
        return 2;
    // The server's password; the database's own one, if it has one, comes with its option.
    const std::optional<QString> passwordFile = takeOption(args, QStringLiteral("--password-file"));
    const std::optional<QString> url = takeOption(args, QStringLiteral("--url"));
    const std::optional<QString> user = takeOption(args, QStringLiteral("--user"));
    const std::optional<QString> caFile = takeOption(args, QStringLiteral("--ca-file"));
    const bool allowDeletions = takeFlag(args, QStringLiteral("--allow-deletions"));
    const std::optional<QString> timeoutText = takeOption(args, QStringLiteral("--timeout"));
    bool timeoutOk = true;
    // Without the option timeoutOk stays true and 600 seconds apply. "0" and "5m" are both refused
    // below.
    const int timeout = timeoutText ? timeoutText->toInt(&timeoutOk) : defaultTimeoutSeconds;
    if (!timeoutOk || timeout <= 0)
        return usageFailure(QStringLiteral("--timeout 须为正整数（秒）。"));
    // A database older than its last sync is synced only so: matched again by UID.
    const bool rebuildState = takeFlag(args, QStringLiteral("--rebuild-state"));
    const std::optional<QString> dbPassword =
        takeOption(args, QStringLiteral("--db-password-file"));
    // Standard input can be read to its end only once. An option that was not given never equals
    // "-", so one "-" alone passes.
    if (passwordFile == QStringLiteral("-") && dbPassword == QStringLiteral("-"))
        return usageFailure(QStringLiteral("两个密码不能都从标准输入读取。"));
    // The database is opened with its password under the common option name, which is free again
    // since the server's one was taken out above.
    if (dbPassword)
        args << QStringLiteral("--password-file") << *dbPassword;
    if (caFile && !QFileInfo(*caFile).isFile())
        return usageFailure(QStringLiteral("找不到证书文件：") + *caFile);

    DatabaseSession session;
    if (const int code = session.open(args, 1, usage))
        return code;
    davsync::SyncSession sync(session.db);
    // The flag answers in place of a question to the user: without it, a database older than its
    // last sync is refused with the given message.
    if (!sync.open([rebuildState] { return rebuildState; }, davsync::olderDatabaseRefusal())) {
        err(sync.failure());
        return 1;
    }
    davsync::Account account = sync.stored();
    // The address book and calendar belong to the old address, so a different one clears them;
    // giving the stored URL again keeps them.
    if (url && *url != account.url) {
        account.url = *url;
        account.addressBook.clear();
        account.calendar.clear();
    }
    // Said before the options are checked: the stored account stays the database's.
    if (const QString refused = sync.refused(account); !refused.isEmpty()) {
        err(refused);
        return 1;
    }
    if (user)
        account.user = *user;
    // A relative path would depend on the folder the command is started in.
    if (caFile)
        account.caFile = QFileInfo(*caFile).absoluteFilePath();
    // Empty here means that neither the options nor the stored account gave the value.
    if (account.url.isEmpty() || account.user.isEmpty())
        return usageFailure(QStringLiteral("第一次同步请给出 --url 和 --user。"));
    if (!passwordFile)
        return usageFailure(QStringLiteral("请用 --password-file 提供服务器的登录密码。"));
    const std::optional<QString> password = readPasswordFile(*passwordFile);
    if (!password) {
        err(QStringLiteral("无法读取密码文件：") + *passwordFile);
        return 1;
    }

    davsync::SyncControl control;
    // The counts are ignored: the flag allows or holds back deletions whatever their number.
    control.allowDeletions = [allowDeletions](int, int, int) {
        return allowDeletions;
    };
    davsync::SessionOutcome outcome;
    {
        SyncProgress progress(stderr); // ends its line before the summary
        // Refers to `progress`, which ends with this block, so control.progress must not be called
        // after it.
        control.progress = [&progress](int done, int total, const QString& phase) {
            progress(done, total, phase);
        };
        outcome = sync.run(
            account, davsync::connectionFor(account, *password, std::chrono::seconds(timeout)),
            control, Clock::today());
    }
    // A run that failed after connecting still prints its summary before the failure.
    if (outcome.connected)
        for (const QString& line : davsync::summaryLines(outcome.summary))
            out(line);
    if (!outcome.failure.isEmpty()) {
        err(outcome.failure);
        return 1;
    }
    // 3 lets a script tell a sync that held deletions back from a complete one.
    return outcome.summary.deletionsHeld ? 3 : 0;
}

} // namespace cli
