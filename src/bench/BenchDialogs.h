// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/Dialogs.h"

// The window benchmark's answers to the program's dialogs: the open dialog gets the database,
// the password prompt its password, every question yes; the rest is cancelled. What was shown
// is reported on standard error. Installs itself for its lifetime.
class BenchDialogs final : public Dialogs {
public:
    BenchDialogs();
    ~BenchDialogs() override;
    BenchDialogs(const BenchDialogs&) = delete;
    BenchDialogs& operator=(const BenchDialogs&) = delete;

    QString fileAnswer;
    QString password;
    int messagesShown = 0;

    void showMessage(const QString& text, const QString& caption) override;
    bool askQuestion(const QString& text, const QString& caption, Buttons buttons) override;
    std::optional<QString> askPassword(const QString& title, const QString& label) override;
    QString openFileName(const QString& title, const QString& directory,
                         const QString& filter) override;
    QStringList openFileNames(const QString& title, const QString& directory,
                              const QString& filter) override;
    QString saveFileName(const QString& title, const QString& directory, const QString& fileName,
                         const QString& filter) override;
    QString existingDirectory(const QString& title, const QString& directory) override;
};
