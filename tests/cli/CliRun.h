/*
 * Runs the real command-line program once, feeding it optional standard input, and returns its
 * exit code with both output streams decoded as UTF-8.
 */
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

inline CliRun runCli(const QStringList& args, const QByteArray& input = QByteArray()) {
    QProcess p;
    p.start(QStringLiteral(CLI_PATH), args);
    p.write(input);
    // A child that reads standard input to its end would otherwise keep waiting.
    p.closeWriteChannel();
    p.waitForFinished(60000);
    return {p.exitCode(), QString::fromUtf8(p.readAllStandardOutput()),
            QString::fromUtf8(p.readAllStandardError())};
}
