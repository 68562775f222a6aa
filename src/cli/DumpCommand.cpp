// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/CliSupport.h"
#include "store/ContactDatabase.h"
#include "store/NumberText.h"
#include "store/RecordStore.h"

namespace {

// Prints the records of a table file as text. The field list is read once after opening, and its
// types decide how each value is written while the records are walked from first to last.
QString dumpValue(const QVariant& value, FieldType type) {
    switch (type) {
    case FieldType::Integer:
        return QString::number(value.toInt());
    case FieldType::Double:
        return numberToText(value.toDouble());
    case FieldType::Logical:
        return value.toBool() ? QStringLiteral("1") : QStringLiteral("0");
    case FieldType::DateTime:
        return value.value<OleDate>().text();
    case FieldType::Bytes:
        // Only the length of a byte field is shown, not its content.
        return QString::number(value.toByteArray().size());
    case FieldType::Text:
    case FieldType::Memo:
        break;
    }
    // A raw tab or line break in the text would split the pair or the record's line.
    return cli::escaped(value.toString());
}

} // namespace

namespace cli {

// Every record in physical order, one line each: field=value pairs in schema order.
int dump(QStringList args) {
    const std::optional<QString> password = takePassword(args);
    if (!password)
        return 2;
    if (args.size() != 1) {
        err(QStringLiteral("用法: quelmora-cli dump FILE.edb [--password-file F|-]"));
        return 2;
    }
    RecordStore store;
    if (!store.openTable(args.first(), QStringLiteral("dump"), *password)) {
        // The reason is fetched from the store that failed, before anything else is asked of it.
        err(ContactDatabase::openFailureMessage(store.lastOpenFailure(), args.first(),
                                                store.lastSideFileInTheWay()));
        return 1;
    }
    const FieldList fields = store.fields();
    for (store.goToFirst(); !store.atEnd(); store.skipRecord()) {
        QStringList pairs;
        // The list counts fields from 0 and readFieldAt from 1, hence i + 1.
        for (int i = 0; i < fields.size(); ++i)
            pairs << fields[i].name + u'=' + dumpValue(store.readFieldAt(i + 1), fields[i].type);
        out(pairs.join(u'\t'));
    }
    return 0;
}

} // namespace cli
