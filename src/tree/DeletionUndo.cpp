// SPDX-License-Identifier: GPL-3.0-or-later
#include "tree/DeletionUndo.h"

#include "store/ContactDatabase.h"
#include "store/ContactSchema.h"
#include "store/RecordStore.h"
#include "tree/TreeEditing.h"
#include "tree/TreeTable.h"

std::optional<DeletionUndo::Extent> DeletionUndo::extentOf(int a) {
    const TableReader table = db_.contacts();
    const int record = contact::recordOfIndex(table, a);
    if (!record)
        return std::nullopt;
    Extent extent;
    extent.name = table.at(record).text(contact::itemName);
    extent.below = treetable::lastIndexInSubtree(table, a) - a;
    return extent;
}

std::optional<treeedit::Deletion> DeletionUndo::deleteBranch(int a) {
    RecordStore& store = db_.store();
    store.selectTable(ContactDatabase::alias());
    if (!contact::goToIndex(store, a))
        return std::nullopt;
    const int last = treetable::lastIndexInSubtree(store, a);
    // The copy is written before the deletion. Without a place to keep it the delete still
    // goes on (it was asked for); it just cannot be taken back.
    if (db_.createUndoTable() && store.selectTable(ContactDatabase::undoAlias())) {
        // This branch takes the place of the one kept before, in one commit.
        RecordStore::Action keeping(store);
        const bool kept = store.clearTable() &&
                          store.appendFrom(ContactDatabase::alias(),
                                           [a, last](const RecordView& r) {
                                               const int index = r.integer(contact::itemIndex);
                                               return index >= a && index <= last;
                                           }) &&
                          keeping.commit();
        if (!kept)
            db_.dropUndoTable();
    }
    RecordStore::Action action(store);
    const std::optional<treeedit::Deletion> deletion = treeedit::deleteSubtree(db_, a);
    if (!deletion || !action.commit()) {
        db_.dropUndoTable();
        return std::nullopt;
    }
    return deletion;
}

bool DeletionUndo::canUndo() {
    return db_.store().table(ContactDatabase::undoAlias()).count() > 0;
}

std::optional<DeletionUndo::Restored> DeletionUndo::undo() {
    if (!canUndo())
        return std::nullopt;
    RecordStore& store = db_.store();
    store.selectTable(ContactDatabase::undoAlias());
    Restored restored;
    restored.count = store.recordCount();
    store.goToFirst();
    // The kept records still carry their old 项目索引 and 父项索引: the branch top's parent is
    // its old parent, and every other record points inside the branch.
    restored.first = store.readInt(contact::itemIndex);
    restored.parent = store.readInt(contact::parentIndex);
    const int n = restored.count;
    const int a = restored.first;
    const int parent = restored.parent;

    RecordStore::Action action(store);
    store.selectTable(ContactDatabase::alias());
    const int greatest =
        store.recordCount() == 0 ? -1 : static_cast<int>(store.maxOf(contact::itemIndex));
    if (a > greatest + 1)
        return std::nullopt; // the tree is not the one the branch was deleted from
    bool ok = true;
    if (a <= greatest) {
        ok = store.replaceWhere(
            [a, greatest](const RecordView& r) {
                const int index = r.integer(contact::itemIndex);
                return index >= a && index <= greatest;
            },
            {Assignment(contact::itemIndex, Expression([n](const RecordView& r) {
                            return r.integer(contact::itemIndex) + n;
                        })),
             Assignment(contact::parentIndex, Expression([n, parent](const RecordView& r) {
                            const int p = r.integer(contact::parentIndex);
                            return p > parent ? p + n : p;
                        }))});
    }
    ok = ok && store.appendFrom(ContactDatabase::undoAlias());
    // The parent shows its restored child: the path down to it opens.
    if (ok && parent >= 0)
        ok = treetable::expandPathTo(store, parent) && contact::goToIndex(store, parent);
    if (ok && parent >= 0 && store.readInt(contact::iconIndex) == contact::GroupIcon)
        ok = store.writeFields({{contact::iconIndex, contact::OpenGroupIcon},
                                {contact::selectedIconIndex, contact::OpenGroupIcon + 1}});
    ok = ok && db_.resortTable();
    // Whatever changed the table meanwhile, a restore never leaves a broken tree.
    ok = ok && treeedit::checkStructure(db_).isEmpty();
    if (!ok || !action.commit())
        return std::nullopt;
    db_.dropUndoTable();
    return restored;
}

void DeletionUndo::forget() {
    RecordStore& store = db_.store();
    // The table stays for the next deletion of this run; only the branch it keeps goes.
    if (store.selectTable(ContactDatabase::undoAlias()) && store.recordCount() > 0 &&
        !store.clearTable())
        db_.dropUndoTable();
    store.selectTable(ContactDatabase::alias());
}
