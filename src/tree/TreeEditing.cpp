// SPDX-License-Identifier: GPL-3.0-or-later
#include "tree/TreeEditing.h"

#include "store/ContactDatabase.h"
#include "store/ContactSchema.h"
#include "store/RecordStore.h"
#include "tree/TreeTable.h"

#include <algorithm>
#include <numeric>

namespace treeedit {

namespace {

// Keeps the contact tree as a flat table in which 项目索引 counts the items from 0 in tree order and
// 父项索引 names the parent's position. Inserting or deleting therefore means shifting the positions
// of later records and the parent references that point to them. Insertion, renaming and deletion
// run inside a RecordStore::Action that is committed as the last step, so an early return leaves
// it uncommitted. Opening a database checks the numbering first, then upgrades it and fills an
// empty table. Functions start by selecting the contacts table, because the store's current table
// may be another one.
RecordStore& table(ContactDatabase& db) {
    db.store().selectTable(ContactDatabase::alias());
    return db.store();
}

using contact::goToIndex;

// The numbering rules, with or without the icon pairs. The records are taken in 项目索引
// order whatever their order in the table, so that a table can be checked before it is sorted.
QString checkTree(ContactDatabase& db, bool icons) {
    RecordStore& store = table(db);
    for (const QString& field : {contact::itemNumber, contact::itemName, contact::itemIndex,
                                 contact::parentIndex, contact::iconIndex})
        if (store.fieldName(field).isEmpty())
            return QStringLiteral("the field %1 is missing").arg(field);
    const std::vector<int> indexes = store.readIntColumn(contact::itemIndex);
    const std::vector<int> parents = store.readIntColumn(contact::parentIndex);
    const std::vector<int> iconIndexes = store.readIntColumn(contact::iconIndex);
    const std::vector<int> selected = store.readIntColumn(contact::selectedIconIndex);
    // Sorts row numbers instead of records, so that messages can still name a record by its place
    // in the table.
    std::vector<int> rows(indexes.size());
    std::iota(rows.begin(), rows.end(), 0);
    std::stable_sort(rows.begin(), rows.end(), [&](int a, int b) {
        return indexes[static_cast<std::size_t>(a)] < indexes[static_cast<std::size_t>(b)];
    });
    std::vector<int> path; // 项目索引 of the ancestors of the current record, top first
    int expected = 0;
    for (int row : rows) {
        const auto at = static_cast<std::size_t>(row);
        const int index = indexes[at];
        const int parent = parents[at];
        auto where = [&] {
            return QStringLiteral("record %1 (%2): ")
                .arg(row + 1)
                .arg(store.goToRecord(row + 1) ? store.readText(contact::itemName) : QString());
        };
        // Catches gaps as well as duplicates: with 0, 1, 3 or 0, 1, 1 the third record does not
        // match the expected 2.
        if (index != expected) {
            // The numbers are not 0, 1, 2, …: named at the first record out of its place in
            // the table, the one a sorted table shows as wrong.
            for (std::size_t r = 0; r < indexes.size(); ++r)
                if (indexes[r] != static_cast<int>(r))
                    return QStringLiteral("record %1 (%2): 项目索引 %3, expected %4")
                        .arg(r + 1)
                        .arg(store.goToRecord(static_cast<int>(r) + 1)
                                 ? store.readText(contact::itemName)
                                 : QString())
                        .arg(indexes[r])
                        .arg(r);
            return where() + QStringLiteral("项目索引 %1, expected %2").arg(index).arg(expected);
        }
        ++expected;
        // A missing 选中图片索引 value counts as a wrong pair; the size test also keeps the access in
        // range.
        if (icons && (at >= selected.size() || selected[at] != iconIndexes[at] + 1))
            return where() + QStringLiteral("选中图片索引 is not 图片索引 + 1");
        if (parent == -1) {
            path.clear();
        } else {
            // Climbs from the previous record to this one's parent. For the parents -1, 0, 1, 0
            // the path before record 3 is 0, 1, 2; removing 2 and 1 leaves 0, and then 3 is added.
            // A parent that comes later, or a closed branch, empties the path and is reported,
            // which also rules out loops.
            while (!path.empty() && path.back() != parent)
                path.pop_back();
            if (path.empty())
                return where() +
                       QStringLiteral("父项索引 %1 is not an ancestor on the path").arg(parent);
        }
        path.push_back(index);
    }
    return QString();
}

// "我" and the groups in a table that has no record yet.
bool seedEmptyTable(ContactDatabase& db, const QStringList& groups) {
    RecordStore& store = table(db);
    if (store.recordCount() > 0)
        return true;
    RecordStore::Action action(store);
    // The root record comes first, because the groups are attached to position 0.
    return treetable::addRootRecord(store) && addDefaultGroups(db, 0, groups) && action.commit();
}

} // namespace

// A failure at either step closes the database, so the caller is not left with a half-made one
// open.
bool createDatabase(ContactDatabase& db, const QString& path, const QStringList& groups) {
    if (db.createNew(path) && seedEmptyTable(db, groups))
        return true;
    db.close();
    return false;
}

bool openDatabase(ContactDatabase& db, const QString& path, const QString& password,
                  const QStringList& groups) {
    if (!db.openAsStored(path, password))
        return false;
    // A tree whose numbering is broken (a loop in 父项索引, gaps) is not worked on; checked
    // before the upgrade and the re-sort, which would change the files of a refused table.
    if (!checkStructure(db).isEmpty()) {
        db.refuseAsDamaged();
        return false;
    }
    if (!db.bringUpToDate())
        return false;
    // An empty table passes the structure check, as there is no record to object to, and gets its
    // first records here.
    if (seedEmptyTable(db, groups))
        return true;
    db.close();
    return false;
}

bool addDefaultGroups(ContactDatabase& db, int item, const QStringList& groups) {
    RecordStore& store = table(db);
    RecordStore::Action action(store);
    // The new numbers and the re-sort belong to the same action, so the groups are not committed
    // without the table being back in tree order.
    return treetable::addDefaultGroups(store, item, groups, db.nextItemNumber()) &&
           db.resortTable() && action.commit();
}

Placement lastChildOf(ContactDatabase& db, int parent) {
    RecordStore& store = table(db);
    // Positions are contiguous from 0, so the record count is the next free one. For a parent at 1
    // whose subtree ends at 3, the result is position 4 under parent 1.
    if (parent < 0)
        return {store.recordCount(), -1};
    return {treetable::lastIndexInSubtree(store, parent) + 1, parent};
}

int insertItemRecord(ContactDatabase& db, const QString& name, int position, int parent, int icon,
                     bool nameThePerson) {
    RecordStore& store = table(db);
    RecordStore::Action action(store);
    const int number = db.nextItemNumber();
    const int greatest = static_cast<int>(store.maxOf(contact::itemIndex));
    // Makes room by moving each record from `position` on up by one; an empty table or a position
    // past the end needs no shift. Inserting at 2 turns a record 3 with parent 2 into record 4
    // with parent 3, while a parent below 2 keeps its number. `parent` itself must lie before
    // `position`, since it is stored as given.
    if (store.recordCount() > 0 && position <= greatest &&
        !store.replaceWhere(
            [&](const RecordView& r) {
                const int index = r.integer(contact::itemIndex);
                return index >= position && index <= greatest;
            },
            {Assignment(contact::itemIndex, Expression([](const RecordView& r) {
                            return r.integer(contact::itemIndex) + 1;
                        })),
             Assignment(contact::parentIndex, Expression([&](const RecordView& r) {
                            const int p = r.integer(contact::parentIndex);
                            return p >= position ? p + 1 : p;
                        }))}))
        return 0;
    QList<std::pair<QString, QVariant>> values = {
        {contact::itemNumber, number},  {contact::itemName, name},
        {contact::itemIndex, position}, {contact::parentIndex, parent},
        {contact::iconIndex, icon},     {contact::selectedIconIndex, icon + 1}};
    if (icon == contact::MaleIcon || icon == contact::FemaleIcon) {
        values.append({contact::gender, icon == contact::MaleIcon ? 1 : 2});
        if (nameThePerson)
            values.append({contact::name, name});
    }
    // The blank record is added after the shift, so it is not moved with the others, and the
    // values are written before the re-sort needs its 项目索引.
    if (!store.addBlankRecord() || !store.writeFields(values) || !db.resortTable() ||
        !action.commit())
        return 0;
    return number;
}

std::optional<std::vector<int>> renameItem(ContactDatabase& db, int i, const QString& text) {
    RecordStore& store = table(db);
    // Text made of spaces alone, a missing item and an unchanged name all give an empty list,
    // which callers can tell from the nullopt of a failed write.
    if (QString(text).remove(u' ').isEmpty() || !goToIndex(store, i) ||
        store.readText(contact::itemName) == text)
        return std::vector<int>();
    RecordStore::Action action(store);
    if (contact::isGroupIcon(store.readInt(contact::iconIndex))) {
        if (!store.writeField(contact::itemName, text) || !action.commit())
            return std::nullopt;
        return std::vector<int>{i};
    }
    // A person can stand at several places in the tree; the shared 项目编号 finds all of them, and
    // each position is returned for the widgets to update.
    const int number = store.readInt(contact::itemNumber);
    if (!store.replaceWhere(contact::itemNumberIs(number),
                            {Assignment(contact::itemName, QVariant(text))}) ||
        !action.commit())
        return std::nullopt;
    return db.positionsOf(number);
}

std::optional<Deletion> deleteSubtree(ContactDatabase& db, int a) {
    RecordStore& store = table(db);
    if (!goToIndex(store, a))
        return std::nullopt;
    RecordStore::Action action(store);
    Deletion d;
    // The extent and the parent are read before anything is deleted, because both come from the
    // records about to go.
    d.first = a;
    d.parentIndex = store.readInt(contact::parentIndex);
    d.last = treetable::lastIndexInSubtree(store, a);
    const int k = d.last - a + 1;
    const int greatest = static_cast<int>(store.maxOf(contact::itemIndex));
    bool ok = store.deleteWhere([&](const RecordView& r) {
        const int index = r.integer(contact::itemIndex);
        return index >= a && index <= d.last;
    }) && store.purgeDeleted();
    // Closes the gap, unless the subtree was at the end. Deleting 1 to 2 under parent 0 gives k =
    // 2: record 3 with parent 0 becomes 1 and keeps its parent, and record 4 with parent 3 becomes
    // 2 with parent 1. Later records have as parent either an ancestor of the deleted item, at
    // most d.parentIndex, or a record that moves too, so this one comparison separates them.
    if (ok && d.last < greatest) {
        ok = store.replaceWhere(
            [&](const RecordView& r) {
                const int index = r.integer(contact::itemIndex);
                return index >= d.last + 1 && index <= greatest;
            },
            {Assignment(contact::itemIndex, Expression([k](const RecordView& r) {
                            return r.integer(contact::itemIndex) - k;
                        })),
             Assignment(contact::parentIndex, Expression([&](const RecordView& r) {
                            const int p = r.integer(contact::parentIndex);
                            return p > d.parentIndex ? p - k : p;
                        }))});
    }
    // The parent lies before the deleted range, so its position is still valid after the
    // renumbering. A top-level item has parent -1 and skips this step. The icon pair and the
    // expanded field change together, and parentClosed tells the caller to close the group in its
    // view as well.
    if (ok && d.parentIndex >= 0 && goToIndex(store, d.parentIndex) &&
        store.readInt(contact::iconIndex) == contact::OpenGroupIcon) {
        ok = store.writeFields({{contact::iconIndex, contact::GroupIcon},
                                {contact::selectedIconIndex, contact::GroupIcon + 1},
                                {contact::expanded, false}});
        d.parentClosed = true;
    }
    if (!ok || !action.commit())
        return std::nullopt;
    return d;
}

bool setGender(ContactDatabase& db, int itemNumber, int gender) {
    RecordStore& store = table(db);
    // The icon follows the gender: 2 selects the female one and other values the male one, with
    // the selected icon one higher as checkInvariants demands.
    const int icon = gender == 2 ? contact::FemaleIcon : contact::MaleIcon;
    return store.replaceWhere(contact::itemNumberIs(itemNumber),
                              {Assignment(contact::gender, QVariant(gender)),
                               Assignment(contact::iconIndex, QVariant(icon)),
                               Assignment(contact::selectedIconIndex, QVariant(icon + 1))});
}

bool setStarLevel(ContactDatabase& db, int itemNumber, int level) {
    RecordStore& store = table(db);
    // The limit is applied here too, so a level of 5 is stored as 3 whoever calls.
    return store.replaceWhere(contact::itemNumberIs(itemNumber),
                              {Assignment(contact::starLevel, QVariant(qBound(-3, level, 3)))});
}

QString checkInvariants(ContactDatabase& db) {
    return checkTree(db, true);
}

// Leaves out the icon pairs: a wrong icon does not hinder walking the tree and so does not keep a
// database from opening.
QString checkStructure(ContactDatabase& db) {
    return checkTree(db, false);
}

} // namespace treeedit
