#include "tree/SubtreeClipboard.h"

#include "store/ContactDatabase.h"
#include "store/ContactSchema.h"
#include "store/RecordStore.h"
#include "tree/TreeEditing.h"
#include "tree/TreeTable.h"

namespace {

Condition indexBetween(int from, int to) {
    return [from, to](const RecordView& r) {
        const int index = r.integer(contact::itemIndex);
        return index >= from && index <= to;
    };
}

} // namespace

void SubtreeClipboard::fill(int a) {
    RecordStore& store = db_.store();
    store.selectTable(ContactDatabase::alias());
    const int last = treetable::lastIndexInSubtree(store, a);
    store.selectTable(ContactDatabase::workAlias());
    store.clearTable();
    store.appendFrom(ContactDatabase::alias(), indexBetween(a, last));
    store.selectTable(ContactDatabase::alias());
}

void SubtreeClipboard::copyBranch(int a) {
    fromCut_ = false;
    fill(a);
}

std::optional<treeedit::Deletion> SubtreeClipboard::cutBranch(int a) {
    RecordStore& store = db_.store();
    store.selectTable(ContactDatabase::alias());
    store.goToFirst();
    if (!store.findRecord([a](const RecordView& r) {
            return r.integer(contact::parentIndex) == -1 && r.integer(contact::itemIndex) != a;
        }))
        return std::nullopt;
    RecordStore::Action action(store);
    fill(a);
    const treeedit::Deletion deletion = treeedit::deleteSubtree(db_, a);
    fromCut_ = true;
    return deletion;
}

std::optional<SubtreeClipboard::Pasted> SubtreeClipboard::pasteBranch(Mode mode, int a) {
    RecordStore& store = db_.store();
    store.selectTable(ContactDatabase::workAlias());
    if (store.recordCount() == 0)
        return std::nullopt;
    RecordStore::Action action(store);
    store.selectTable(ContactDatabase::alias());
    contact::goToIndex(store, a);
    const int targetParent = store.readInt(contact::parentIndex);
    const int last = treetable::lastIndexInSubtree(store, a);
    const int greatest = static_cast<int>(store.maxOf(contact::itemIndex));

    store.selectTable(ContactDatabase::workAlias());
    const int n = store.recordCount();
    const int base = mode == Mode::Before ? a : last + 1;
    {
        const int m = static_cast<int>(store.minOf(contact::itemIndex));
        store.goToFirst();
        const int topParent = store.readInt(contact::parentIndex);
        const int newTopParent = mode == Mode::Child ? a : targetParent;
        store.replaceWhere({},
                           {Assignment(contact::itemIndex, Expression([&](const RecordView& r) {
                                           return r.integer(contact::itemIndex) - m + base;
                                       })),
                            Assignment(contact::parentIndex, Expression([&](const RecordView& r) {
                                           const int p = r.integer(contact::parentIndex);
                                           return p == topParent ? newTopParent : p - m + base;
                                       }))});

        store.selectTable(ContactDatabase::alias());
        const int from = mode == Mode::Before ? a : last + 1;
        const int parentLimit = mode == Mode::Before ? targetParent : last;
        if (from <= greatest) {
            store.replaceWhere(
                indexBetween(from, greatest),
                {Assignment(contact::itemIndex, Expression([n](const RecordView& r) {
                                return r.integer(contact::itemIndex) + n;
                            })),
                 Assignment(contact::parentIndex, Expression([&](const RecordView& r) {
                                const int p = r.integer(contact::parentIndex);
                                return p > parentLimit ? p + n : p;
                            }))});
        }
        store.appendFrom(ContactDatabase::workAlias());
        if (mode == Mode::Child)
            treetable::expandPathTo(store, a);
    }
    if (fromCut_) {
        store.selectTable(ContactDatabase::workAlias());
        store.clearTable();
    }
    fromCut_ = false;
    db_.resortTable();
    return Pasted{base, n};
}
