// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/CommandLine.h"

#include <QDir>

namespace commandline {

// Turns the argument list into one Request and supplies the texts printed for help and version.
// Help or version returns at once, even after an unknown option, while an unknown option is noted
// and the loop goes on, so the last one is reported. A lone "-" and an empty string count as file
// names.
Request parse(const QStringList& arguments, const QString& workingDirectory) {
    Request request;
    bool options = true;
    QStringList files;
    for (const QString& argument : arguments) {
        if (options && argument == QStringLiteral("--")) {
            options = false;
        } else if (options &&
                   (argument == QStringLiteral("-h") || argument == QStringLiteral("--help"))) {
            return {Request::Kind::Help, {}, {}};
        } else if (options &&
                   (argument == QStringLiteral("-v") || argument == QStringLiteral("--version"))) {
            return {Request::Kind::Version, {}, {}};
        } else if (options && argument.startsWith(u'-') && argument.size() > 1) {
            request = {Request::Kind::Error, {}, QStringLiteral("未知选项：%1").arg(argument)};
        } else {
            files << argument;
        }
    }
    if (request.kind == Request::Kind::Error)
        return request;
    if (files.size() > 1)
        return {Request::Kind::Error,
                {},
                QStringLiteral("一次只能打开一个人际数据库，却给了 %1 个文件。").arg(files.size())};
    // A relative name is resolved against the directory passed in and then tidied: "a/../b.edb"
    // under /home/x becomes /home/x/b.edb. An empty name leaves the file empty, as if none had
    // been given.
    if (!files.isEmpty() && !files.first().isEmpty())
        request.file = QDir::cleanPath(QDir(workingDirectory).absoluteFilePath(files.first()));
    return request;
}

QString helpText() {
    return QStringLiteral("用法：quelmora [选项] [数据库文件.edb]\n"
                          "\n"
                          "Quelmora 人际数据库。给出文件时打开该数据库（有密码时先询问密码）；\n"
                          "程序已在运行时，文件交给正在运行的程序打开。\n"
                          "\n"
                          "选项：\n"
                          "  -h, --help     显示本帮助并退出\n"
                          "  -v, --version  显示版本并退出\n"
                          "  --             其后的参数都是文件名\n");
}

QString versionText() {
    return QStringLiteral("Quelmora %1\n").arg(QStringLiteral(QUELMORA_VERSION));
}

} // namespace commandline
