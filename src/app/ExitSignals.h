// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QObject>

class QSocketNotifier;

// SIGTERM and SIGHUP (a desktop logout, a kill without -9) end the program through its normal
// exit, so the stored tree is collapsed, the tables closed and the work files deleted. The
// handler only writes a byte to a socket; the exit itself runs in the event loop.
class ExitSignals : public QObject {
    Q_OBJECT
public:
    explicit ExitSignals(QObject* parent = nullptr);
    ~ExitSignals() override;

signals:
    void exitRequested();

private:
    QSocketNotifier* notifier_ = nullptr;
};
