// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QString>

// The content lines that vCard and iCalendar files are made of.
namespace contentlines {

// A TEXT value: backslash, comma and semicolon escaped, line breaks as "\n".
QString escapedText(const QString& text);
// Appends one line, folded after at most 75 bytes, never inside a UTF-8 sequence, each line
// ended by CRLF.
void appendLine(QByteArray& out, const QString& line);

} // namespace contentlines
