// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <QStringList>
#include <optional>

// The one seam for modal message boxes, questions and file/folder dialogs. Nothing else in the
// program opens them, so tests can answer each one and read its exact text and caption.
class Dialogs {
public:
    enum class Buttons { YesNo, OkCancel };

    virtual ~Dialogs() = default;

    // Information with OK only.
    virtual void showMessage(const QString& text, const QString& caption) = 0;
    // The same without an icon, where the message is a plain note.
    virtual void showPlainMessage(const QString& text, const QString& caption) {
        showMessage(text, caption);
    }
    // A question with the question icon; true for Yes / OK.
    virtual bool askQuestion(const QString& text, const QString& caption, Buttons buttons) = 0;
    // The same Yes/No question with 是 as the default button, where going on is the usual answer.
    virtual bool askQuestionYesFirst(const QString& text, const QString& caption) {
        return askQuestion(text, caption, Buttons::YesNo);
    }
    // A question that can also be called off: 是, 否 or 取消 (是 is the default). Seams that
    // cannot offer 取消 ask the plain question.
    enum class Answer { Yes, No, Cancel };
    virtual Answer askYesNoCancel(const QString& text, const QString& caption) {
        return askQuestion(text, caption, Buttons::YesNo) ? Answer::Yes : Answer::No;
    }
    // A masked text entry; nothing when cancelled.
    virtual std::optional<QString> askPassword(const QString& title, const QString& label) = 0;

    // Filters use the "description|pattern|description|pattern" form; empty when cancelled.
    virtual QString openFileName(const QString& title, const QString& directory,
                                 const QString& filter) = 0;
    virtual QStringList openFileNames(const QString& title, const QString& directory,
                                      const QString& filter) = 0;
    virtual QString saveFileName(const QString& title, const QString& directory,
                                 const QString& fileName, const QString& filter) = 0;
    // The save dialog that also says which of the offered file types the user picked (0 for
    // the first pair of `filter`), for a choice the extension alone does not make. Seams that
    // cannot tell answer the first type.
    struct SaveChoice {
        QString path; // empty when cancelled
        int type = 0;
    };
    virtual SaveChoice saveFileChoice(const QString& title, const QString& directory,
                                      const QString& fileName, const QString& filter) {
        return {saveFileName(title, directory, fileName, filter), 0};
    }
    virtual QString existingDirectory(const QString& title, const QString& directory) = 0;
};

// The dialogs in force: the desktop's once the application installed them, otherwise a silent
// stand-in that cancels everything (for the command-line tool).
Dialogs& dialogs();
// Installs `replacement` (not owned); nullptr restores the silent stand-in.
void installDialogs(Dialogs* replacement);

inline const QString infoCaption() {
    return QStringLiteral("提示");
}
inline const QString questionCaption() {
    return QStringLiteral("询问");
}
