// SPDX-License-Identifier: GPL-3.0-or-later
#include "mail/Recipients.h"

#include "mail/AddressCheck.h"

#include "store/ContactDatabase.h"
#include "store/ContactSchema.h"
#include "store/NumberText.h"
#include "store/RecordStore.h"
#include "tree/TreeTable.h"

namespace mail {

namespace {

// Turns typed text or contact records into the name and address pairs a mail pass sends to. Typed
// text is parsed and checked here, while harvested addresses pass through unchecked, so callers
// must expect malformed ones. The harvest functions build on each other: numbers resolve to tree
// positions, a group walks its subtree, and both end in the single-person lookup. None of them
// removes duplicates.
const QString firstAddress = QStringLiteral("个人电邮1");
const QString secondAddress = QStringLiteral("个人电邮2");

} // namespace

std::optional<Recipient> parseTypedAddress(const QString& typed) {
    const QString text = toHalfWidth(QString(typed).remove(u' ').remove(QChar(0x3000))).toLower();
    const qsizetype a = text.indexOf(u'<') + 1; // 1-based, 0 when absent
    const qsizetype b = text.indexOf(u'@') + 1;
    const qsizetype c = text.indexOf(u'>') + 1;
    std::optional<Recipient> found;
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
    const TableReader table = store.table(ContactDatabase::alias());
    const int record = contact::recordOfIndex(table, index);
    if (!record)
        return found;
    const RecordView person = table.at(record);
    QString name = withoutControls(person.text(contact::name));
    for (const QString& field :
         both ? QStringList{firstAddress, secondAddress} : QStringList{firstAddress}) {
        const QString address = person.text(field);
        if (address.isEmpty())
            continue;
        // Runs inside the loop, so a name taken from the first filled address is kept for the
        // second one too.
        if (name.isEmpty())
            name = withoutControls(address.left(address.indexOf(u'@')));
        found.push_back({name, address});
    }
    return found;
}

std::vector<Recipient> harvestGroup(RecordStore& store, int index, bool both) {
    std::vector<Recipient> found;
    const TableReader table = store.table(ContactDatabase::alias());
    const int last = treetable::lastIndexInSubtree(table, index);
    // Starts past the group's own row. Nested groups are skipped as entries, yet their members
    // still fall inside this index range.
    for (int i = index + 1; i <= last; ++i) {
        const int record = contact::recordOfIndex(table, i);
        if (!record || !contact::countsAsPerson(table.at(record).integer(contact::iconIndex)))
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
        const std::vector<int> positions = db.positionsOf(number);
        // Record 0 stands both for a number without a position and for a position without a
        // record, so both count as missing.
        const int record =
            positions.empty() ? 0 : contact::recordOfIndex(db.contacts(), positions.front());
        if (!record) {
            // Callers may pass null. A number that exists but yields no address is not reported
            // here.
            if (missing)
                missing->push_back(number);
            continue;
        }
        const bool person =
            contact::countsAsPerson(db.contacts().at(record).integer(contact::iconIndex));
        const std::vector<Recipient> more = person ? harvestPerson(store, positions.front(), both)
                                                   : harvestGroup(store, positions.front(), both);
        found.insert(found.end(), more.begin(), more.end());
    }
    return found;
}

} // namespace mail
