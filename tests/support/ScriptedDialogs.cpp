// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/ScriptedDialogs.h"

// Plays the user in tests: each dialog the program asks for is logged, an optional hook runs, and
// the reply comes from the front of a queue the test filled. The object installs itself when
// constructed, so it has to exist before the tested code asks anything. An empty queue gives a
// fallback such as false, cancelled or an empty path, never a wait. Open, save and folder dialogs
// draw on one shared queue, so their answers must be queued in the order the dialogs appear.
ScriptedDialogs::ScriptedDialogs() {
    installDialogs(this);
}

// Null is installed, not whatever was there before, so two of these must not be nested.
ScriptedDialogs::~ScriptedDialogs() {
    installDialogs(nullptr);
}

QStringList ScriptedDialogs::messages() const {
    QStringList texts;
    for (const Shown& dialog : shown)
        if (dialog.kind == "message" || dialog.kind == "plain message")
            texts << dialog.text + "|" + dialog.caption;
    return texts;
}

// The dialog is logged before the hook runs, so the hook finds it as the last entry of `shown`. If
// the hook brings up another dialog, that inner one takes its queued answer first.
void ScriptedDialogs::record(Shown dialog) {
    shown.append(std::move(dialog));
    if (whileAsking)
        whileAsking();
}

void ScriptedDialogs::showMessage(const QString& text, const QString& caption) {
    record({QStringLiteral("message"), text, caption});
}

void ScriptedDialogs::showPlainMessage(const QString& text, const QString& caption) {
    record({QStringLiteral("plain message"), text, caption});
}

bool ScriptedDialogs::askQuestion(const QString& text, const QString& caption, Buttons) {
    record({QStringLiteral("question"), text, caption});
    // The queue is looked at after record(), so the hook can still supply this answer.
    return questionAnswers.isEmpty() ? false : questionAnswers.dequeue();
}

bool ScriptedDialogs::askQuestionYesFirst(const QString& text, const QString& caption) {
    record({QStringLiteral("question"), text, caption, true});
    return questionAnswers.isEmpty() ? false : questionAnswers.dequeue();
}

Dialogs::Answer ScriptedDialogs::askYesNoCancel(const QString& text, const QString& caption) {
    // Only choiceAnswers can give a cancel. Without one the dialog is logged as "question" instead
    // of "choice", and with both queues empty the answer is No. The queue is checked before the
    // hook runs, so a choice queued by the hook comes too late for this dialog.
    if (choiceAnswers.isEmpty())
        return askQuestion(text, caption, Buttons::YesNo) ? Answer::Yes : Answer::No;
    record({QStringLiteral("choice"), text, caption});
    return choiceAnswers.dequeue();
}

std::optional<QString> ScriptedDialogs::askPassword(const QString& title, const QString& label) {
    record({QStringLiteral("password"), title, label});
    // A queued nullopt cancels one dialog while later ones still get their passwords.
    return passwords.isEmpty() ? std::nullopt : passwords.dequeue();
}

QString ScriptedDialogs::openFileName(const QString& title, const QString&, const QString& filter) {
    record({QStringLiteral("open"), title, QString()});
    openFilters << filter;
    return fileAnswers.isEmpty() ? QString() : fileAnswers.dequeue();
}

QStringList ScriptedDialogs::openFileNames(const QString& title, const QString&,
                                           const QString& filter) {
    record({QStringLiteral("openMany"), title, QString()});
    openFilters << filter;
    return multiFileAnswers.isEmpty() ? QStringList() : multiFileAnswers.dequeue();
}

QString ScriptedDialogs::saveFileName(const QString& title, const QString&, const QString&,
                                      const QString& filter) {
    record({QStringLiteral("save"), title, QString()});
    saveFilters.append(filter);
    return fileAnswers.isEmpty() ? QString() : fileAnswers.dequeue();
}

Dialogs::SaveChoice ScriptedDialogs::saveFileChoice(const QString& title, const QString& directory,
                                                    const QString& fileName,
                                                    const QString& filter) {
    // Going through saveFileName logs the dialog and its filter once. The type is taken from its
    // queue even when the path is empty, so a cancelled save uses one up too.
    const QString path = saveFileName(title, directory, fileName, filter);
    return {path, saveTypeAnswers.isEmpty() ? 0 : saveTypeAnswers.dequeue()};
}

QString ScriptedDialogs::existingDirectory(const QString& title, const QString&) {
    record({QStringLiteral("folder"), title, QString()});
    return fileAnswers.isEmpty() ? QString() : fileAnswers.dequeue();
}
