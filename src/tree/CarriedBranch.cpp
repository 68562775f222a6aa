// SPDX-License-Identifier: GPL-3.0-or-later
#include "tree/CarriedBranch.h"

#include "store/ContactDatabase.h"
#include "store/ContactSchema.h"
#include "store/RecordStore.h"
#include "tree/TreeTable.h"

#include <QFile>
#include <QHash>
#include <algorithm>

namespace {

// Carries a tree branch from one database to another in memory. takeFrom reads the open database's
// clipboard into name/value records and notes where they came from. Once another database is open,
// pasteInto renumbers a copy of them, makes room in the contact table and adds them in one action,
// while restoreInto writes them unchanged into a clipboard. Values travel with their field names,
// so the two tables need not have the same layout. Items and parents are both given as indexes, so
// every shift has to move the two together.
const QString sourceClipboardAlias = QStringLiteral("来源剪贴板");

// A field that is absent reads as 0, just like a stored 0.
int intOf(const QList<std::pair<QString, QVariant>>& values, const QString& field) {
    for (const auto& [name, value] : values)
        if (name == field)
            return value.toInt();
    return 0;
}

void setIn(QList<std::pair<QString, QVariant>>& values, const QString& field, int value) {
    for (auto& [name, v] : values)
        if (name == field) {
            v = value;
            return;
        }
    values.append({field, value});
}

} // namespace

std::optional<CarriedBranch> CarriedBranch::takeFrom(ContactDatabase& db) {
    const TableReader work = db.store().table(ContactDatabase::workAlias());
    if (!db.isOpen() || work.count() == 0)
        return std::nullopt;
    CarriedBranch branch;
    const FieldList fields = work.fields();
    for (int n = 1; n <= work.count(); ++n) {
        const RecordView r = work.at(n);
        Values values;
        for (qsizetype f = 0; f < fields.size(); ++f)
            values.append({fields[f].name, r.valueAt(static_cast<int>(f) + 1)});
        branch.records_.push_back(std::move(values));
    }
    std::stable_sort(branch.records_.begin(), branch.records_.end(),
                     [](const Values& a, const Values& b) {
                         return intOf(a, contact::itemIndex) < intOf(b, contact::itemIndex);
                     });
    branch.sourceDatabase_ = db.path();
    branch.sourceClipboard_ = db.workTablePath();
    branch.sourcePassword_ = db.password();
    branch.fromCut_ = db.cutPending();
    return branch;
}

QString CarriedBranch::topName() const {
    if (records_.empty())
        return QString();
    for (const auto& [name, value] : records_.front())
        if (name == contact::itemName)
            return value.toString();
    return QString();
}

// Reads all positions from the unchanged table first, then shifts, adds, expands and resorts
// within one action. Any failure on the way skips the commit.
std::optional<CarriedBranch::Pasted> CarriedBranch::pasteInto(ContactDatabase& db,
                                                              SubtreeClipboard::Mode mode, int a) {
    using Mode = SubtreeClipboard::Mode;
    RecordStore& store = db.store();
    if (records_.empty() || !store.selectTable(ContactDatabase::alias()) ||
        !contact::goToIndex(store, a))
        return std::nullopt;
    const int targetParent = store.readInt(contact::parentIndex);
    const int last = treetable::lastIndexInSubtree(store, a);
    const int greatest = static_cast<int>(store.maxOf(contact::itemIndex));
    const int n = count();
    // The index the top of the branch will get. After and Child both go behind the whole subtree
    // of a and differ only in the parent. With a at 5 and its subtree ending at 8, Before gives 5
    // and the other two give 9.
    const int base = mode == Mode::Before ? a : last + 1;
    const int m = intOf(records_.front(), contact::itemIndex);
    const int topParent = intOf(records_.front(), contact::parentIndex);
    const int newTopParent = mode == Mode::Child ? a : targetParent;

    // Fresh numbers in the order the branch holds them; copies of one person share theirs.
    int next = db.nextItemNumber();
    // Maps old numbers to new ones. With `next` at 40, the old numbers 7, 9, 7 become 40, 41, 40,
    // so both places of 7 remain one person.
    QHash<int, int> numbers;
    std::vector<Values> records = records_;
    for (Values& values : records) {
        const int old = intOf(values, contact::itemNumber);
        if (!numbers.contains(old))
            numbers.insert(old, next++);
        const int parent = intOf(values, contact::parentIndex);
        setIn(values, contact::itemNumber, numbers.value(old));
        // Indexes move by base - m: a branch at 12 to 14 pasted at 9 lands on 9 to 11, and a
        // parent of 12 becomes 9. The top's own parent lies outside the branch, so records that
        // name it get the new parent instead.
        setIn(values, contact::itemIndex, intOf(values, contact::itemIndex) - m + base);
        setIn(values, contact::parentIndex, parent == topParent ? newTopParent : parent - m + base);
    }

    RecordStore::Action action(store);
    store.selectTable(ContactDatabase::alias());
    // Shifted rows may have a parent in front of the gap, which stays, or behind it, which moves.
    // Take Before with a at 5, its parent at 2 and three new rows: a child of 5 must now name 8,
    // while a sibling of 5 still names 2.
    const int parentLimit = mode == Mode::Before ? targetParent : last;
    bool ok = true;
    if (base <= greatest)
        ok = store.replaceWhere(
            [base, greatest](const RecordView& r) {
                const int index = r.integer(contact::itemIndex);
                return index >= base && index <= greatest;
            },
            {Assignment(contact::itemIndex, Expression([n](const RecordView& r) {
                            return r.integer(contact::itemIndex) + n;
                        })),
             Assignment(contact::parentIndex, Expression([n, parentLimit](const RecordView& r) {
                            const int p = r.integer(contact::parentIndex);
                            return p > parentLimit ? p + n : p;
                        }))});
    // Fields are matched by name: a field the target does not know stays behind.
    for (Values& values : records) {
        values.removeIf([&](const std::pair<QString, QVariant>& v) {
            return store.fieldName(v.first).isEmpty();
        });
        ok = ok && store.addRecord(values);
    }
    if (ok && mode == Mode::Child)
        ok = treetable::expandPathTo(store, a);
    ok = ok && db.resortTable();
    if (!ok || !action.commit())
        return std::nullopt;

    Pasted pasted{base, n, false};
    // The paste is already committed, so trouble here does not undo it but is reported in
    // sourceStillHoldsCut. A clipboard file that no longer exists counts as emptied.
    if (fromCut_) {
        // Only now, with the branch in this database for good, does the source let it go.
        const bool emptied =
            !QFile::exists(sourceClipboard_) ||
            (!store.isOpen(sourceClipboardAlias) &&
             store.openTable(sourceClipboard_, sourceClipboardAlias, sourcePassword_) &&
             store.clearTable());
        store.closeTable(sourceClipboardAlias);
        pasted.sourceStillHoldsCut = !emptied;
        store.selectTable(ContactDatabase::alias());
        records_.clear(); // a cut branch is pasted once
    }
    return pasted;
}

// Replaces whatever the clipboard holds. Unlike pasteInto, it keeps the numbers and indexes as
// they were read.
bool CarriedBranch::restoreInto(ContactDatabase& db) const {
    RecordStore& store = db.store();
    if (!store.selectTable(ContactDatabase::workAlias()))
        return false;
    RecordStore::Action action(store);
    bool ok = store.clearTable();
    for (const Values& values : records_)
        ok = ok && store.addRecord(values);
    store.selectTable(ContactDatabase::alias());
    return ok && action.commit();
}
