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
// Writes the list at once into every record of the person (a person standing twice shares it).
bool writePaths(ContactDatabase& database, int itemNumber, int kind, const QStringList& paths);
// The list without the given rows (0-based, any order).
QStringList withoutRows(const QStringList& paths, QList<int> rows);

} // namespace relatedfiles
