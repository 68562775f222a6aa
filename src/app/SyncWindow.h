// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "sync/Discovery.h"
#include "sync/SyncSession.h"

#include <QDialog>
#include <atomic>
#include <functional>
#include <memory>
#include <optional>

class ContactDatabase;
class SettingsStore;
class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class QSpinBox;
class QThread;

// The window "同步": the CardDAV/CalDAV account of the open database, discovery of its address
// books and calendars, and a sync run off the window's thread with progress and a way to stop.
// It is modal: while it runs nothing else touches the database. A run ends at the time limit
// kept in the settings (时限, minutes).
class SyncWindow : public QDialog {
    Q_OBJECT
public:
    SyncWindow(ContactDatabase& db, SettingsStore& settings, QWidget* parent = nullptr);
    ~SyncWindow() override;

    bool running() const { return thread_ != nullptr; }
    // The service under which the passwords are kept in the desktop keyring.
    static QString keyringService() { return QStringLiteral("Quelmora CardDAV"); }

    void find();
    void sync();
    // 取消 while running: the run stops at its next step; the window stays open.
    void cancelRun();

public slots:
    // Closing while a run is under way stops it and waits for it to end first.
    void reject() override;

signals:
    // A sync changed persons of the database: the tree and the shown record are stale.
    void databaseChanged();
    // A discovery or a sync ended (whatever its outcome).
    void runEnded();

private:
    struct Question;
    void build();
    void loadAccount();
    // The account as filled in, or nothing (said already) when something is missing.
    std::optional<davsync::Account> filledAccount();
    std::optional<QString> password(const davsync::Account& account);
    void keepPassword(const davsync::Account& account, const QString& password);
    // The account as filled in and its password for the run, or nothing (said already).
    bool takeAccount();
    void start(std::function<void()> work, const QString& phase);
    void stopAndWait();
    void workEnded();
    void showDiscovered(const davsync::Discovered& found);
    void showOutcome(const davsync::SessionOutcome& outcome, bool stopped);
    void setBusy(bool busy);
    void browseCaFile();

    ContactDatabase& db_;
    SettingsStore& settings_;
    QLineEdit* url_;
    QLineEdit* user_;
    QLineEdit* password_;
    QLineEdit* caFile_;
    QPushButton* browse_;
    QPushButton* find_;
    QComboBox* books_;
    QComboBox* calendars_;
    QSpinBox* timeout_;
    QProgressBar* progress_;
    QLabel* phase_;
    QPlainTextEdit* result_;
    QLabel* keyringNote_;
    QPushButton* sync_;
    QPushButton* close_;

    QThread* thread_ = nullptr;
    std::shared_ptr<std::atomic_bool> cancelled_;
    std::shared_ptr<davsync::DavHttp> http_;
    std::shared_ptr<Question> question_;
    davsync::Account running_; // the account of the run under way
    QString runPassword_;
    std::optional<davsync::Remote<davsync::Discovered>> found_;
    std::optional<davsync::SessionOutcome> outcome_;
};
