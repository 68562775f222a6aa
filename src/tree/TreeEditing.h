// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

class ContactDatabase;

// Structural changes of the contact tree, on the table alone: the widgets call these and
// mirror the result. Each is one transaction and leaves the numbering intact.
namespace treeedit {

// A new database at `path` holding "我" and the groups below it; false leaves none open.
[[nodiscard]] bool createDatabase(ContactDatabase& db, const QString& path,
                                  const QStringList& groups);
// Opens the database; an empty table gets "我" and the groups. False leaves none open.
[[nodiscard]] bool openDatabase(ContactDatabase& db, const QString& path, const QString& password,
                                const QStringList& groups);
// The default groups as the last children of item i, then the rewrite in tree order.
[[nodiscard]] bool addDefaultGroups(ContactDatabase& db, int item, const QStringList& groups);

// Position and parent of a new item: the last child of `parent` (-1: a new top-level item).
struct Placement {
    int position = 0;
    int parent = -1;
};
Placement lastChildOf(ContactDatabase& db, int parent);

// Inserts the record of a new item at `position` under `parent` (项目编号 = the next number,
// 性别 from the icon) and rewrites the table in tree order; returns the new 项目编号, 0 when
// nothing could be written (the table is as before). With `nameThePerson` a person's 姓名 is
// the item's name too (a person named in the tree).
[[nodiscard]] int insertItemRecord(ContactDatabase& db, const QString& name, int position,
                                   int parent, int icon, bool nameThePerson = false);

// Renames item i: a group alone, a person in every record with its 项目编号. Returns the
// positions whose text changed (none when the text is blank or unchanged); nothing when the
// write failed.
[[nodiscard]] std::optional<std::vector<int>> renameItem(ContactDatabase& db, int i,
                                                         const QString& text);

struct Deletion {
    int first = 0;             // a: the deleted item
    int last = 0;              // L: the last position of its subtree
    int parentIndex = -1;      // Pa
    bool parentClosed = false; // the parent was an opened group and is closed now
};
// Deletes item a with its subtree and renumbers the items after it; nothing when there is no
// such item or a write failed (the table is as before).
[[nodiscard]] std::optional<Deletion> deleteSubtree(ContactDatabase& db, int a);

// Gives every record with this 项目编号 the gender (1 male, 2 female) and its icon pair.
[[nodiscard]] bool setGender(ContactDatabase& db, int itemNumber, int gender);

// Stores the star level (clamped to -3…3) in every record with this 项目编号.
[[nodiscard]] bool setStarLevel(ContactDatabase& db, int itemNumber, int level);

// Checks the numbering rules every writer keeps; returns the first broken one, empty if none.
QString checkInvariants(ContactDatabase& db);
// The rules the tree needs to be walked at all: contiguous 项目索引, every 父项索引 an
// ancestor before its item (so no loop). Checked when a database opens.
QString checkStructure(ContactDatabase& db);

} // namespace treeedit
