// SPDX-License-Identifier: GPL-3.0-or-later
#include "tree/SubtreeClipboard.h"

#include "store/ContactDatabase.h"
#include "store/ContactSchema.h"
#include "store/RecordStore.h"
#include "tree/TreeEditing.h"
#include "tree/TreeTable.h"

#include <algorithm>

namespace {

// Both ends belong to the range.
Condition indexBetween(int from, int to) {
    return [from, to](const RecordView& r) {
        const int index = r.integer(contact::itemIndex);
        return index >= from && index <= to;
    };
}

} // namespace

// Replaces the work table's records with the branch of item a. It commits nothing itself: callers
// wrap it in an Action, so that a failure between clearing and appending does not cost the former
// clipboard. Once the work table could be selected, the contacts table is current again on return,
// whether or not the copy succeeded.
bool SubtreeClipboard::fill(int a) {
    RecordStore& store = db_.store();
    const int last = treetable::lastIndexInSubtree(db_.contacts(), a);
    // Never fall back to the contacts table when the work table is missing.
    if (!store.selectTable(ContactDatabase::workAlias()))
        return false;
    const bool filled =
        store.clearTable() && store.appendFrom(ContactDatabase::alias(), indexBetween(a, last));
    store.selectTable(ContactDatabase::alias());
    return filled;
}

bool SubtreeClipboard::copyBranch(int a) {
    RecordStore::Action action(db_.store());
    // The cut mark is cleared only after the commit, so a failed copy leaves the former clipboard
    // together with its mark.
    if (!fill(a) || !action.commit())
        return false;
    db_.clearCutPending(); // a copy replaces what was cut, as a new cut would
    return true;
}

bool SubtreeClipboard::fromCut() const {
    return db_.cutPending();
}

bool SubtreeClipboard::isOnlyTopItem(int a) {
    // Looks for a top-level item other than a; find gives 0 when there is none.
    return db_.contacts().find([a](const RecordView& r) {
        return r.integer(contact::parentIndex) == -1 && r.integer(contact::itemIndex) != a;
    }) == 0;
}

bool SubtreeClipboard::isEmpty() {
    return db_.store().table(ContactDatabase::workAlias()).count() == 0;
}

std::optional<treeedit::Deletion> SubtreeClipboard::cutBranch(int a) {
    if (isOnlyTopItem(a))
        return std::nullopt;
    // The clipboard is on disk and marked before the deletion: whatever ends the program in
    // between, the branch is in the database or in the clipboard.
    {
        // A separate action, committed before the deletion starts. One action around both would
        // put the clipboard on disk no earlier than the deletion.
        RecordStore::Action filling(db_.store());
        if (!fill(a) || !filling.commit() || !db_.markCutPending())
            return std::nullopt;
    }
    RecordStore::Action action(db_.store());
    const std::optional<treeedit::Deletion> deletion = treeedit::deleteSubtree(db_, a);
    if (!deletion || !action.commit()) {
        db_.clearCutPending(); // the branch is still there: the clipboard holds a copy
        return std::nullopt;
    }
    return deletion;
}

std::optional<SubtreeClipboard::PendingCut> SubtreeClipboard::pendingCut() {
    if (!db_.cutPending())
        return std::nullopt;
    // A mark without records has nothing to restore. This is also the state left when the program
    // ends between the commit of a paste and the clearing of the mark.
    if (isEmpty()) {
        db_.clearCutPending();
        return std::nullopt;
    }
    const TableReader work = db_.store().table(ContactDatabase::workAlias());
    PendingCut cut;
    cut.count = work.count();
    cut.topName = work.at(1).text(contact::itemName);
    const std::vector<int> numbers = work.readIntColumn(contact::itemNumber);
    // One number without records is enough to treat the cut as still waiting; the mark is dropped
    // only when every number is found.
    const bool stillThere = std::all_of(numbers.begin(), numbers.end(),
                                        [&](int number) { return !db_.recordsOf(number).empty(); });
    if (stillThere) {
        db_.clearCutPending();
        return std::nullopt;
    }
    return cut;
}

// Renumbers the clipboard for its new place, opens a gap of n indexes in the contacts table,
// appends the branch and sorts the table, all in one action. A return before the commit gives up
// the whole paste.
std::optional<SubtreeClipboard::Pasted> SubtreeClipboard::pasteBranch(Mode mode, int a) {
    RecordStore& store = db_.store();
    if (isEmpty())
        return std::nullopt;
    RecordStore::Action action(store);
    store.selectTable(ContactDatabase::alias());
    if (!contact::goToIndex(store, a))
        return std::nullopt;
    // The target's parent, the end of its subtree and the greatest index are read before any index
    // moves; the steps below count on the old numbering.
    const int targetParent = store.readInt(contact::parentIndex);
    const bool cut = fromCut();
    const int last = treetable::lastIndexInSubtree(store, a);
    const int greatest = static_cast<int>(store.maxOf(contact::itemIndex));

    store.selectTable(ContactDatabase::workAlias());
    const int n = store.recordCount();
    // After and Child land at the same position, behind a's subtree, and differ only in the parent
    // the top item gets.
    const int base = mode == Mode::Before ? a : last + 1;
    {
        // The numbering is measured anew at each paste, because a copy stays in the clipboard with
        // the indexes its last paste gave it. Example: indexes 4 to 6 under parent 1, pasted with
        // base 10 under parent 2, become 10 to 12; a parent of 4 becomes 10, and the top's parent
        // 1 becomes 2.
        const int m = static_cast<int>(store.minOf(contact::itemIndex));
        store.goToFirst();
        const int topParent = store.readInt(contact::parentIndex);
        const int newTopParent = mode == Mode::Child ? a : targetParent;
        bool ok = store.replaceWhere(
            {}, {Assignment(contact::itemIndex, Expression([&](const RecordView& r) {
                                return r.integer(contact::itemIndex) - m + base;
                            })),
                 Assignment(contact::parentIndex, Expression([&](const RecordView& r) {
                                const int p = r.integer(contact::parentIndex);
                                return p == topParent ? newTopParent : p - m + base;
                            }))});

        store.selectTable(ContactDatabase::alias());
        const int from = mode == Mode::Before ? a : last + 1;
        // A moved item's parent either moves as well or is an ancestor standing before the gap,
        // which keeps its index. Pasting 3 records before item 6 under parent 2 turns item 7 with
        // parent 6 into item 10 with parent 9, while a parent of 2 stays.
        const int parentLimit = mode == Mode::Before ? targetParent : last;
        // Nothing follows the gap when the branch goes to the very end of the tree.
        if (ok && from <= greatest) {
            ok = store.replaceWhere(
                indexBetween(from, greatest),
                {Assignment(contact::itemIndex, Expression([n](const RecordView& r) {
                                return r.integer(contact::itemIndex) + n;
                            })),
                 Assignment(contact::parentIndex, Expression([&](const RecordView& r) {
                                const int p = r.integer(contact::parentIndex);
                                return p > parentLimit ? p + n : p;
                            }))});
        }
        // Appended only after the shift; otherwise the new records would fall into the shifted
        // range and move as well.
        ok = ok && store.appendFrom(ContactDatabase::workAlias());
        if (ok && mode == Mode::Child)
            ok = treetable::expandPathTo(store, a);
        if (ok && cut) {
            // A cut branch is pasted once.
            store.selectTable(ContactDatabase::workAlias());
            // Emptied in the same action as the insertion, so a failed paste leaves the cut branch
            // in the clipboard.
            ok = store.clearTable();
        }
        // The branch was appended at the end of the table, though its indexes may lie in the
        // middle.
        ok = ok && db_.resortTable();
        if (!ok || !action.commit())
            return std::nullopt;
    }
    // Cleared only after the commit, so a failed paste keeps the mark. `cut` was read at the
    // start.
    if (cut)
        db_.clearCutPending();
    return Pasted{base, n};
}
