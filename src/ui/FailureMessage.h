#pragma once

#include "platform/Dialogs.h"

#include <QString>

// The one message of a user action whose write failed: what was not done, and that the file
// is as it was (the action was undone as a whole).
inline void reportFailedChange(const QString& what) {
    dialogs().showMessage(QStringLiteral("%1失败：数据库文件没有改变。").arg(what), infoCaption());
}
