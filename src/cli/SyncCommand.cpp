// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/CliSupport.h"
#include "cli/OpenAsProgram.h"
#include "cli/SyncProgress.h"
#include "platform/Clock.h"
#include "sync/Discovery.h"
#include "sync/SyncRun.h"

#include <QFileInfo>

namespace cli {

namespace {

const QString usage = QStringLiteral(
    "sync FILE [--url URL --user U --password-file F|-] [--ca-file F] [--allow-deletions] "
    "[--db-password-file F|-] [--rebuild-state] [--today YYYY-MM-DD] [--timeout SECONDS]");

// The whole run's limit when none is given, as the window's default.
constexpr int defaultTimeoutSeconds = 10 * 60;

int usageFailure(const QString& why = {}) {
    if (!why.isEmpty())
        err(why);
    err(QStringLiteral("用法: quelmora-cli ") + usage);
    return 2;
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
    const int timeout = timeoutText ? timeoutText->toInt(&timeoutOk) : defaultTimeoutSeconds;
    if (!timeoutOk || timeout <= 0)
        return usageFailure(QStringLiteral("--timeout 须为正整数（秒）。"));
    // A database older than its last sync is synced only so: matched again by UID.
    const bool rebuildState = takeFlag(args, QStringLiteral("--rebuild-state"));
    const std::optional<QString> dbPassword =
        takeOption(args, QStringLiteral("--db-password-file"));
    if (passwordFile == QStringLiteral("-") && dbPassword == QStringLiteral("-"))
        return usageFailure(QStringLiteral("两个密码不能都从标准输入读取。"));
    if (dbPassword)
        args << QStringLiteral("--password-file") << *dbPassword;
    if (caFile && !QFileInfo(*caFile).isFile())
        return usageFailure(QStringLiteral("找不到证书文件：") + *caFile);

    DatabaseSession session;
    if (const int code = session.open(args, 1, usage))
        return code;
    davsync::StateTable table(session.store, session.db.path(), session.db.password());
    davsync::PreparedState prepared = davsync::prepareState(
        table, [rebuildState] { return rebuildState; }, davsync::olderDatabaseRefusal());
    std::optional<davsync::SyncState>& state = prepared.state;
    if (!state) {
        err(prepared.failure);
        return 1;
    }
    davsync::Account& account = state->account;
    if (url && !account.url.isEmpty() && *url != account.url &&
        (!state->persons.isEmpty() || state->rebuilt)) {
        // The state belongs to the other server: merging with it would take its persons for
        // deleted ones.
        err(QStringLiteral("这个数据库已经与另一个服务器同步过（%1），不能改为与 %2 同步。")
                .arg(account.url, *url));
        return 1;
    }
    if (url && *url != account.url) {
        account.url = *url;
        account.addressBook.clear();
        account.calendar.clear();
    }
    if (user)
        account.user = *user;
    if (caFile)
        account.caFile = QFileInfo(*caFile).absoluteFilePath();
    if (account.url.isEmpty() || account.user.isEmpty())
        return usageFailure(QStringLiteral("第一次同步请给出 --url 和 --user。"));
    if (!passwordFile)
        return usageFailure(QStringLiteral("请用 --password-file 提供服务器的登录密码。"));
    const std::optional<QString> password = readPasswordFile(*passwordFile);
    if (!password) {
        err(QStringLiteral("无法读取密码文件：") + *passwordFile);
        return 1;
    }

    auto http = std::make_shared<davsync::DavHttp>(
        davsync::DavAccount{QUrl(account.url), account.user, *password, account.caFile});
    http->setTimeLimit(std::chrono::seconds(timeout));
    davsync::Remote<davsync::DavAccountCollections> collections =
        davsync::openCollections(http, QUrl(account.addressBook), QUrl(account.calendar));
    if (!collections.ok()) {
        err(collections.error.kind == davsync::RemoteError::Kind::TimedOut
                ? collections.error.message + QStringLiteral("，本机数据没有改变。")
                : QStringLiteral("无法连接同步服务器：") + collections.error.message);
        return 1;
    }
    davsync::RemoteCollection& book = *collections.value->addressBook;
    davsync::RemoteCollection* calendar = collections.value->calendar.get();
    account.addressBook = book.url();
    account.calendar = calendar ? calendar->url() : QString();

    davsync::SyncControl control;
    control.allowDeletions = [allowDeletions](int, int, int) {
        return allowDeletions;
    };
    davsync::RunSummary summary;
    {
        SyncProgress progress(stderr); // ends its line before the summary
        control.progress = [&progress](int done, int total, const QString& phase) {
            progress(done, total, phase);
        };
        summary =
            davsync::runSync(session.db, book, calendar, table, *state, control, Clock::today());
    }
    for (const QString& line : davsync::summaryLines(summary))
        out(line);
    if (!summary.ok) {
        err(summary.failure);
        return 1;
    }
    return summary.deletionsHeld ? 3 : 0;
}

} // namespace cli
