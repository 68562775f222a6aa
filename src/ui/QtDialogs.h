// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/Dialogs.h"

// Implements the Dialogs interface with Qt's ready-made dialogs. The only state is the parent
// window, which all dialogs share, so setParentWindow should run before the first dialog that is
// to lie over the main window. Until then the pointer is null and the dialogs open as windows of
// their own.
class QWidget;

// The desktop's dialogs: QMessageBox, QInputDialog and QFileDialog over the main window.
class QtDialogs final : public Dialogs {
public:
    // Keeps a plain pointer: set it to nullptr before the window is destroyed, or the next dialog
    // would get a dangling parent.
    void setParentWindow(QWidget* parent) { parent_ = parent; }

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

    // "数据库文件（*.edb 、*.edt）|*.edb" → "数据库文件（*.edb 、*.edt） (*.edb)"
    static QString qtFilter(const QString& filter);

private:
    // Not owned, and not cleared by itself when the window goes away.
    QWidget* parent_ = nullptr;
};
