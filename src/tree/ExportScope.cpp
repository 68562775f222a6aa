// SPDX-License-Identifier: GPL-3.0-or-later
#include "tree/ExportScope.h"

#include "store/ContactDatabase.h"
#include "store/ContactSchema.h"
#include "store/KeptPlace.h"
#include "store/RecordStore.h"
#include "tree/TreeTable.h"

#include <algorithm>
#include <functional>

namespace exportscope {

namespace {

// A number already in the list is skipped and the first arrival keeps its place; several items may
// carry one 项目编号.
void add(std::vector<int>& scope, int number) {
    if (std::find(scope.begin(), scope.end(), number) == scope.end())
        scope.push_back(number);
}

// The person records (table order) that satisfy `keep`, as 项目编号.
void addWhere(RecordStore& store, std::vector<int>& scope,
              const std::function<bool(const RecordView&)>& keep) {
    for (store.goToFirst(); !store.atEnd(); store.skipRecord()) {
        const RecordView r = store.currentRecord();
        if (contact::countsAsPerson(r.integer(contact::iconIndex)) && keep(r))
            add(scope, r.integer(contact::itemNumber));
    }
}

} // namespace

// The item itself goes in first, then the persons found in table order. KeptPlace has to be made
// before the table is selected, since it holds the place to return to on every exit.
std::vector<int> scopeOf(RecordStore& store, int index, Command command) {
    std::vector<int> scope;
    const KeptPlace kept(store);
    store.selectTable(ContactDatabase::alias());
    if (!contact::goToIndex(store, index))
        return scope;
    const bool fromPerson = command == Command::OnlyThis || command == Command::ThisAndChildren ||
                            command == Command::ThisAndBranch;
    if (fromPerson)
        add(scope, store.readInt(contact::itemNumber));
    if (command == Command::ThisAndChildren || command == Command::Children)
        addWhere(store, scope,
                 [index](const RecordView& r) { return r.integer(contact::parentIndex) == index; });
    if (command == Command::ThisAndBranch || command == Command::Branch) {
        // A subtree fills an unbroken run of tree indexes, so two bounds pick out the branch. With
        // index 4 and last 7 the items 5, 6 and 7 are looked at; the item itself is left to the
        // fromPerson step.
        const int last = treetable::lastIndexInSubtree(store, index);
        addWhere(store, scope, [index, last](const RecordView& r) {
            const int i = r.integer(contact::itemIndex);
            return i > index && i <= last;
        });
    }
    return scope;
}

} // namespace exportscope
