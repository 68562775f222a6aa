// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

class RecordStore;
class TableReader;

// The contact tree as the contacts table keeps it (项目索引, 父项索引, 项目名称, icons, 展开项目).
// Every function acts on the current table and moves its current record.
namespace treetable {

// One item as buildTree needs it, in physical (= pre-order) order.
struct ItemData {
    int index = 0;       // 项目索引
    int parentIndex = 0; // 父项索引
    int number = 0;      // 项目编号
    QString name;        // 项目名称
    int icon = 0;        // 图片索引
    int selectedIcon = 0;
    bool expanded = false;
};

std::vector<ItemData> readItems(RecordStore& store);
// The items of records first + 1 … first + count (positions first … first + count − 1 of a table
// in tree order).
std::vector<ItemData> readItems(RecordStore& store, int first, int count);
// The same, read through `table`: nothing moves.
std::vector<ItemData> readItems(const TableReader& table, int first, int count);

// For each item (by its position in `items`) the position of its parent item, -1 at the top:
// the stack walk over the pre-order list (a record with 父项索引 -1 starts a new top item).
std::vector<int> parentPositions(const std::vector<ItemData>& items);

// One line per item, indented two spaces per level: 项目索引, 项目编号, 图片索引, 项目名称
// (the name through `shownName` when one is given).
QStringList describeTree(RecordStore& store, QString (*shownName)(QString) = nullptr);

// Appends "我": 项目编号 1, 项目索引 0, 父项索引 -1, icons 0 / 1.
[[nodiscard]] bool addRootRecord(RecordStore& store);

// The greatest 项目索引 inside the subtree of item i.
int lastIndexInSubtree(RecordStore& store, int i);
// The same, read through `table`: nothing moves.
int lastIndexInSubtree(const TableReader& table, int i);

// Marks item i and all its ancestors as expanded; false when a write failed.
[[nodiscard]] bool expandPathTo(RecordStore& store, int i);

// Records that item i was expanded or collapsed: 展开项目, and a group's icons 4 ↔ 6.
// Returns the item's icon afterwards; nothing when there is no such item or the write failed.
[[nodiscard]] std::optional<int> recordExpansion(RecordStore& store, int i, bool expanded);

// 项目名称 of the top ancestor down to item i, joined by "\".
QString treeItemPath(RecordStore& store, int i);
// The same, read through `table`: nothing moves.
QString treeItemPath(const TableReader& table, int i);

// The groups to add: the custom list split at "、", else 亲人, 朋友, 同事.
QStringList defaultGroupList(const QString& customGroups);

// Inserts the groups as the last children of item i (after its existing subtree), renumbering
// the items below, and expands the path to i. The groups are numbered from `firstNumber` on
// (by default the table's next number). The caller rewrites the table in tree order.
[[nodiscard]] bool addDefaultGroups(RecordStore& store, int i, const QStringList& groups,
                                    int firstNumber = 0);

} // namespace treetable
