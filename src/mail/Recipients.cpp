// SPDX-License-Identifier: GPL-3.0-or-later
#include "mail/Recipients.h"

#include "mail/AddressCheck.h"

#include "store/ContactDatabase.h"
#include "store/ContactSchema.h"
#include "store/KeptPlace.h"
#include "store/NumberText.h"
#include "store/RecordStore.h"
#include "tree/TreeTable.h"

namespace mail {

namespace {

// Gathers recipients from typed text or from the contact table. harvestNumbers turns each contact
// number into a position and passes it to harvestPerson or harvestGroup; a group walks its subtree
// and calls harvestPerson for each person in it. The harvest functions read whichever record the
// store currently stands on, so a successful goToItem must come before each read. Duplicates are
// kept, and stored addresses are returned unchecked, unlike typed ones.
const QString firstAddress = QStringLiteral("个人电邮1");
const QString secondAddress = QStringLiteral("个人电邮2");

bool goToItem(RecordStore& store, int index) {
    // The index counts within the contact table, so that table is selected before each move.
    store.selectTable(ContactDatabase::alias());
    return contact::goToIndex(store, index);
}

} // namespace

std::optional<Recipient> parseTypedAddress(const QString& typed) {
    // Spaces go everywhere, inside a name too, and letters become lower case: "Ann Lee" turns into
    // "annlee".
    const QString text = toHalfWidth(QString(typed).remove(u' ').remove(QChar(0x3000))).toLower();
    const qsizetype a = text.indexOf(u'<') + 1; // 1-based, 0 when absent
    const qsizetype b = text.indexOf(u'@') + 1;
    const qsizetype c = text.indexOf(u'>') + 1;
    std::optional<Recipient> found;
    // "ann<a@b>" gives a = 4, b = 6, c = 8: the name is the first 3 characters and the address the
    // 3 from offset 4. Text after ">" is ignored.
    if (a > 1 && b > a && c > b)
        found = Recipient{withoutControls(text.left(a - 1)), text.mid(a, c - a - 1)};
    else if (a == 0 && c == 0 && b > 1 && b < text.size())
        found = Recipient{withoutControls(text.left(b - 1)), text};
    // Whatever goes to the server must be one plain address, nothing more.
    if (found && !isPlainAddress(found->address))
        return std::nullopt;
    return found;
}

std::vector<Recipient> harvestPerson(RecordStore& store, int index, bool both) {
    std::vector<Recipient> found;
    const KeptPlace kept(store);
    if (!goToItem(store, index))
        return found;
    QString name = withoutControls(store.readText(contact::name));
    for (const QString& field :
         both ? QStringList{firstAddress, secondAddress} : QStringList{firstAddress}) {
        const QString address = store.readText(field);
        if (address.isEmpty())
            continue;
        // The name made up here stays for the second address as well: with no stored name, "a@b"
        // and "c@d" are both listed under "a".
        if (name.isEmpty())
            name = withoutControls(address.left(address.indexOf(u'@')));
        found.push_back({name, address});
    }
    return found;
}

std::vector<Recipient> harvestGroup(RecordStore& store, int index, bool both) {
    std::vector<Recipient> found;
    const KeptPlace kept(store);
    store.selectTable(ContactDatabase::alias());
    const int last = treetable::lastIndexInSubtree(store, index);
    // Starts behind the group's own row; a group with nothing below it gives an empty result.
    // Subgroups are skipped as rows, but their people lie in the same index range and are reached.
    for (int i = index + 1; i <= last; ++i) {
        if (!goToItem(store, i) || !contact::countsAsPerson(store.readInt(contact::iconIndex)))
            continue;
        const std::vector<Recipient> person = harvestPerson(store, i, both);
        found.insert(found.end(), person.begin(), person.end());
    }
    return found;
}

std::vector<Recipient> harvestNumbers(ContactDatabase& db, const std::vector<int>& numbers,
                                      bool both, std::vector<int>* missing) {
    std::vector<Recipient> found;
    RecordStore& store = db.store();
    for (const int number : numbers) {
        // A number may stand at several positions; only the first is used, so it is not harvested
        // once per position.
        const std::vector<int> positions = db.positionsOf(number);
        if (positions.empty() || !goToItem(store, positions.front())) {
            // An unknown number does not end the run; it is noted if the caller passed a list.
            if (missing)
                missing->push_back(number);
            continue;
        }
        // Read while the store still stands on this record, before a harvest moves it.
        const bool person = contact::countsAsPerson(store.readInt(contact::iconIndex));
        const std::vector<Recipient> more = person ? harvestPerson(store, positions.front(), both)
                                                   : harvestGroup(store, positions.front(), both);
        found.insert(found.end(), more.begin(), more.end());
    }
    return found;
}

} // namespace mail
