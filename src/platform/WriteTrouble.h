// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

// Why files cannot be written in a folder, as far as the system tells: a file-size limit of the
// process, a full disk, a folder without write permission. Empty when none of these is found.
QString writeTroubleIn(const QString& folder);
