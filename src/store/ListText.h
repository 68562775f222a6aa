// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <QStringList>
#include <QStringView>

// Lists kept in one text field. Every mark ends the part before it (a terminator, not a
// separator), so "a■b■" holds two parts; a final piece without its mark still counts when it is
// not empty, and an empty final piece is no part. User text is kept as typed, without escaping.
namespace listtext {

inline constexpr QChar fieldMark = u'■';
inline constexpr QChar entryMark = u'◎';
inline constexpr QChar itemFieldMark = u'□';
inline constexpr QChar itemMark = u'⊙';
inline constexpr QChar pathMark = u'◆';

// Splits at `mark`; with `limit` >= 0 at most that many parts are returned.
QStringList split(QStringView text, QChar mark, qsizetype limit = -1);

// Each part followed by `mark`: the inverse of split for terminated lists.
QString joinTerminated(const QStringList& parts, QChar mark);

// A list of entries of `fieldCount` fields each (f1■…■fn■◎ per entry). Missing fields of a
// short entry read as empty texts, surplus fields are dropped.
QList<QStringList> splitEntries(QStringView text, qsizetype fieldCount, QChar fieldSep = fieldMark,
                                QChar entrySep = entryMark);
QString joinEntries(const QList<QStringList>& entries, QChar fieldSep = fieldMark,
                    QChar entrySep = entryMark);

// A text taken from an edit box for a list: its trailing spaces dropped.
QString withoutTrailingSpaces(QString text);

} // namespace listtext
