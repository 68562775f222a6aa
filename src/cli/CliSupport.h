// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <QStringList>
#include <optional>

// Shared plumbing of the command-line tool: UTF-8 output and reading a password without it
// ever appearing on the command line.
namespace cli {

void out(const QString& line); // one line to standard output
void err(const QString& line); // one line to standard error

// Backslash, tab and line breaks written as \\, \t, \n, \r: one record or item per line.
QString escaped(QString text);
// The texts escaped and joined by tabs: one output line.
QString tabLine(const QStringList& texts);
// Where a benchmark keeps its files. Not named like an edit command's work folder: another run
// clears those once no process holds them, and a benchmark's would go from under it.
QString benchFolderTemplate();

// The value after `option` in args (removed from args), if present.
std::optional<QString> takeOption(QStringList& args, const QString& option);

// Whether the flag `option` is in args (removed from args).
bool takeFlag(QStringList& args, const QString& option);

// Says how the command is written, after `why` when given: the exit code of a command line
// that was wrong.
int wrongUsage(const QString& usage, const QString& why = {});

// Takes --today YYYY-MM-DD and fixes the program's clock on that day; false (said) for a
// value that is no date.
bool takeToday(QStringList& args);

// The password from a file, or from standard input for "-"; the final line break is dropped.
std::optional<QString> readPasswordFile(const QString& path);

// `args` with --password-file FILE put back when a file was given: for a command that took its
// options apart and hands one database's own arguments on to be opened.
QStringList withPasswordFile(QStringList args, const std::optional<QString>& file);

// Takes the --password-file option of a command whose first argument is a table file: the
// password, empty for a plain file; nothing (after a message) when it cannot be had.
// `existing` = false for a file that is about to be created.
std::optional<QString> takePassword(QStringList& args, bool existing = true);

using Command = int (*)(QStringList args);
int dump(QStringList args);
int benchStore(QStringList args);
int sample(QStringList args);
int lunarDate(QStringList args);
int newDatabase(QStringList args);
int tree(QStringList args);
int addItem(QStringList args);
int renameItem(QStringList args);
int deleteItem(QStringList args);
int copyPaste(QStringList args);
int cutPaste(QStringList args);
int setField(QStringList args);
int evaluate(QStringList args);
int social(QStringList args);
int adviceFor(QStringList args);
int levelRows(QStringList args);
int reminderLists(QStringList args);
int planLists(QStringList args);
int addPlan(QStringList args);
int customer(QStringList args);
int searchContacts(QStringList args);
int benchSearch(QStringList args);
int importCsv(QStringList args);
int importXls(QStringList args);
int exportCsv(QStringList args);
int exportXls(QStringList args);
int importVcard(QStringList args);
int exportVcard(QStringList args);
int exportIcal(QStringList args);
int printPerson(QStringList args);
int printPictures(QStringList args);
int mail(QStringList args);
int findDuplicates(QStringList args);
int mergePersons(QStringList args);
int copyTo(QStringList args);
int syncDatabase(QStringList args);
int changePassword(QStringList args);

} // namespace cli
