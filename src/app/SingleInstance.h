// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QObject>
#include <QString>

class QLocalServer;
class QLocalSocket;

// One running program per program directory: a second start asks the first one to come
// forward (and to open the file it was given) and ends, so the work tables are never shared or
// deleted under the first.
class SingleInstance : public QObject {
    Q_OBJECT
public:
    explicit SingleInstance(const QString& programDirectory, QObject* parent = nullptr);
    // True when this process is the only one; otherwise the running one was asked to show, and
    // to open `file` when one is given (an absolute path).
    bool claim(const QString& file = QString());
    // The local socket's full path.
    const QString& socketName() const { return name_; }

signals:
    void activationRequested();
    // A second start was given this file (an absolute path).
    void fileHandedOver(const QString& file);

private:
    void takeRequest(QLocalSocket* socket);

    QString name_;
    QLocalServer* server_ = nullptr;
};
