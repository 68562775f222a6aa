// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "store/FieldSpec.h"
#include "store/RecordStore.h"

#include <vector>

#include <QString>

// The contacts table: one row per tree item (the user's own entry "我", persons and groups).
//
// Kinds of record, told by 图片索引 / 选中图片索引:
//   0 / 1  the user's own entry (项目名称 "我") or a male person or one of unknown gender
//   2 / 3  a female person
//   4 / 5  a group, collapsed;  6 / 7  a group, expanded (only 项目名称 and the tree fields used)
//
// Invariants every writer keeps:
//   - 项目索引 is the item's 0-based pre-order position: unique and contiguous, a parent before
//     its children, a subtree in the positions directly after its item; after every structural
//     change the table is rewritten in 项目索引 order, so record n holds position n-1.
//   - 父项索引 is the parent's 项目索引, -1 only for the top item "我". Inserting k items at p
//     adds k to every 项目索引 and 父项索引 >= p; removing a subtree subtracts its size.
//   - 选中图片索引 = 图片索引 + 1.
//   - 项目编号 is the identity of a person or group; copies of a person in several places share
//     it, and every change of person data goes to all of them.
//   - 项目级索, 剪切项目, 临时操作, 复制索引, 复制父项, 我的意向 exist and are never read or
//   written.
namespace contact {

// The 96 fields in their order.
const FieldList& fields();

// Field names used across subsystems.
inline const QString name = QStringLiteral("姓名");
inline const QString gender = QStringLiteral("性别");
inline const QString birthday = QStringLiteral("出生日");
inline const QString itemName = QStringLiteral("项目名称");
inline const QString itemNumber = QStringLiteral("项目编号");
inline const QString itemIndex = QStringLiteral("项目索引");
inline const QString parentIndex = QStringLiteral("父项索引");
inline const QString iconIndex = QStringLiteral("图片索引");
inline const QString selectedIconIndex = QStringLiteral("选中图片索引");
inline const QString expanded = QStringLiteral("展开项目");
inline const QString starLevel = QStringLiteral("星级");

inline const QString selfName = QStringLiteral("我");

enum Icon : int { MaleIcon = 0, FemaleIcon = 2, GroupIcon = 4, OpenGroupIcon = 6 };

inline bool isPersonIcon(int icon) {
    return icon == MaleIcon || icon == FemaleIcon;
}
// What the selection tree and its readers take for a person: any icon below the group icons
// (我 included).
inline bool countsAsPerson(int icon) {
    return icon >= 0 && icon < GroupIcon;
}
inline bool isGroupIcon(int icon) {
    return icon == GroupIcon || icon == OpenGroupIcon;
}

} // namespace contact

// Creates an empty contacts table at `path` (replacing an existing one), under `password`.
bool createContactTable(RecordStore& store, const QString& path,
                        const QString& password = QString(),
                        RecordStore::Keeping keeping = RecordStore::Keeping::Durable);

// The greatest 项目编号 of the current table plus 1.
int nextItemNumber(const RecordStore& store);

namespace contact {
// Every record of one person or group: copies in several places share the 项目编号.
Condition itemNumberIs(int number);
// Moves to the record of tree position i (项目索引) in the selected table; false when there is
// none. The table is kept in tree order, so this is record i + 1 unless an edit is under way.
bool goToIndex(RecordStore& store, int i);
// The record number of tree position i in `table`, found as goToIndex finds it; 0 when none.
int recordOfIndex(const TableReader& table, int i);
// The record numbers (1-based) of the persons of the selected table other than the user's own
// record, each 项目编号 once — its first record in table order — in ascending 项目编号, among
// those `keep` accepts. What the summaries and reminders go through.
// That one leaves the selected table past its end; this one reads `table` and moves nothing.
std::vector<int> personsOncePerNumber(RecordStore& store, const Condition& keep = {});
std::vector<int> personsOncePerNumber(const TableReader& table, const Condition& keep = {});
} // namespace contact
