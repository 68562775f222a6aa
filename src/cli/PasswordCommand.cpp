// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/CliSupport.h"
#include "cli/OpenAsProgram.h"
#include "platform/WriteTrouble.h"
#include "store/RecordStore.h"

#include <QFileInfo>

namespace cli {

// Changes the database's password as the settings page does. Both passwords come from files
// (or one of them from standard input), never from the command line.
int changePassword(QStringList args) {
    const QString usage = QStringLiteral("password FILE [--password-file F|-] --new-password-file "
                                         "F|-   改数据库密码（空文件为不设密码）");
    const std::optional<QString> newFile = takeOption(args, QStringLiteral("--new-password-file"));
    if (!newFile)
        return wrongUsage(usage);
    QStringList rest = args;
    if (*newFile == QStringLiteral("-") &&
        takeOption(rest, QStringLiteral("--password-file")) == QStringLiteral("-")) {
        err(QStringLiteral("两个密码不能都从标准输入读取。"));
        return 2;
    }
    DatabaseSession session;
    if (const int code = session.open(args, 1, usage))
        return code;
    const std::optional<QString> password = readPasswordFile(*newFile);
    if (!password) {
        err(QStringLiteral("无法读取密码文件：") + *newFile);
        return 1;
    }
    if (!session.db.setPassword(*password)) {
        const QString trouble = writeTroubleIn(QFileInfo(session.db.path()).absolutePath());
        err(QStringLiteral("数据库密码没有改变%1。")
                .arg(trouble.isEmpty() ? QString() : QStringLiteral("（%1）").arg(trouble)));
        return 1;
    }
    out(QStringLiteral("数据库密码设置成功。"));
    return 0;
}

} // namespace cli
