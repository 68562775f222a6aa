// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/SingleInstance.h"

#include "platform/ProgramDirectory.h"

#include <QCryptographicHash>
#include <QDir>
#include <QLocalServer>
#include <QLocalSocket>

SingleInstance::SingleInstance(const QString& programDirectory, QObject* parent) : QObject(parent) {
    const QByteArray key = QDir(programDirectory).canonicalPath().toUtf8();
    // In a folder only this user can enter: nobody else can answer in the program's place.
    name_ = privateRuntimeFolder() + QStringLiteral("/quelmora-") +
            QString::fromLatin1(
                QCryptographicHash::hash(key, QCryptographicHash::Sha1).toHex().left(16));
}

namespace {

// One line a connection: "show", or "open " and the file's UTF-8 path in base64 (a path may hold
// a line break). A longer line than any path can make is dropped with its connection.
constexpr qsizetype longestRequest = 64 * 1024;

} // namespace

bool SingleInstance::claim(const QString& file) {
    QLocalSocket probe;
    probe.connectToServer(name_);
    if (probe.waitForConnected(500)) {
        probe.write(file.isEmpty() ? QByteArray("show\n")
                                   : "open " + file.toUtf8().toBase64() + '\n');
        probe.waitForBytesWritten(2000);
        probe.disconnectFromServer();
        if (probe.state() != QLocalSocket::UnconnectedState)
            probe.waitForDisconnected(2000);
        return false;
    }
    // Nobody answers: a socket left by a crashed run is stale.
    QLocalServer::removeServer(name_);
    server_ = new QLocalServer(this);
    server_->setSocketOptions(QLocalServer::UserAccessOption);
    if (!server_->listen(name_))
        return true; // the guard is a convenience; never stop the program over it
    connect(server_, &QLocalServer::newConnection, this, [this] {
        while (QLocalSocket* socket = server_->nextPendingConnection()) {
            connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
            connect(socket, &QLocalSocket::readyRead, this,
                    [this, socket] { takeRequest(socket); });
        }
    });
    return true;
}

void SingleInstance::takeRequest(QLocalSocket* socket) {
    if (!socket->canReadLine()) {
        if (socket->bytesAvailable() > longestRequest)
            socket->abort();
        return;
    }
    // A start says one line and goes: the connection ends here, and the request is carried out
    // once this handler has returned. It may ask questions, and the socket is gone by the answer.
    const QByteArray raw = socket->readLine(longestRequest);
    socket->abort();
    socket->deleteLater();
    if (!raw.endsWith('\n'))
        return; // cut at the limit: longer than any request
    const QByteArray line = raw.trimmed();
    if (line == "show") {
        QMetaObject::invokeMethod(
            this, [this] { emit activationRequested(); }, Qt::QueuedConnection);
        return;
    }
    if (!line.startsWith("open "))
        return;
    const auto path =
        QByteArray::fromBase64Encoding(line.mid(5), QByteArray::AbortOnBase64DecodingErrors);
    // Relative to the second start's folder, which is not known here.
    if (!path || !QDir::isAbsolutePath(QString::fromUtf8(*path)))
        return;
    QMetaObject::invokeMethod(
        this, [this, file = QString::fromUtf8(*path)] { emit fileHandedOver(file); },
        Qt::QueuedConnection);
}
