// SPDX-License-Identifier: GPL-3.0-or-later
#include "tree/DuplicateFinder.h"

#include "store/ContactSchema.h"
#include "store/RecordStore.h"

#include <QHash>
#include <algorithm>
#include <numeric>

namespace duplicates {

namespace {

// Compatibility normalization turns full-width forms into plain ones before case is dropped, so
// "ＬＩ" and "li" both give "li". Every key below starts from this.
QString folded(const QString& text) {
    return text.normalized(QString::NormalizationForm_KC).toCaseFolded();
}

QString withoutBlanks(QString text) {
    text.removeIf([](QChar c) { return c.isSpace(); });
    return text;
}

// Hyphen, full stop and apostrophe belong to no single script, so the Latin test alone would
// refuse "o'neil" or "j.". Digits still fail.
bool isLatinNamePart(QChar c) {
    return c.script() == QChar::Script_Latin || c == u'-' || c == u'.' || c == u'\'';
}

// Union-find over the person positions.
struct Sets {
    explicit Sets(std::size_t n) : parent(n) { std::iota(parent.begin(), parent.end(), 0); }
    // Walking up points each visited entry at its grandparent, which shortens the path for later
    // calls.
    std::size_t root(std::size_t x) {
        while (parent[x] != x)
            x = parent[x] = parent[parent[x]];
        return x;
    }
    void join(std::size_t a, std::size_t b) {
        a = root(a);
        b = root(b);
        // The smaller index becomes the root, so a parent never exceeds its child and no cycle can
        // form.
        if (a != b)
            parent[std::max(a, b)] = std::min(a, b);
    }
    std::vector<std::size_t> parent;
};

const QString unnamed = QStringLiteral("未命名");

} // namespace

QString nameKey(const QString& name) {
    return withoutBlanks(folded(name));
}

// "Ming Li" gives "liming", the nameKey of "Li Ming". One word, or any character outside Latin
// name parts, gives an empty key, which means no reversed match.
QString reversedNameKey(const QString& name) {
    const QStringList words = folded(name).split(u' ', Qt::SkipEmptyParts);
    if (words.size() < 2)
        return QString();
    for (const QString& word : words)
        if (!std::all_of(word.begin(), word.end(), isLatinNamePart))
            return QString();
    QString reversed;
    for (auto w = words.crbegin(); w != words.crend(); ++w)
        reversed += *w;
    return reversed;
}

QString mobileKey(const QString& number) {
    const QString text = folded(number).trimmed();
    QString digits;
    // Separators fall away and digits of any script become ASCII: "+86 138 0000 0000" gives
    // "8613800000000", then "13800000000" once the prefix is cut.
    for (QChar c : text)
        if (c.isDigit())
            digits += QChar(u'0' + c.digitValue());
    // A bare leading 86 stays, since without a plus or 00 it may belong to the number itself.
    if (digits.startsWith(QStringLiteral("0086")))
        digits.remove(0, 4);
    else if (text.startsWith(u'+') && digits.startsWith(QStringLiteral("86")))
        digits.remove(0, 2);
    // Fewer than seven digits are too weak to link two persons; the empty key is skipped.
    return digits.size() >= 7 ? digits : QString();
}

QString mailKey(const QString& address) {
    const QString key = withoutBlanks(folded(address));
    return key.contains(u'@') ? key : QString();
}

QString reasonText(unsigned reasons) {
    QStringList texts;
    if (reasons & SameName)
        texts << QStringLiteral("姓名相同");
    if (reasons & ReversedName)
        texts << QStringLiteral("姓名次序颠倒");
    if (reasons & SameMobile)
        texts << QStringLiteral("手机号相同");
    if (reasons & SameMail)
        texts << QStringLiteral("电子邮件相同");
    return texts.join(u'、');
}

// Links persons that share a key, directly or through others, and returns only sets of two or
// more. If A and B share a mobile and B and C a mail address, all three form one group with both
// reasons.
std::vector<Group> findGroups(const std::vector<Person>& persons) {
    const std::size_t n = persons.size();
    Sets sets(n);
    struct Link {
        std::size_t a;
        std::size_t b;
        Reason reason;
    };
    std::vector<Link> links;
    QHash<QString, std::size_t> names, mobiles, mails;
    // The hash keeps the first person seen with a key and later holders join that one, which is
    // enough to connect them all. A person repeating its own number makes no link.
    auto meet = [&](QHash<QString, std::size_t>& seen, const QString& key, std::size_t k,
                    Reason reason) {
        if (key.isEmpty())
            return;
        const auto found = seen.constFind(key);
        if (found == seen.constEnd()) {
            seen.insert(key, k);
        } else if (*found != k) {
            sets.join(*found, k);
            links.push_back({*found, k, reason});
        }
    };
    std::vector<QString> nameKeys(n);
    for (std::size_t k = 0; k < n; ++k) {
        const Person& p = persons[k];
        // The placeholder name keeps an empty key; otherwise all unnamed persons would fall into
        // one group.
        if (p.name != unnamed)
            nameKeys[k] = nameKey(p.name);
        meet(names, nameKeys[k], k, SameName);
        for (const QString& mobile : p.mobiles)
            meet(mobiles, mobileKey(mobile), k, SameMobile);
        for (const QString& mail : p.mails)
            meet(mails, mailKey(mail), k, SameMail);
    }
    // A reversed Latin name meets the names in the order they were written.
    for (std::size_t k = 0; k < n; ++k) {
        // This needs the finished names hash, so a match is found whichever person comes first. A
        // name that reads the same reversed, such as "Li Li", is left to the first pass.
        const QString reversed = reversedNameKey(persons[k].name);
        if (reversed.isEmpty() || reversed == nameKeys[k])
            continue;
        const auto found = names.constFind(reversed);
        if (found == names.constEnd() || *found == k)
            continue;
        sets.join(*found, k);
        links.push_back({*found, k, ReversedName});
    }
    QHash<std::size_t, std::size_t> groupOf; // root → group
    std::vector<Group> groups;
    std::vector<std::size_t> order(n);
    std::iota(order.begin(), order.end(), 0);
    // Visiting persons by tree position orders the members of each group, and the groups by their
    // earliest member.
    std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
        return persons[a].position < persons[b].position;
    });
    std::vector<std::size_t> size(n, 0);
    for (std::size_t k = 0; k < n; ++k)
        ++size[sets.root(k)];
    for (std::size_t k : order) {
        const std::size_t root = sets.root(k);
        if (size[root] < 2)
            continue;
        auto found = groupOf.constFind(root);
        if (found == groupOf.constEnd()) {
            found = groupOf.insert(root, groups.size());
            groups.emplace_back();
        }
        groups[*found].persons.push_back(persons[k]);
    }
    // Reasons wait until all joins are done, because roots change while sets merge. Both ends of a
    // link share a root, so looking up one is enough.
    for (const Link& link : links)
        groups[groupOf.value(sets.root(link.a))].reasons |= link.reason;
    return groups;
}

std::vector<Person> readPersons(RecordStore& store) {
    return readPersons(store.table(store.currentAlias()));
}

std::vector<Person> readPersons(const TableReader& table) {
    const QString mobileFields[] = {QStringLiteral("移动电话1"), QStringLiteral("移动电话2")};
    const QString mailFields[] = {QStringLiteral("个人电邮1"), QStringLiteral("个人电邮2"),
                                  QStringLiteral("单位电邮1"), QStringLiteral("单位电邮2")};
    std::vector<Person> persons;
    for (int record : contact::personsOncePerNumber(table)) {
        const RecordView r = table.at(record);
        Person p;
        p.number = r.integer(contact::itemNumber);
        p.position = r.integer(contact::itemIndex);
        p.itemName = r.text(contact::itemName);
        p.name = r.text(contact::name);
        // A blank name falls back to the item's label, so the person can still match by name.
        if (p.name.trimmed().isEmpty())
            p.name = p.itemName;
        for (const QString& field : mobileFields)
            if (const QString v = r.text(field); !v.isEmpty())
                p.mobiles << v;
        for (const QString& field : mailFields)
            if (const QString v = r.text(field); !v.isEmpty())
                p.mails << v;
        persons.push_back(std::move(p));
    }
    return persons;
}

} // namespace duplicates
