// SPDX-License-Identifier: GPL-3.0-or-later
#include "tree/TreeTable.h"

#include "store/ContactSchema.h"
#include "store/RecordStore.h"

#include <algorithm>

namespace treetable {

using contact::goToIndex;

// Reads the contact tree out of its table, works out its structure and applies changes to it. The
// tree is flat: an item's index is its place in pre-order and its parent index names the item
// above it, so whole subtrees can be found by comparing numbers. The store overloads move the
// current record, while the TableReader overloads look records up by number. parentPositions gives
// describeTree its levels, and lastIndexInSubtree tells addDefaultGroups where the free place for
// new indexes begins.
std::vector<ItemData> readItems(RecordStore& store) {
    return readItems(store, 0, store.recordCount());
}

std::vector<ItemData> readItems(RecordStore& store, int first, int count) {
    std::vector<ItemData> items = readItems(store.table(store.currentAlias()), first, count);
    // Positions count from 0 and records from 1: with first = 2 and three items read, records 3 to
    // 5 were used and the store is sent to record 6.
    store.goToRecord(first + static_cast<int>(items.size()) + 1); // after the last one read
    return items;
}

std::vector<ItemData> readItems(const TableReader& table, int first, int count) {
    std::vector<ItemData> items;
    // A negative count has to become 0 before the cast, since as a size_t it would be a huge
    // number and reserve would throw.
    items.reserve(static_cast<std::size_t>(std::max(count, 0)));
    // A negative first starts at record 1, and a count reaching past the end gives the items there
    // are.
    for (int n = std::max(first, 0) + 1;
         n <= table.count() && static_cast<int>(items.size()) < count; ++n) {
        const RecordView r = table.at(n);
        items.push_back({r.integer(contact::itemIndex), r.integer(contact::parentIndex),
                         r.integer(contact::itemNumber), r.text(contact::itemName),
                         r.integer(contact::iconIndex), r.integer(contact::selectedIconIndex),
                         r.logical(contact::expanded)});
    }
    return items;
}

// Each item's parent is looked for only among the items still open above it. Parent indexes -1, 0,
// 1, 0 give the positions -1, 0, 1, 0: the fourth item cuts the stack from [0, 1, 2] back to [0]
// before it is pushed.
std::vector<int> parentPositions(const std::vector<ItemData>& items) {
    std::vector<int> parents(items.size(), -1);
    std::vector<int> stack; // positions of the items on the path to the last one inserted
    for (std::size_t k = 0; k < items.size(); ++k) {
        const int p = items[k].parentIndex;
        if (p == -1) {
            stack.clear();
        } else {
            // Keep the entries up to the one whose 项目索引 is p; drop everything above it.
            // An entry's key is its record position - 1, which is its 项目索引 in a sorted table.
            std::size_t keep = 0;
            // The stack is ascending because k only grows. When p is not on it, the last smaller
            // entry serves as the parent: with [0, 2] and p = 1 the item goes under position 0.
            while (keep < stack.size() && stack[keep] <= p) {
                ++keep;
                if (stack[keep - 1] == p)
                    break;
            }
            stack.resize(keep);
            if (!stack.empty())
                parents[k] = stack.back();
        }
        stack.push_back(static_cast<int>(k));
    }
    return parents;
}

QStringList describeTree(RecordStore& store, QString (*shownName)(QString)) {
    const std::vector<ItemData> items = readItems(store);
    const std::vector<int> parents = parentPositions(items);
    std::vector<int> depth(items.size(), 0);
    QStringList lines;
    for (std::size_t k = 0; k < items.size(); ++k) {
        // A parent's position is always smaller than k, so its depth is already known here.
        depth[k] = parents[k] < 0 ? 0 : depth[static_cast<std::size_t>(parents[k])] + 1;
        // The name is put in last, so a "%1" inside a name is not taken for a placeholder by a
        // later arg.
        lines << QString(depth[k] * 2, u' ') +
                     QStringLiteral("%1 %2 %3 %4")
                         .arg(items[k].index)
                         .arg(items[k].number)
                         .arg(items[k].icon)
                         .arg(shownName ? shownName(items[k].name) : items[k].name);
    }
    return lines;
}

bool addRootRecord(RecordStore& store) {
    return store.addBlankRecord() && store.writeFields({{contact::itemNumber, 1},
                                                        {contact::itemIndex, 0},
                                                        {contact::parentIndex, -1},
                                                        {contact::itemName, contact::selfName},
                                                        {contact::iconIndex, 0},
                                                        {contact::selectedIconIndex, 1}});
}

int lastIndexInSubtree(RecordStore& store, int i) {
    goToIndex(store, i);
    return lastIndexInSubtree(store.table(store.currentAlias()), i);
}

// Below i, every parent index is at least i and so greater than i's own parent index. The first
// later index without that property ends the subtree. With parent indexes -1, 0, 1, 0 for items 0
// to 3, item 1 has parent 0; item 2 is inside, item 3 is not, and the result is 2.
int lastIndexInSubtree(const TableReader& table, int i) {
    const int record = contact::recordOfIndex(table, i);
    const std::vector<int> indexes = table.readIntColumn(contact::itemIndex);
    const std::vector<int> parents = table.readIntColumn(contact::parentIndex);
    const int parent = record ? parents[static_cast<std::size_t>(record - 1)] : 0;
    const int greatest = indexes.empty() ? 0 : *std::max_element(indexes.begin(), indexes.end());
    // The subtree ends before the first later item that is not below i.
    bool found = false;
    int next = 0;
    for (std::size_t row = 0; row < indexes.size(); ++row) {
        const int index = indexes[row];
        // The smallest match is kept rather than the first, so the rows need not stand in index
        // order.
        if (index > i && index <= greatest && parents[row] <= parent && (!found || index < next)) {
            next = index;
            found = true;
        }
    }
    return found ? next - 1 : greatest;
}

bool expandPathTo(RecordStore& store, int i) {
    // A parent stands before its child, so every step goes up; a damaged table cannot loop.
    for (int x = i; x >= 0;) {
        // A missing item ends the climb without counting as a failed write; so does i = -1, for
        // which the loop never runs.
        if (!goToIndex(store, x))
            return true;
        if (!store.writeField(contact::expanded, true))
            return false;
        const int parent = store.readInt(contact::parentIndex);
        if (parent >= x)
            return true;
        x = parent;
    }
    return true;
}

std::optional<int> recordExpansion(RecordStore& store, int i, bool expanded) {
    if (!goToIndex(store, i))
        return std::nullopt;
    RecordStore::Action action(store);
    const int icon = store.readInt(contact::iconIndex);
    // The icon is switched only if it is the one for the opposite state, so an item with some
    // other icon has just its expanded flag written.
    const int from = expanded ? contact::GroupIcon : contact::OpenGroupIcon;
    const int to = expanded ? contact::OpenGroupIcon : contact::GroupIcon;
    QList<std::pair<QString, QVariant>> values = {{contact::expanded, expanded}};
    if (icon == from)
        values += {{contact::iconIndex, to}, {contact::selectedIconIndex, to + 1}};
    // The flag and both icons belong to one action and count only once commit succeeds.
    if (!store.writeFields(values) || !action.commit())
        return std::nullopt;
    return icon == from ? to : icon;
}

QString treeItemPath(RecordStore& store, int i) {
    QString path;
    int steps = 0;
    // The step limit ends the climb even when damaged parent indexes form a circle.
    for (int x = i; x != -1 && steps <= store.recordCount(); ++steps) {
        if (!goToIndex(store, x))
            break;
        path.prepend(store.readText(contact::itemName) + u'\\');
        x = store.readInt(contact::parentIndex);
    }
    // Each name was added with a backslash behind it, so "我\朋友\" loses its last character; an
    // empty path stays empty.
    path.chop(1);
    return path;
}

QString treeItemPath(const TableReader& table, int i) {
    QString path;
    int steps = 0;
    for (int x = i; x != -1 && steps <= table.count(); ++steps) {
        const int record = contact::recordOfIndex(table, x);
        if (!record)
            break;
        path.prepend(table.at(record).text(contact::itemName) + u'\\');
        x = table.at(record).integer(contact::parentIndex);
    }
    path.chop(1);
    return path;
}

QStringList defaultGroupList(const QString& customGroups) {
    if (customGroups.isEmpty())
        return {QStringLiteral("亲人"), QStringLiteral("朋友"), QStringLiteral("同事")};
    // Empty parts are kept: "甲、、乙" gives three groups, the middle one without a name.
    return customGroups.split(u'、');
}

bool addDefaultGroups(RecordStore& store, int i, const QStringList& groups, int firstNumber) {
    const int greatest = static_cast<int>(store.maxOf(contact::itemIndex));
    const int last = lastIndexInSubtree(store, i);
    const int g = static_cast<int>(groups.size());
    bool ok = true;
    // Makes room for g new indexes behind the subtree. With last = 2, greatest = 5 and g = 3,
    // items 3 to 5 become 6 to 8 and the groups get 3 to 5.
    if (last < greatest) {
        ok = store.replaceWhere(
            [&](const RecordView& r) {
                const int index = r.integer(contact::itemIndex);
                return index >= last + 1 && index <= greatest;
            },
            {Assignment(contact::itemIndex, Expression([&](const RecordView& r) {
                            return r.integer(contact::itemIndex) + g;
                        })),
             Assignment(contact::parentIndex, Expression([&](const RecordView& r) {
                            // A parent that moved takes its children's links along; one at or
                            // before last kept its index, so links to it stay.
                            const int parent = r.integer(contact::parentIndex);
                            return parent > last ? parent + g : parent;
                        }))});
    }
    // A firstNumber below the table's next number is raised to it, so the groups do not reuse
    // lower numbers.
    int number = std::max(firstNumber, nextItemNumber(store));
    for (int k = 1; ok && k <= g; ++k) {
        // Records are appended at the end of the table although their indexes lie in the middle,
        // which is why the table needs rewriting afterwards. The first failure stops the loop and
        // skips the expanding.
        ok = store.addBlankRecord() && store.writeFields({{contact::parentIndex, i},
                                                          {contact::itemIndex, last + k},
                                                          {contact::itemName, groups[k - 1]},
                                                          {contact::itemNumber, number++},
                                                          {contact::iconIndex, 4},
                                                          {contact::selectedIconIndex, 5}});
    }
    return ok && expandPathTo(store, i);
}

} // namespace treetable
