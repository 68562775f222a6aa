// SPDX-License-Identifier: GPL-3.0-or-later
#include "tree/ExportScope.h"

#include "store/ContactDatabase.h"
#include "store/ContactSchema.h"
#include "store/RecordStore.h"
#include "tree/TreeTable.h"

#include <algorithm>
#include <functional>

namespace exportscope {

namespace {

// Keeps the order of first appearance. A person with several items in the tree has the same number
// in each and enters once.
void add(std::vector<int>& scope, int number) {
    if (std::find(scope.begin(), scope.end(), number) == scope.end())
        scope.push_back(number);
}

// The person records (table order) that satisfy `keep`, as 项目编号.
void addWhere(const TableReader& table, std::vector<int>& scope,
              const std::function<bool(const RecordView&)>& keep) {
    // Records count from 1 to count() inclusive.
    for (int n = 1; n <= table.count(); ++n) {
        const RecordView r = table.at(n);
        if (contact::countsAsPerson(r.integer(contact::iconIndex)) && keep(r))
            add(scope, r.integer(contact::itemNumber));
    }
}

} // namespace

std::vector<int> scopeOf(RecordStore& store, int index, Command command) {
    std::vector<int> scope;
    const TableReader table = store.table(ContactDatabase::alias());
    const int record = contact::recordOfIndex(table, index);
    // Record 0 means that no item has this index; the scope stays empty.
    if (!record)
        return scope;
    const bool fromPerson = command == Command::OnlyThis || command == Command::ThisAndChildren ||
                            command == Command::ThisAndBranch;
    // The chosen item goes first and is taken without the countsAsPerson test that addWhere
    // applies to the others.
    if (fromPerson)
        add(scope, table.at(record).integer(contact::itemNumber));
    if (command == Command::ThisAndChildren || command == Command::Children)
        addWhere(table, scope,
                 [index](const RecordView& r) { return r.integer(contact::parentIndex) == index; });
    if (command == Command::ThisAndBranch || command == Command::Branch) {
        // A subtree is an unbroken run of indexes starting at its top item. With index 5 and last
        // 9 the branch is 6 to 9; the item itself is left out here and comes in only through
        // fromPerson.
        const int last = treetable::lastIndexInSubtree(table, index);
        addWhere(table, scope, [index, last](const RecordView& r) {
            const int i = r.integer(contact::itemIndex);
            return i > index && i <= last;
        });
    }
    return scope;
}

} // namespace exportscope
