// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QProcess>
#include <QString>
#include <QStringList>

// One run of the real quelmora-cli.
struct CliRun {
    int exitCode;
    QString out;
    QString err;
};

// The target that includes this defines CLI_PATH, the built tool's path.
inline CliRun runCli(const QStringList& args, const QByteArray& input = QByteArray(),
                     int timeoutMs = 60000) {
    QProcess p;
    p.start(QStringLiteral(CLI_PATH), args);
    p.write(input);
    p.closeWriteChannel();
    p.waitForFinished(timeoutMs);
    return {p.exitCode(), QString::fromUtf8(p.readAllStandardOutput()),
            QString::fromUtf8(p.readAllStandardError())};
}

// Runs the CLI under a file-size limit (the shell's ulimit blocks), as on a full disk.
inline CliRun runCliLimited(int blocks, const QStringList& args) {
    QStringList quoted;
    for (const QString& arg : args)
        quoted << "'" + arg + "'";
    QProcess p;
    p.start("sh", {"-c", QStringLiteral("ulimit -f %1; exec '%2' %3")
                             .arg(blocks)
                             .arg(QStringLiteral(CLI_PATH), quoted.join(' '))});
    p.waitForFinished(60000);
    return {p.exitCode(), QString::fromUtf8(p.readAllStandardOutput()),
            QString::fromUtf8(p.readAllStandardError())};
}
