// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/Dialogs.h"

#include <QList>
#include <QQueue>
#include <functional>

// Answers the dialog seam from queued answers and records every dialog shown.
// Installs itself for its lifetime.
class ScriptedDialogs final : public Dialogs {
public:
    struct Shown {
        QString kind; // "message", "plain message" (no icon), "question", "password", "open",
                      // "openMany", "save", "folder"
        QString text; // message text, or the dialog's title
        QString caption;
        bool yesFirst = false; // a question with 是 as its default button
    };

    ScriptedDialogs();
    ~ScriptedDialogs() override;

    QList<Shown> shown;
    QQueue<bool> questionAnswers; // default when empty: false
    // Answers of 是/否/取消 questions; when empty, the next questionAnswers (true: 是) is used.
    QQueue<Answer> choiceAnswers;
    QQueue<std::optional<QString>> passwords; // default when empty: cancelled
    QQueue<QString> fileAnswers;              // for open, save and folder dialogs
    QQueue<QStringList> multiFileAnswers;
    QQueue<int> saveTypeAnswers; // the file type picked in a save dialog; default: the first
    QStringList saveFilters;     // the filter of every save dialog shown
    QStringList openFilters;     // the filter of every open dialog shown
    // Runs before every answer, as long as the test wants, as a real dialog's own loop would
    // (events keep arriving while the user thinks).
    std::function<void()> whileAsking;

    void showMessage(const QString& text, const QString& caption) override;
    void showPlainMessage(const QString& text, const QString& caption) override;
    bool askQuestion(const QString& text, const QString& caption, Buttons buttons) override;
    bool askQuestionYesFirst(const QString& text, const QString& caption) override;
    Answer askYesNoCancel(const QString& text, const QString& caption) override;
    std::optional<QString> askPassword(const QString& title, const QString& label) override;
    QString openFileName(const QString& title, const QString& directory,
                         const QString& filter) override;
    QStringList openFileNames(const QString& title, const QString& directory,
                              const QString& filter) override;
    QString saveFileName(const QString& title, const QString& directory, const QString& fileName,
                         const QString& filter) override;
    SaveChoice saveFileChoice(const QString& title, const QString& directory,
                              const QString& fileName, const QString& filter) override;
    QString existingDirectory(const QString& title, const QString& directory) override;

    // Every message shown so far, as "text|caption".
    QStringList messages() const;

private:
    void record(Shown dialog);
};
