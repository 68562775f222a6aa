// SPDX-License-Identifier: GPL-3.0-or-later
#include "mail/MailPass.h"

#include <cmath>

namespace mail {

// Carries out a sending pass and holds the small text and number helpers around it. runPass walks
// the recipients in order over one SmtpSession, personalises the body for each, and gathers those
// not sent, whether refused, cut off by a stop or left over after a failed connection. Attachments
// are loaded anew after each connect, because the pause clears them. The progress, message and
// sleep callbacks are called without a test and must be set; outcome and stopRequested may be
// empty.
int portOf(const QString& text) {
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return 25;
    return trimmed.toInt();
}

QString personalised(const QString& body, const QString& name) {
    // replace() works in place, hence the copy: the shared body must keep its placeholders for the
    // next recipient.
    return QString(body).replace(placeholder, name);
}

std::vector<Recipient> runPass(const PassInput& in, const PassSettings& settings,
                               const PassEvents& events) {
    std::vector<Recipient> failed;
    const std::size_t n = in.recipients.size();
    // A copy, so that the account's certificate file overrides the setting for this pass only.
    SmtpSession::Options options = settings.smtp;
    if (!in.account.caFile.isEmpty())
        options.caFile = in.account.caFile;
    SmtpSession session(options);
    const Recipient from{in.account.name, in.account.address};
    // Those not reached count as not sent, so that the failed-mail window names them.
    const auto notReached = [&](std::size_t j, const QString& reason) {
        // Positions count from 1 and j itself is included: with j = 4 and n = 6, entries 3, 4 and
        // 5 of the vector are reported.
        for (std::size_t k = j; k <= n; ++k) {
            failed.push_back(in.recipients[k - 1]);
            if (events.outcome)
                events.outcome(in.recipients[k - 1], reason);
        }
    };
    const auto stopped = [&events] {
        return events.stopRequested && events.stopRequested();
    };
    bool reconnect = false;
    for (std::size_t j = 1; j <= n; ++j) {
        if (stopped()) {
            notReached(j, stoppedReason);
            break;
        }
        // The position in the list counts, whether or not earlier mails were accepted. With 25
        // recipients the pauses come before mails 10 and 20, which makes three connections.
        if (j % 10 == 0) {
            events.progress(in.resend ? QStringLiteral("保护性暂停5秒… ")
                                      : QStringLiteral("保护性暂停5秒…  "));
            session.clearAttachments();
            session.disconnect();
            events.sleep(settings.pauseMs);
            // A stop cuts the pause short; no connection is opened after it.
            if (stopped()) {
                notReached(j, stoppedReason);
                break;
            }
            reconnect = true;
        }
        // Besides the first mail, only one that follows a pause opens a connection.
        if (j == 1 || reconnect) {
            reconnect = false;
            if (!session.connect(in.account.server, in.account.port, in.account.login(),
                                 in.account.password)) {
                // A failed connection ends the whole pass. If it happens at mail 10 of 12, mails
                // 10 to 12 count as failed and the nine before keep their outcome.
                notReached(j, session.lastError());
                events.message(QStringLiteral("连接发信服务器失败，请检查网络及配置是否正确。\n") +
                                   session.lastError(),
                               QStringLiteral("连接失败"));
                break;
            }
            // A file that cannot be read goes without; the mails still go.
            for (const QString& path : in.attachments)
                (void)session.addAttachment(path);
        }
        events.progress(QStringLiteral("正在发送邮件 %1/%2").arg(j).arg(n));
        const Recipient& to = in.recipients[j - 1];
        const QString refusal =
            session.sendMail(in.subject, personalised(in.body, to.name), to, from);
        // A refusal concerns this recipient alone; the loop goes on with the next.
        if (!refusal.isEmpty())
            failed.push_back(to);
        if (events.outcome)
            events.outcome(to, refusal);
        if (j == n)
            events.progress(QStringLiteral("发送完毕 %1/%2").arg(n).arg(n));
    }
    // Every way out of the loop, the early breaks included, passes through this clean-up.
    session.clearAttachments();
    session.disconnect();
    return failed;
}

QStringList letterTemplate(const QString& senderName, const QString& senderAddress,
                           const QDate& today, bool withPlaceholder) {
    const auto wide = [](int n) {
        // U+3000 is the full-width space, as wide as a Chinese character, so the indents line up
        // with the text.
        return QString(n, QChar(0x3000));
    };
    // Month and day are not padded: the fifth of March ends in 3月5日.
    const QString date =
        QStringLiteral("%1年%2月%3日").arg(today.year()).arg(today.month()).arg(today.day());
    return {(withPlaceholder ? placeholder : QString(6, u' ')) + QStringLiteral("，您好！"),
            QString(),
            wide(4),
            QString(),
            QString(),
            QString(),
            QString(),
            wide(8) + QStringLiteral(" 致"),
            QString(),
            QStringLiteral("礼！"),
            QString(),
            QString(),
            wide(8) + QStringLiteral("   ") + senderName,
            wide(8) + QStringLiteral("   ") + senderAddress,
            wide(9) + QStringLiteral("  ") + wide(1) + QStringLiteral("  ") + date};
}

// Zero failures is tested first, so a pass without recipients (0 of 0) counts as AllSent and not
// as AllFailed.
PassEnd endOf(std::size_t failed, std::size_t total) {
    if (failed == 0)
        return PassEnd::AllSent;
    return failed == total ? PassEnd::AllFailed : PassEnd::SomeFailed;
}

QString attachmentSizeText(qint64 s) {
    if (s <= 0)
        return QString();
    // Rounded to one decimal, then cut to a whole number, as the list has always shown it.
    const auto wholeOfRounded = [](double v) {
        // 972 bytes are 0.949 KB, rounded to 0.9 and cut to 0, so bytes are shown; 973 are 0.9502
        // KB, rounded to 1.0 and shown as 1KB. 1536 bytes give 1.5 and also show 1KB.
        return static_cast<qint64>(std::round(v * 10.0) / 10.0);
    };
    const qint64 k = wholeOfRounded(static_cast<double>(s) / 1024.0);
    if (k == 0)
        return QString::number(s) + QStringLiteral("字节");
    // Works from the whole KB just found, not from the bytes, so 973KB already shows as 1MB.
    const qint64 m = wholeOfRounded(static_cast<double>(k) / 1024.0);
    return m != 0 ? QString::number(m) + QStringLiteral("MB")
                  : QString::number(k) + QStringLiteral("KB");
}

int attachmentIcon(const QString& fileName) {
    // Only the part after the last dot counts. A name without a dot, or ending in one, gives an
    // empty extension, which is in no group.
    const qsizetype dot = fileName.lastIndexOf(u'.');
    const QString extension = dot < 0 ? QString() : fileName.mid(dot + 1);
    // A group's position in this list is the number returned, so a new group in the middle would
    // shift the icons after it. The comparison is case-sensitive.
    static const QList<QStringList> groups = {
        {"jpg", "jpeg", "bmp", "gif", "png", "psd", "ico"},
        {"avi", "mp3", "rm", "rmvb", "mov", "3gp", "flv", "wma", "wmv", "mp4", "fla", "swf"},
        {"rar", "zip"},
        {"txt"},
        {"doc"},
        {"xls"},
        {"pdf", "ppt"},
        {"htm", "html"},
        {"chm"},
        {"reg", "key"},
        {"exe", "com", "bat"}};
    for (int i = 0; i < groups.size(); ++i)
        if (groups[i].contains(extension))
            return i;
    // One past the last group, whose index is 10.
    return 11;
}

} // namespace mail
