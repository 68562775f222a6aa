// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/Dialogs.h"
#include "store/RecordStore.h"

#include <QString>

// The one message of a user action whose write failed: what was not done, and that the file
// is as it was (the action was undone as a whole); for a read-only database, that it is one.
inline void reportFailedChange(const QString& what) {
    QString message = QStringLiteral("%1失败：数据库文件没有改变。").arg(what);
    if (RecordStore::lastWriteWasReadOnly())
        message += QStringLiteral("\n") + RecordStore::readOnlyMessage();
    dialogs().showMessage(message, infoCaption());
}
