// SPDX-License-Identifier: GPL-3.0-or-later
#include "reminders/CalendarCommand.h"

#include "platform/Clock.h"
#include "platform/Dialogs.h"
#include "platform/Shell.h"
#include "platform/WholeFile.h"
#include "reminders/CalendarExport.h"
#include "store/ContactDatabase.h"
#include "ui/WaitCursor.h"

#include <QFileInfo>

// Asks for a file name, settles whether that file may be written, and only then builds the
// calendar and writes it in one call. A cancelled dialog ends it silently; a refusal or a failed
// write is shown with its reason.
void exportCalendar(ContactDatabase& database) {
    QString path =
        dialogs().saveFileName(QStringLiteral("导出iCalendar日历"), shell().documentsFolder(),
                               QString(), QStringLiteral("iCalendar日历(*.ics)|*.ics"));
    if (path.isEmpty())
        return;
    if (QFileInfo(path).suffix().compare(u"ics", Qt::CaseInsensitive) != 0)
        path += QStringLiteral(".ics");
    // Tested before the calendar is built, the database's own files first, so that an export
    // cannot replace them.
    QString reason = database.ownsFile(path) ? ContactDatabase::ownFileMessage(path) : QString();
    if (reason.isEmpty() && !wholefile::refusal(path).isEmpty())
        reason = wholefile::failure(path, wholefile::refusal(path));
    if (!reason.isEmpty()) {
        dialogs().showMessage(QStringLiteral("导出失败：") + reason, QStringLiteral("提示："));
        return;
    }
    const QFileInfo file(database.path());
    // The canonical path resolves links, so one database yields the same UIDs by whichever path it
    // was opened.
    const calendarexport::Options options{
        Clock::today(), calendarexport::defaultYears,
        file.canonicalFilePath().isEmpty() ? file.absoluteFilePath() : file.canonicalFilePath()};
    QByteArray bytes;
    {
        WaitCursor wait;
        bytes = calendarexport::calendarOf(database.store(), options);
    }
    QString error;
    if (!wholefile::write(path, bytes, &error))
        dialogs().showMessage(QStringLiteral("导出失败：") + error, QStringLiteral("提示："));
}
