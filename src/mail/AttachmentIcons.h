// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QIcon>

// The picture of an attachment kind (0 pictures, 1 sound and video, 2 archives, 3 text, 4 Word,
// 5 Excel, 6 PDF and slides, 7 web pages, 8 help files, 9 registry and keys, 10 programs,
// 11 anything else): a page with the kind's colour and mark.
QIcon attachmentKindIcon(int kind);
