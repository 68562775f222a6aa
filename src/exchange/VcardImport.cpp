// SPDX-License-Identifier: GPL-3.0-or-later
#include "exchange/VcardImport.h"

#include "exchange/VcardFields.h"
#include "store/ContactDatabase.h"
#include "store/ContactSchema.h"
#include "store/RecordStore.h"
#include "tree/TreeTable.h"

#include <QFile>

namespace vcardimport {

// Brings a vCard file into the contact database and words the result for the user. importFile()
// passes the cards from readFile() to importCards(), which writes one group record and then one
// person record per card inside a single store action. Errors travel as text: a non-empty
// ReadResult::error becomes Outcome::failure, and then the database is not touched. report() only
// formats the counts and items of an Outcome, so its caller has to look at failure first.
vcard::ReadResult readFile(const QString& path, const vcard::Limits& limits) {
    vcard::ReadResult result;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        result.error = QStringLiteral("无法读取文件“%1”：%2").arg(path, file.errorString());
        return result;
    }
    // A huge file is refused by its size, before a byte of it is held in memory.
    if (file.size() > limits.fileBytes) {
        result.error =
            QStringLiteral("文件过大（超过 %1 MB），未导入。").arg(limits.fileBytes >> 20);
        return result;
    }
    const QByteArray bytes = file.readAll();
    // readAll() hands back whatever it got before an error, so without this check a half-read file
    // would go to the parser.
    if (file.error() != QFileDevice::NoError) {
        result.error = QStringLiteral("无法读取文件“%1”：%2").arg(path, file.errorString());
        return result;
    }
    return vcard::read(bytes, limits);
}

Outcome importCards(ContactDatabase& database, const std::vector<vcard::Card>& cards,
                    const std::function<void(int, int)>& progress) {
    Outcome outcome;
    if (cards.empty()) {
        outcome.failure = QStringLiteral("文件中没有vCard名片。");
        return outcome;
    }
    RecordStore& store = database.store();
    int number = database.nextItemNumber(); // leaves 人际库 selected
    // Persons take the indexes right after the group: if the largest index is 40, the group gets
    // 41 and the cards 42, 43 and so on.
    const int group = static_cast<int>(store.maxOf(contact::itemIndex)) + 1;
    // Opened before the first addRecord() so that the group, its persons and the expanded path are
    // committed together.
    RecordStore::Action action(store);
    bool ok = store.addRecord({{contact::parentIndex, -1},
                               {contact::itemIndex, group},
                               {contact::itemName, groupName},
                               {contact::itemNumber, number},
                               {contact::iconIndex, contact::GroupIcon},
                               {contact::selectedIconIndex, contact::GroupIcon + 1}});
    const int total = static_cast<int>(cards.size());
    QStringList unmapped;
    // Counts from 1 so that group + k never equals the group's own index; the first failed
    // addRecord() ends the loop.
    for (int k = 1; ok && k <= total; ++k) {
        vcardfields::Person person = vcardfields::personOf(cards[static_cast<std::size_t>(k - 1)]);
        for (const QString& item : person.unmapped)
            unmapped << person.name + u'：' + item;
        person.fields.prepend({contact::itemIndex, group + k});
        person.fields.prepend({contact::parentIndex, group});
        // Incremented first, because the group record already took the initial number.
        person.fields.prepend({contact::itemNumber, ++number});
        ok = store.addRecord(person.fields);
        if (progress && k % 200 == 0)
            progress(k, total);
    }
    ok = ok && treetable::expandPathTo(store, group);
    // After any failed step commit() is not even tried.
    if (!ok || !action.commit()) {
        outcome.failure = QStringLiteral("导入失败：数据库文件没有改变。");
        return outcome;
    }
    outcome.imported = true;
    outcome.persons = total;
    outcome.groupIndex = group;
    outcome.unmapped = unmapped;
    return outcome;
}

Outcome importFile(ContactDatabase& database, const QString& path, const vcard::Limits& limits,
                   const std::function<void(int, int)>& progress) {
    const vcard::ReadResult read = readFile(path, limits);
    if (!read.error.isEmpty()) {
        Outcome outcome;
        outcome.failure = read.error;
        return outcome;
    }
    return importCards(database, read.cards, progress);
}

// With 35 unmapped items and listed = 30, the text shows 30 of them and then says that 5 more
// exist.
QString report(const Outcome& outcome, int listed) {
    QString text =
        QStringLiteral("导入%1人，%2项无法对应").arg(outcome.persons).arg(outcome.unmapped.size());
    if (outcome.unmapped.isEmpty())
        return text + u'。';
    text += QStringLiteral("：");
    for (qsizetype i = 0; i < outcome.unmapped.size() && i < listed; ++i)
        text += u'\n' + outcome.unmapped[i];
    if (outcome.unmapped.size() > listed)
        text += QStringLiteral("\n……（另有 %1 项）").arg(outcome.unmapped.size() - listed);
    return text;
}

} // namespace vcardimport
