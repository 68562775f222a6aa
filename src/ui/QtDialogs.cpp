// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/QtDialogs.h"

#include <QDir>
#include <QFileDialog>
#include <QInputDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <algorithm>

// Runs modal Qt dialogs over parent_ and translates their outcome into the types of the Dialogs
// interface. Pressed buttons become a bool or an Answer, and the file methods send their filter
// through qtFilter first, since callers write it as description and patterns separated by bars.
// Each call returns only after the user has closed the dialog; a cancelled file dialog gives an
// empty path or list.
void QtDialogs::showMessage(const QString& text, const QString& caption) {
    QMessageBox::information(parent_, caption, text, QMessageBox::Ok);
}

void QtDialogs::showPlainMessage(const QString& text, const QString& caption) {
    // Built by hand because QMessageBox::information would add its icon.
    QMessageBox box(QMessageBox::NoIcon, caption, text, QMessageBox::Ok, parent_);
    box.exec();
}

bool QtDialogs::askQuestion(const QString& text, const QString& caption, Buttons buttons) {
    const auto yes = buttons == Buttons::YesNo ? QMessageBox::Yes : QMessageBox::Ok;
    const auto no = buttons == Buttons::YesNo ? QMessageBox::No : QMessageBox::Cancel;
    // The declining button is the default, so Enter pressed in haste answers false.
    return QMessageBox::question(parent_, caption, text, yes | no, no) == yes;
}

bool QtDialogs::askQuestionYesFirst(const QString& text, const QString& caption) {
    // Here Enter means yes.
    return QMessageBox::question(parent_, caption, text, QMessageBox::Yes | QMessageBox::No,
                                 QMessageBox::Yes) == QMessageBox::Yes;
}

Dialogs::Answer QtDialogs::askYesNoCancel(const QString& text, const QString& caption) {
    // Esc and the window's close button call the question off.
    switch (QMessageBox::question(parent_, caption, text,
                                  QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel,
                                  QMessageBox::Yes)) {
    case QMessageBox::Yes:
        return Answer::Yes;
    case QMessageBox::No:
        return Answer::No;
    default:
        return Answer::Cancel;
    }
}

std::optional<QString> QtDialogs::askPassword(const QString& title, const QString& label) {
    bool ok = false;
    const QString text =
        QInputDialog::getText(parent_, title, label, QLineEdit::Password, QString(), &ok);
    // The flag separates cancelling from confirming an empty field, which returns an empty string.
    if (!ok)
        return std::nullopt;
    return text;
}

QString QtDialogs::qtFilter(const QString& filter) {
    const QStringList parts = filter.split(u'|');
    QStringList result;
    // Takes the parts in pairs: "A|*.bmp;*.gif|B|*.png" becomes "A (*.bmp *.gif);;B (*.png)". A
    // last part without a partner is dropped, and an empty filter stays empty.
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2)
        result << parts[i] + QStringLiteral(" (") + QString(parts[i + 1]).replace(u';', u' ') +
                      u')';
    return result.join(QStringLiteral(";;"));
}

QString QtDialogs::openFileName(const QString& title, const QString& directory,
                                const QString& filter) {
    return QFileDialog::getOpenFileName(parent_, title, directory, qtFilter(filter));
}

QStringList QtDialogs::openFileNames(const QString& title, const QString& directory,
                                     const QString& filter) {
    return QFileDialog::getOpenFileNames(parent_, title, directory, qtFilter(filter));
}

QString QtDialogs::saveFileName(const QString& title, const QString& directory,
                                const QString& fileName, const QString& filter) {
    // Without a file name the dialog just opens in the folder; otherwise the name is proposed
    // there.
    const QString start = fileName.isEmpty() ? directory : QDir(directory).filePath(fileName);
    return QFileDialog::getSaveFileName(parent_, title, start, qtFilter(filter));
}

Dialogs::SaveChoice QtDialogs::saveFileChoice(const QString& title, const QString& directory,
                                              const QString& fileName, const QString& filter) {
    const QString start = fileName.isEmpty() ? directory : QDir(directory).filePath(fileName);
    const QStringList types = qtFilter(filter).split(QStringLiteral(";;"));
    // Goes in as the preselected type, the first one, and comes back as the type the user chose.
    QString picked = types.value(0);
    const QString path = QFileDialog::getSaveFileName(parent_, title, start,
                                                      types.join(QStringLiteral(";;")), &picked);
    // The second type gives 1. A type not found in the list gives -1, which is raised to 0, the
    // first type.
    return {path, std::max(0, static_cast<int>(types.indexOf(picked)))};
}

QString QtDialogs::existingDirectory(const QString& title, const QString& directory) {
    return QFileDialog::getExistingDirectory(parent_, title, directory);
}
