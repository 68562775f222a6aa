// SPDX-License-Identifier: GPL-3.0-or-later
#include "mail/MailConfig.h"

#include "store/NumberText.h"

namespace mail {

namespace {

// Turns what the user typed for an outgoing account into the stored form, and finds an SMTP host
// for a mailbox's domain. Both jobs drop ordinary and ideographic (U+3000) spaces from the address
// before making it half-width. The lookup walks the provider table from the top and returns the
// first row whose domain is equal.
QString withoutSpaces(const QString& text) {
    return QString(text).remove(u' ').remove(QChar(0x3000));
}

} // namespace

MailAccount normalisedAccount(const TypedAccount& typed) {
    MailAccount account;
    account.senderName = withoutSpaces(typed.senderName);
    account.address = toHalfWidth(withoutSpaces(typed.address)).toLower();
    const QString port = withoutSpaces(typed.port);
    // A port of nothing but spaces counts as empty and gives "25" too; other text is not checked
    // here to be a number.
    account.port = port.isEmpty() ? QStringLiteral("25") : toHalfWidth(port);
    account.server = withoutSpaces(typed.server);
    // Only the ends are trimmed, since a path may hold spaces: "/my certs/ca.pem" stays whole.
    account.caFile = typed.caFile.trimmed();
    return account;
}

QList<std::pair<QString, QString>> smtpHostTable() {
    // The public outgoing servers of the large free-mail services; Tencent and Microsoft each
    // serve two domains from one host.
    static const std::pair<const char*, const char*> rows[] = {
        {"qq.com", "smtp.qq.com"},
        {"foxmail.com", "smtp.qq.com"},
        {"163.com", "smtp.163.com"},
        {"126.com", "smtp.126.com"},
        {"yeah.net", "smtp.yeah.net"},
        {"vip.163.com", "smtp.vip.163.com"},
        {"sina.com", "smtp.sina.com"},
        {"sina.cn", "smtp.sina.cn"},
        {"vip.sina.com", "smtp.vip.sina.com"},
        {"sohu.com", "smtp.sohu.com"},
        {"139.com", "smtp.139.com"},
        {"189.cn", "smtp.189.cn"},
        {"wo.cn", "smtp.wo.cn"},
        {"aliyun.com", "smtp.aliyun.com"},
        {"tom.com", "smtp.tom.com"},
        {"21cn.com", "smtp.21cn.com"},
        {"gmail.com", "smtp.gmail.com"},
        {"outlook.com", "smtp-mail.outlook.com"},
        {"hotmail.com", "smtp-mail.outlook.com"},
        {"yahoo.com", "smtp.mail.yahoo.com"},
        {"icloud.com", "smtp.mail.me.com"},
    };
    QList<std::pair<QString, QString>> table;
    for (const auto& [domain, host] : rows)
        table.append({QString::fromLatin1(domain), QString::fromLatin1(host)});
    return table;
}

std::optional<QString> suggestedServer(const QString& mailbox) {
    const QString text = toHalfWidth(withoutSpaces(mailbox));
    const qsizetype at = text.indexOf(u'@');
    const QString domain = at < 0 ? text : text.mid(at + 1);
    for (const auto& [d, host] : smtpHostTable())
        if (d == domain)
            return host;
    return std::nullopt;
}

} // namespace mail
