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

bool SubtreeClipboard::fill(int a) {
    RecordStore& store = db_.store();
    store.selectTable(ContactDatabase::alias());
    const int last = treetable::lastIndexInSubtree(store, a);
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
    if (!fill(a) || !action.commit())
        return false;
    fromCut_ = false;
    return true;
}

bool SubtreeClipboard::isOnlyTopItem(int a) {
    RecordStore& store = db_.store();
    store.selectTable(ContactDatabase::alias());
    store.goToFirst();
    return !store.findRecord([a](const RecordView& r) {
        return r.integer(contact::parentIndex) == -1 && r.integer(contact::itemIndex) != a;
    });
}

bool SubtreeClipboard::isEmpty() {
    RecordStore& store = db_.store();
    const bool empty = !store.selectTable(ContactDatabase::workAlias()) || store.recordCount() == 0;
    store.selectTable(ContactDatabase::alias());
    return empty;
}

std::optional<treeedit::Deletion> SubtreeClipboard::cutBranch(int a) {
    if (isOnlyTopItem(a))
        return std::nullopt;
    RecordStore::Action action(db_.store());
    if (!fill(a))
        return std::nullopt;
    const std::optional<treeedit::Deletion> deletion = treeedit::deleteSubtree(db_, a);
    if (!deletion || !action.commit())
        return std::nullopt;
    fromCut_ = true;
    return deletion;
}

std::optional<SubtreeClipboard::Pasted> SubtreeClipboard::pasteBranch(Mode mode, int a) {
    RecordStore& store = db_.store();
    if (isEmpty())
        return std::nullopt;
    RecordStore::Action action(store);
    store.selectTable(ContactDatabase::alias());
    if (!contact::goToIndex(store, a))
        return std::nullopt;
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
        const int parentLimit = mode == Mode::Before ? targetParent : last;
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
        ok = ok && store.appendFrom(ContactDatabase::workAlias());
        if (ok && mode == Mode::Child)
            ok = treetable::expandPathTo(store, a);
        if (ok && fromCut_) {
            // A cut branch is pasted once.
            store.selectTable(ContactDatabase::workAlias());
            ok = store.clearTable();
        }
        ok = ok && db_.resortTable();
        if (!ok || !action.commit())
            return std::nullopt;
    }
    fromCut_ = false;
    return Pasted{base, n};
}
