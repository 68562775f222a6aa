// SPDX-License-Identifier: GPL-3.0-or-later
#include "bench/BenchDialogs.h"

#include <cstdio>

namespace {

void report(const QString& kind, const QString& text) {
    // A CRLF inside the text becomes one space, so "a\r\nb" as a message is reported on a single
    // line as "dialog message: a b".
    const QByteArray line = (QStringLiteral("dialog ") + kind + QStringLiteral(": ") +
                             QString(text).replace(QStringLiteral("\r\n"), QStringLiteral(" ")))
                                .toUtf8() +
                            '\n';
    std::fwrite(line.constData(), 1, static_cast<std::size_t>(line.size()), stderr);
}

} // namespace

BenchDialogs::BenchDialogs() {
    installDialogs(this);
}

BenchDialogs::~BenchDialogs() {
    // Clears the installed pointer, which would otherwise outlive this object.
    installDialogs(nullptr);
}

void BenchDialogs::showMessage(const QString& text, const QString&) {
    // Callers read this count after their work and treat a message as a failed run.
    ++messagesShown;
    report(QStringLiteral("message"), text);
}

bool BenchDialogs::askQuestion(const QString& text, const QString&, Buttons) {
    report(QStringLiteral("question"), text);
    // Yes lets a command carry on with nobody there to answer.
    return true;
}

std::optional<QString> BenchDialogs::askPassword(const QString&, const QString&) {
    // The optional is always engaged, so even an empty password counts as an answer and not as a
    // cancelled prompt.
    return password;
}

QString BenchDialogs::openFileName(const QString&, const QString&, const QString&) {
    return fileAnswer;
}

QStringList BenchDialogs::openFileNames(const QString&, const QString&, const QString&) {
    return {};
}

QString BenchDialogs::saveFileName(const QString&, const QString&, const QString&, const QString&) {
    return {};
}

QString BenchDialogs::existingDirectory(const QString&, const QString&) {
    return {};
}
