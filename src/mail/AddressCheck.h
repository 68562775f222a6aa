// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

// What may stand in an SMTP envelope and a mail header: an address goes into "MAIL FROM:<…>" and
// "RCPT TO:<…>" as it is, so a line break or an angle bracket in it would add commands of its own.
namespace mail {

// A plain "local@domain": one "@" with text on both sides, a domain of dot-separated labels, and
// no control character, space, "<", ">", quote, bracket, comma, semicolon, colon or backslash.
bool isPlainAddress(const QString& address);

// A name for a header: control characters (line breaks, tabs, format controls, line and
// paragraph separators) removed.
QString withoutControls(const QString& text);

} // namespace mail
