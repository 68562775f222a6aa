#include "mail/Recipients.h"

#include "store/ContactDatabase.h"
#include "store/ContactSchema.h"
#include "store/NumberText.h"
#include "store/RecordStore.h"
#include "tree/TreeTable.h"

#include <algorithm>
#include <functional>

namespace mail {

namespace {

const QString firstAddress = QStringLiteral("个人电邮1");
const QString secondAddress = QStringLiteral("个人电邮2");

// An icon below 4 is a person (or 我); 4 and above a group.
bool isPersonOrSelf(int icon) {
    return icon >= 0 && icon < 4;
}

bool goToItem(RecordStore& store, int index) {
    store.selectTable(ContactDatabase::alias());
    return contact::goToIndex(store, index);
}

void add(std::vector<int>& scope, int number) {
    if (std::find(scope.begin(), scope.end(), number) == scope.end())
        scope.push_back(number);
}

// The records (table order) that satisfy `keep`, as 项目编号.
void addWhere(RecordStore& store, std::vector<int>& scope,
              const std::function<bool(const RecordView&)>& keep) {
    for (store.goToFirst(); !store.atEnd(); store.skipRecord()) {
        const RecordView r = store.currentRecord();
        if (isPersonOrSelf(r.integer(contact::iconIndex)) && keep(r))
            add(scope, r.integer(contact::itemNumber));
    }
}

} // namespace

std::optional<Recipient> parseTypedAddress(const QString& typed) {
    const QString text = toHalfWidth(QString(typed).remove(u' ').remove(QChar(0x3000))).toLower();
    const qsizetype a = text.indexOf(u'<') + 1; // 1-based, 0 when absent
    const qsizetype b = text.indexOf(u'@') + 1;
    const qsizetype c = text.indexOf(u'>') + 1;
    if (a > 1 && b > a && c > b)
        return Recipient{text.left(a - 1), text.mid(a, c - a - 1)};
    if (a == 0 && c == 0 && b > 1 && b < text.size())
        return Recipient{text.left(b - 1), text};
    return std::nullopt;
}

std::vector<Recipient> harvestPerson(RecordStore& store, int index, bool both) {
    std::vector<Recipient> found;
    if (!goToItem(store, index))
        return found;
    QString name = store.readText(contact::name);
    for (const QString& field :
         both ? QStringList{firstAddress, secondAddress} : QStringList{firstAddress}) {
        const QString address = store.readText(field);
        if (address.isEmpty())
            continue;
        if (name.isEmpty())
            name = address.left(address.indexOf(u'@'));
        found.push_back({name, address});
    }
    return found;
}

std::vector<Recipient> harvestGroup(RecordStore& store, int index, bool both) {
    std::vector<Recipient> found;
    store.selectTable(ContactDatabase::alias());
    const int last = treetable::lastIndexInSubtree(store, index);
    for (int i = index + 1; i <= last; ++i) {
        if (!goToItem(store, i) || !isPersonOrSelf(store.readInt(contact::iconIndex)))
            continue;
        const std::vector<Recipient> person = harvestPerson(store, i, both);
        found.insert(found.end(), person.begin(), person.end());
    }
    return found;
}

std::vector<int> exportScope(RecordStore& store, int index, ScopeCommand command) {
    std::vector<int> scope;
    if (!goToItem(store, index))
        return scope;
    const bool fromPerson = command == ScopeCommand::OnlyThis ||
                            command == ScopeCommand::ThisAndChildren ||
                            command == ScopeCommand::ThisAndBranch;
    if (fromPerson)
        add(scope, store.readInt(contact::itemNumber));
    if (command == ScopeCommand::ThisAndChildren || command == ScopeCommand::Children)
        addWhere(store, scope,
                 [index](const RecordView& r) { return r.integer(contact::parentIndex) == index; });
    if (command == ScopeCommand::ThisAndBranch || command == ScopeCommand::Branch) {
        const int last = treetable::lastIndexInSubtree(store, index);
        addWhere(store, scope, [index, last](const RecordView& r) {
            const int i = r.integer(contact::itemIndex);
            return i > index && i <= last;
        });
    }
    return scope;
}

} // namespace mail
