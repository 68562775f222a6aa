// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/CliSupport.h"
#include "cli/OpenAsProgram.h"
#include "exchange/ScopeList.h"
#include "mail/AddressCheck.h"
#include "mail/MailPass.h"
#include "mail/PasswordVault.h"
#include "mail/Recipients.h"
#include "platform/ProgramDirectory.h"
#include "platform/TextCodec.h"
#include "store/ContactSchema.h"
#include "store/SettingsStore.h"

#include <QFile>
#include <QThread>
#include <algorithm>
#include <atomic>
#include <csignal>
#include <cstdio>

namespace {

// Sends one mail to the people whose numbers the scope names in a contact database. The command
// takes its options out of the argument list, checks that body and attachments can be read, and
// opens the database just long enough to gather the recipients. The refusal checks, the account
// with its password and the stop signals follow, so all of these are settled before the pass
// starts. The signal handler and the pass share one flag, which the pause and stop callbacks poll.
// The exit code is 0, 1 for a failure, or 2 for wrong usage or an unusable account.
constexpr int usageError = 2;

const QString usage = QStringLiteral(
    "mail FILE --scope 项目编号,… --subject S --body-file F [--attach F]… [--both] "
    "[--ca-file F] [--password-file F|-] [--pause-seconds N] [--db-password-file F|-]");

// Written by the signal handler and read by the callbacks given to the pass; nothing here sets it
// back to false, so a stop holds for the rest of the process.
std::atomic<bool> stopAsked = false;

// SIGTERM or Ctrl-C: the pass ends after the mail being sent, and those not reached are named.
void onStopSignal(int) {
    // A handler can interrupt the program at any instruction, so it does no more than set the
    // flag; printing or closing files here would not be async-signal-safe.
    stopAsked = true;
}

void catchStopSignals() {
    struct sigaction action {};
    action.sa_handler = onStopSignal;
    sigemptyset(&action.sa_mask);
    // SA_RESTART lets restartable system calls interrupted by the signal carry on instead of
    // failing with EINTR, so a stop does not show up as an I/O error in the mail under way.
    action.sa_flags = SA_RESTART;
    ::sigaction(SIGTERM, &action, nullptr);
    ::sigaction(SIGINT, &action, nullptr);
    ::sigaction(SIGHUP, &action, nullptr);
}

int usageFailure(const QString& why = QString()) {
    return cli::wrongUsage(usage, why);
}

// The text of a file in UTF-8, GB18030 or UTF-16, as the importers read them.
std::optional<QString> readText(const QString& path) {
    // Nothing is returned only when the file cannot be opened; an empty text is left for refusalOf
    // to judge together with the subject.
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    return textcodec::decodeText(file.readAll()).text;
}

// The account as 发件箱配置 keeps it; the password from the file, else from the keyring.
std::optional<mail::Account> accountOf(const std::optional<QString>& passwordFile,
                                       const std::optional<QString>& caFile) {
    const MailAccount stored = SettingsStore(programDirectory()).mailAccount();
    mail::Account account;
    account.name = stored.senderName;
    account.address = stored.address;
    account.server = stored.server;
    account.port = mail::portOf(stored.port);
    account.caFile = caFile ? *caFile : stored.caFile;
    // A password file that was named but cannot be read ends here; there is no falling back to the
    // keyring.
    if (passwordFile) {
        const std::optional<QString> password = cli::readPasswordFile(*passwordFile);
        if (!password) {
            cli::err(QStringLiteral("无法读取密码文件：") + *passwordFile);
            return std::nullopt;
        }
        account.password = *password;
    } else {
        PasswordVault vault;
        // A keyring without an entry gives an empty password, which the test below turns away just
        // like an empty password file.
        account.password = vault.read(stored.address).value_or(QString());
    }
    if (account.password.isEmpty()) {
        cli::err(QStringLiteral("没有发信邮箱的登录密码：请用 --password-file 提供，"
                                "或先在程序的“配置”中填写（存入系统密钥环）。"));
        return std::nullopt;
    }
    return account;
}

// The checks 发送 makes before a pass, with the window's words; empty when all is well.
QString refusalOf(const mail::PassInput& in) {
    // The first two tests cover one missing part each, so that the third can name both at once.
    if (in.subject.isEmpty() && !in.body.isEmpty())
        return QStringLiteral("请填写邮件主题。");
    if (in.body.isEmpty() && !in.subject.isEmpty())
        return QStringLiteral("请填写邮件内容。");
    if (in.subject.isEmpty() && in.body.isEmpty())
        return QStringLiteral("请填写邮件主题和内容。");
    if (in.recipients.empty())
        return QStringLiteral("请添加收件人电子邮箱。");
    // The wrong addresses are all collected before refusing: one bad address among fifty stops the
    // whole mail, and the message lists every one to be corrected.
    QStringList invalid;
    for (const mail::Recipient& r : in.recipients)
        if (!mail::isPlainAddress(r.address))
            invalid << cli::escaped(r.name + QStringLiteral(" ") + r.address);
    if (!invalid.isEmpty())
        return QStringLiteral("有%1个收件人的电子邮箱书写格式有误，未发送任何邮件：\n%2")
            .arg(invalid.size())
            .arg(invalid.join(u'\n'));
    return QString();
}

} // namespace

namespace cli {

int mail(QStringList args) {
    const std::optional<QString> scopeText = takeOption(args, QStringLiteral("--scope"));
    const std::optional<QString> subject = takeOption(args, QStringLiteral("--subject"));
    const std::optional<QString> bodyFile = takeOption(args, QStringLiteral("--body-file"));
    // The mail account's password; the database's own one, if it has one, comes with its option.
    const std::optional<QString> passwordFile = takeOption(args, QStringLiteral("--password-file"));
    const std::optional<QString> caFile = takeOption(args, QStringLiteral("--ca-file"));
    const std::optional<QString> pause = takeOption(args, QStringLiteral("--pause-seconds"));
    const bool both = takeFlag(args, QStringLiteral("--both"));
    QStringList attachments;
    // Each round takes one --attach out of args, so the option may be repeated and the files keep
    // the order given.
    while (const std::optional<QString> path = takeOption(args, QStringLiteral("--attach")))
        attachments << *path;
    const std::optional<QString> dbPasswordFile =
        takeOption(args, QStringLiteral("--db-password-file"));
    // Must come after the mail's own --password-file has been taken: the database's password goes
    // back into args, where session.open looks for it.
    args = withPasswordFile(args, dbPasswordFile);
    if (!scopeText || !subject || !bodyFile)
        return usageFailure();

    mail::PassSettings settings;
    settings.allFailedWaitMs = 0;
    if (pause) {
        bool ok = false;
        // The upper limit also keeps the product below within int: 3600 seconds become 3,600,000
        // ms. Text that is no whole number, such as "1.5", leaves ok false.
        const int seconds = pause->toInt(&ok);
        if (!ok || seconds < 0 || seconds > 3600)
            return usageFailure(QStringLiteral("--pause-seconds 应为 0 到 3600 的整数：") + *pause);
        settings.pauseMs = seconds * 1000;
    }
    QString error;
    const std::optional<std::vector<scopelist::Range>> ranges =
        scopelist::parse(*scopeText, &error);
    if (!ranges)
        return usageFailure(error);
    const std::optional<QString> body = readText(*bodyFile);
    if (!body) {
        err(QStringLiteral("无法读取正文文件：") + *bodyFile);
        return 1;
    }
    // Every attachment is read before anything is sent: there is nobody to ask half-way.
    for (const QString& path : attachments) {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly)) {
            err(QStringLiteral("无法读取附件：") + path);
            return 1;
        }
    }

    mail::PassInput input;
    {
        // The session lives in its own block, so the database is closed before the pass, which may
        // last long with its pauses.
        DatabaseSession session;
        if (const int code = session.open(args, 1, usage))
            return code;
        session.store.selectTable(ContactDatabase::alias());
        // The ranges are expanded against a ceiling one below nextItemNumber: with 58 as the next
        // number, the limit is 57.
        const std::optional<std::vector<int>> numbers =
            scopelist::expand(*ranges, nextItemNumber(session.store) - 1, &error);
        if (!numbers)
            return usageFailure(error);
        std::vector<int> missing;
        input.recipients = mail::harvestNumbers(session.db, *numbers, both, &missing);
        // A number written alone is meant; gaps inside a range are not worth a word.
        for (const int number : missing)
            if (std::any_of(ranges->begin(), ranges->end(), [number](const scopelist::Range& r) {
                    // With the ranges 5–5 and 8–10 and the numbers 5 and 9 missing, only 5 is
                    // reported.
                    return r.first == number && r.last == number;
                }))
                err(QStringLiteral("没有项目编号为 %1 的人员或分组。").arg(number));
    }
    input.subject = *subject;
    input.body = *body;
    input.attachments = attachments;
    if (const QString refusal = refusalOf(input); !refusal.isEmpty()) {
        err(refusal);
        return 1;
    }
    // accountOf has already printed the reason when it returns nothing. It runs after the
    // refusals, so the keyring is not asked for a mail that cannot go out.
    const std::optional<mail::Account> account = accountOf(passwordFile, caFile);
    if (!account)
        return usageError;
    input.account = *account;

    // Until here a signal has its usual effect and ends the process, which is harmless as no mail
    // has gone out; from here on it only asks the pass to stop.
    catchStopSignals();
    // The callbacks are matched to the members by position, so their order matters. The pause loop
    // sleeps 120 ms as 50, 50 and 20, looking at the flag before each step.
    mail::PassEvents events{
        [](const QString&) {}, [](const QString& text, const QString&) { err(text); },
        [](int ms) {
            // In short steps, so that a stop does not wait out the pause.
            for (int slept = 0; slept < ms && !stopAsked; slept += 50)
                QThread::msleep(static_cast<unsigned long>(qMin(50, ms - slept)));
        },
        [] { return stopAsked.load(); },
        [](const mail::Recipient& to, const QString& reason) {
            // An empty reason means the mail was sent; the third column is then empty too.
            out(tabLine({reason.isEmpty() ? QStringLiteral("sent") : QStringLiteral("failed"),
                         to.address, reason}));
            // Output to a pipe or file is buffered, so without the flush a reader would see the
            // results late, and a killed process would lose them.
            std::fflush(stdout);
        }};
    const std::vector<mail::Recipient> failed = mail::runPass(input, settings, events);
    return failed.empty() ? 0 : 1;
}

} // namespace cli
