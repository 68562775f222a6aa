// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QString>

// Header values as they go on the wire: Chinese text in encoded words of at most 75 characters,
// lines folded before 78, and file names in RFC 2231 continuations that keep every UTF-8
// character whole. Each value is returned in the form GMime keeps a raw header value: starting
// with a space, lines ending in "\n" (turned into CRLF when the message is written).
namespace mail::header {

inline constexpr int maxLine = 78;
inline constexpr int maxEncodedWord = 75;

// An unstructured value (the subject) for the header `name`.
QByteArray text(const QByteArray& name, const QString& value);
// One mailbox, "display name <address>", for the header `name`; the name may be empty.
QByteArray mailbox(const QByteArray& name, const QString& displayName, const QString& address);
// A value with one parameter, `attachment;` then `filename*0*=UTF-8''…` on lines of their own.
QByteArray withParameter(const QByteArray& value, const QByteArray& parameter,
                         const QString& parameterValue);

} // namespace mail::header
