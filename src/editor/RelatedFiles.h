// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QList>
#include <QString>
#include <QStringList>

class ContactDatabase;
class RecordView;

// The four lists of related files (paths only, joined by "◆") kept with a person.
namespace relatedfiles {

enum Kind { Pictures = 0, Sounds = 1, Videos = 2, Others = 3 };

QString fieldFor(int kind);     // 图片资料, 声音资料, 视频资料, 其它资料
QString dialogTitle(int kind);  // "添加图片资料：" …
QString dialogFilter(int kind); // the "description|patterns|…" filter of the add dialog

QStringList paths(const RecordView& record, int kind);
// The list of the person with that 项目编号 (empty when there is none).
QStringList pathsOf(ContactDatabase& database, int itemNumber, int kind);
// Writes the list at once into every record of the person (a person standing twice shares it).
bool writePaths(ContactDatabase& database, int itemNumber, int kind, const QStringList& paths);
// The list without the given rows (0-based, any order).
QStringList withoutRows(const QStringList& paths, QList<int> rows);

// The name a row shows: the text after the last "/" or "\\".
QString displayName(const QString& path);
// The desktop's type of the file, by extension compared in lower case ("inode/directory" for a
// folder); its icon stands for the file in the lists of sounds, videos and other files.
QString fileType(const QString& path);

} // namespace relatedfiles
