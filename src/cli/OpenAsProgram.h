#pragma once

#include <QString>
#include <QStringList>

class ContactDatabase;

namespace cli {

// Opens FILE (the first argument) the way the program does: upgrade, rewrite in tree order,
// 我 and the configured groups for an empty table. Takes --password-file first and checks the
// argument count. 0 when open, else the exit code, the reason printed.
int openAsProgram(ContactDatabase& db, QStringList& args, int argumentCount, const QString& usage,
                  QString* password = nullptr);

} // namespace cli
