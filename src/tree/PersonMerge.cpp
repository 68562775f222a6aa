// SPDX-License-Identifier: GPL-3.0-or-later
#include "tree/PersonMerge.h"

#include "store/ContactDatabase.h"
#include "store/ContactSchema.h"
#include "store/FieldValue.h"
#include "store/ListText.h"
#include "store/RecordStore.h"

#include <QRegularExpression>
#include <QSet>
#include <algorithm>

namespace personmerge {

namespace {

// Fields a merge never takes from a person: the tree's own and the reserved ones. The icons
// follow the chosen gender.
const QSet<QString>& treeFields() {
    // Of these, mergedValues writes only 项目编号 and the two icons, by rules of its own. The others
    // never reach the assignments, so each record keeps its own tree index and parent.
    static const QSet<QString> fields = {
        contact::itemNumber,        contact::itemIndex,         contact::parentIndex,
        contact::iconIndex,         contact::selectedIconIndex, contact::expanded,
        QStringLiteral("项目级索"), QStringLiteral("剪切项目"), QStringLiteral("临时操作"),
        QStringLiteral("复制索引"), QStringLiteral("复制父项"), QStringLiteral("我的意向")};
    return fields;
}

// Lists united entry by entry, with the number of fields of an entry.
const QList<std::pair<QString, int>>& entryLists() {
    // The count is handed to uniteEntries, where 6 also marks a plan list and brings in the status
    // rule and the sorting by date.
    static const QList<std::pair<QString, int>> lists = {
        {QStringLiteral("事件提醒"), 6}, {QStringLiteral("事件历史"), 6},
        {QStringLiteral("需求商品"), 8}, {QStringLiteral("经销商品"), 8},
        {QStringLiteral("供货商品"), 8}, {QStringLiteral("未结订单"), 8},
        {QStringLiteral("已结订单"), 8}};
    return lists;
}

const QStringList& pathLists() {
    static const QStringList lists = {QStringLiteral("图片资料"), QStringLiteral("声音资料"),
                                      QStringLiteral("视频资料"), QStringLiteral("其它资料")};
    return lists;
}

// These belong to the birthday and are taken from the person whose 出生日 is taken.
const QStringList& birthdayCompanions() {
    static const QStringList fields = {QStringLiteral("显示农历"), QStringLiteral("生日准确")};
    return fields;
}

// 0 says that the field is no entry list; isUnited relies on this.
int entryFieldCount(const QString& field) {
    for (const auto& [name, count] : entryLists())
        if (name == field)
            return count;
    return 0;
}

// United fields are never offered as a choice: propose skips them and mergedValues works them out
// from all persons.
bool isUnited(const QString& field) {
    return entryFieldCount(field) > 0 || pathLists().contains(field) || field == contact::starLevel;
}

// Values that are neither bytes nor text count as length 0, so among non-empty ones of those types
// the first stands.
qsizetype lengthOf(const QVariant& value) {
    if (value.typeId() == QMetaType::QByteArray)
        return value.toByteArray().size();
    if (value.typeId() == QMetaType::QString)
        return value.toString().size();
    return 0;
}

// The first non-empty value, then the longer one; the earlier person wins a tie.
std::size_t defaultChoice(const std::vector<QVariant>& values, FieldType type) {
    const QVariant empty = defaultFieldValue(type);
    std::size_t best = 0;
    // For "", "ab", "abcd", "wxyz" best moves from 0 to 1, because the first is empty, then to 2,
    // because that is longer. It stays at 2, because an equal length does not replace it.
    for (std::size_t k = 1; k < values.size(); ++k) {
        const bool bestEmpty = values[best] == empty;
        const bool empty_k = values[k] == empty;
        if ((bestEmpty && !empty_k) || (!empty_k && lengthOf(values[k]) > lengthOf(values[best])))
            best = k;
    }
    return best;
}

// The set date of a plan as year × 10000 + month × 100 + day, 0 when it is no date.
int planDateKey(const QStringList& entry) {
    // Anchored at the start only, so text after the day, such as a time, does not hinder the
    // match.
    static const QRegularExpression date(QStringLiteral("^(\\d+)年(\\d+)月(\\d+)日"));
    const QRegularExpressionMatch m = date.match(entry.value(0));
    // 2024年3月5日 gives 20240000 + 300 + 5 = 20240305, so comparing the numbers compares the dates.
    // With 0 for no date, such entries sink to the end of a list sorted latest first.
    return m.hasMatch()
               ? m.captured(1).toInt() * 10000 + m.captured(2).toInt() * 100 + m.captured(3).toInt()
               : 0;
}

} // namespace

// Takes one list text per person and gives back one text. The order of the lists matters: of two
// equal entries the earlier stays.
QString uniteEntries(const QStringList& lists, int fieldCount) {
    QList<QStringList> united;
    for (const QString& list : lists)
        for (QStringList entry : listtext::splitEntries(list, fieldCount)) {
            // A plan without a status is a pending one: the same plan as with "0".
            if (fieldCount == 6 && entry[5].isEmpty())
                entry[5] = QStringLiteral("0");
            // The comparison takes in every field of the entry, so two entries that differ in one
            // field both stay. The empty status has to be filled in before this, or "" and "0"
            // would keep the same plan twice.
            if (!united.contains(entry))
                united.append(entry);
        }
    // The sort is stable, so plans of the same date stay in the order of the persons, the kept
    // person's first.
    if (fieldCount == 6) // plan lists stand latest first
        std::stable_sort(united.begin(), united.end(),
                         [](const QStringList& a, const QStringList& b) {
                             return planDateKey(a) > planDateKey(b);
                         });
    return listtext::joinEntries(united);
}

QString unitePaths(const QStringList& lists) {
    QStringList united;
    for (const QString& list : lists)
        for (const QString& path : listtext::split(list, listtext::pathMark))
            if (!path.isEmpty() && !united.contains(path))
                united.append(path);
    return united.join(listtext::pathMark);
}

// Reads one record per person and compares them column by column. It moves the store's current
// record and does not put it back.
std::optional<Proposal> propose(ContactDatabase& db, const std::vector<int>& numbers) {
    if (numbers.size() < 2)
        return std::nullopt;
    RecordStore& store = db.store();
    Proposal proposal;
    proposal.numbers = numbers;
    std::vector<std::vector<QVariant>> rows;
    for (int number : numbers) {
        // goToPerson must stand before the reads, which take the record it moved to. A repeated
        // number, an item without a person icon or the record named selfName refuses the whole
        // proposal, not just that person.
        if (std::count(numbers.begin(), numbers.end(), number) > 1 || !db.goToPerson(number) ||
            !contact::isPersonIcon(store.readInt(contact::iconIndex)) ||
            store.readText(contact::itemName) == contact::selfName)
            return std::nullopt;
        proposal.names << store.readText(contact::itemName);
        std::vector<QVariant> row;
        // Store fields count from 1 and the row from 0, so row[f] below belongs to fields[f].
        for (int f = 1; f <= store.fields().size(); ++f)
            row.push_back(store.readFieldAt(f));
        rows.push_back(std::move(row));
    }
    const FieldList fields = store.fields();
    for (qsizetype f = 0; f < fields.size(); ++f) {
        const QString& name = fields[f].name;
        if (treeFields().contains(name) || isUnited(name) || birthdayCompanions().contains(name))
            continue;
        FieldChoice choice;
        choice.field = name;
        for (const auto& row : rows)
            choice.values.push_back(row[static_cast<std::size_t>(f)]);
        // Comparing with the first value is enough: if none differs from it, all are equal. Such a
        // field gets no choice, and the merge does not write it.
        const bool differs = std::any_of(choice.values.begin(), choice.values.end(),
                                         [&](const QVariant& v) { return v != choice.values[0]; });
        if (!differs)
            continue;
        choice.chosen = defaultChoice(choice.values, fields[f].type);
        proposal.choices.push_back(std::move(choice));
    }
    return proposal;
}

// Builds the full set of assignments without writing anything. Choices come from the proposal as
// it stands, while lists, stars, birthday companions and the default gender are read from the
// store now.
std::optional<QList<std::pair<QString, QVariant>>> mergedValues(ContactDatabase& db,
                                                                const Proposal& proposal) {
    RecordStore& store = db.store();
    QList<std::pair<QString, QVariant>> values;
    // Stays 0 when 出生日 is the same for all and so has no choice; the companions then come from the
    // kept person.
    std::size_t birthdayFrom = 0;
    for (const FieldChoice& choice : proposal.choices) {
        // at() throws when chosen lies outside the values, so a caller that sets chosen must keep
        // it below the number of persons.
        values.append({choice.field, choice.values.at(choice.chosen)});
        if (choice.field == contact::birthday)
            birthdayFrom = choice.chosen;
    }
    // The lists of every person, in the order of the proposal.
    QHash<QString, QStringList> lists;
    // Starts at the lowest level of the range -3 to 3, so any level within it wins or ties.
    int star = -3;
    int gender = 0;
    int keptIcon = contact::MaleIcon;
    for (std::size_t k = 0; k < proposal.numbers.size(); ++k) {
        if (!db.goToPerson(proposal.numbers[k]))
            return std::nullopt;
        for (const auto& [field, count] : entryLists())
            lists[field] << store.readText(field);
        for (const QString& field : pathLists())
            lists[field] << store.readText(field);
        star = std::max(star, store.readInt(contact::starLevel));
        if (k == 0)
            keptIcon = store.readInt(contact::iconIndex);
        if (k == birthdayFrom)
            for (const QString& field : birthdayCompanions())
                values.append({field, store.readField(field)});
    }
    for (const auto& [field, count] : entryLists())
        values.append({field, uniteEntries(lists.value(field), count)});
    for (const QString& field : pathLists())
        values.append({field, unitePaths(lists.value(field))});
    values.append({contact::starLevel, std::clamp(star, -3, 3)});
    // The gender decides the icon; an unknown one keeps the kept person's.
    if (!db.goToPerson(proposal.numbers[0]))
        return std::nullopt;
    // The loop above ended on the last person, hence the return to the kept one. This gender
    // stands when the persons agree on it; a choice, if there is one, overrides it.
    gender = store.readInt(contact::gender);
    for (const FieldChoice& choice : proposal.choices)
        if (choice.field == contact::gender)
            gender = choice.values.at(choice.chosen).toInt();
    // Gender 2 gives the female icon, 1 the male one; any other value leaves keptIcon.
    const int icon = gender == 2 ? contact::FemaleIcon : gender == 1 ? contact::MaleIcon : keptIcon;
    values.append({contact::iconIndex, icon});
    // The selected icon is the one right after the plain icon, so both have to be written
    // together.
    values.append({contact::selectedIconIndex, icon + 1});
    values.append({contact::itemNumber, proposal.numbers[0]});
    return values;
}

// Runs propose again and compares field names and values, but not chosen, so changing a choice
// does not make a proposal stale. Changes in the united lists go unnoticed here; mergedValues
// reads them afresh anyway.
bool stillCurrent(ContactDatabase& db, const Proposal& proposal) {
    const std::optional<Proposal> now = propose(db, proposal.numbers);
    if (!now || now->choices.size() != proposal.choices.size())
        return false;
    for (std::size_t k = 0; k < now->choices.size(); ++k)
        if (now->choices[k].field != proposal.choices[k].field ||
            now->choices[k].values != proposal.choices[k].values)
            return false;
    return true;
}

bool merge(ContactDatabase& db, const Proposal& proposal) {
    if (proposal.numbers.size() < 2)
        return false;
    RecordStore& store = db.store();
    // A person who is gone since the proposal (deleted meanwhile) stops the merge.
    const auto values = mergedValues(db, proposal);
    // The values are complete before the first write. Once the numbers are replaced, the merged
    // persons could no longer be found by their own.
    if (!values)
        return false;
    QList<Assignment> assignments;
    for (const auto& [field, value] : *values)
        assignments.append(Assignment(field, value));
    // The kept number is in the set too, so the kept person's own items also receive the merged
    // values.
    const QSet<int> numbers(proposal.numbers.begin(), proposal.numbers.end());
    // The condition holds the set by reference, so the set has to outlive both replaceWhere calls.
    const Condition merged = [&numbers](const RecordView& r) {
        return numbers.contains(r.integer(contact::itemNumber));
    };
    // Both tables are written inside one action, and only commit makes the changes stand; a
    // failure in either leaves ok false and commit is not reached.
    RecordStore::Action action(store);
    bool ok =
        store.selectTable(ContactDatabase::alias()) && store.replaceWhere(merged, assignments);
    // A copy waiting in the clipboard is pasted as the merged person, not as one merged away.
    if (ok && store.selectTable(ContactDatabase::workAlias()))
        ok = store.replaceWhere(merged, assignments);
    // Back to the main table whatever happened above. A clipboard table that cannot be selected
    // leaves ok as it was, so the merge still goes through.
    store.selectTable(ContactDatabase::alias());
    return ok && action.commit();
}

} // namespace personmerge
