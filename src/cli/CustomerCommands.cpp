// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/CliSupport.h"
#include "cli/OpenAsProgram.h"
#include "customers/CustomerInfo.h"
#include "customers/EntryList.h"
#include "customers/OrderList.h"
#include "customers/ProductList.h"
#include "store/NumberText.h"

namespace cli {

// The shown person as a customer, parsed: categories, evaluation, products, orders and items.
int customer(QStringList args) {
    DatabaseSession session;
    if (const int code = session.openPerson(
            args, 2, QStringLiteral("customer FILE INDEX [--password-file F|-]")))
        return code;
    // openPerson has to succeed first, since this reads whichever record the store currently
    // stands on.
    const RecordView record = session.store.currentRecord();

    const QString categories = record.text(QStringLiteral("客户类别"));
    // The names in the order the boxes were ticked.
    QStringList names;
    // Each digit is one category, and full-width digits count because the text is narrowed first.
    // Other characters are skipped, and a name is listed once: "2,１,2" gives the names of 2 and 1,
    // in that order.
    for (const QChar c : toHalfWidth(categories))
        if (c >= u'0' && c <= u'9' && !names.contains(customers::categoryName(c.unicode() - u'0')))
            names << customers::categoryName(c.unicode() - u'0');
    out(tabLine({QStringLiteral("categories"), categories, names.join(u',')}));
    out(tabLine(QStringList{QStringLiteral("evaluation")} +
                customers::parseEvaluation(record.text(QStringLiteral("客户评估")))));

    static const char* const kinds[] = {"needed", "distributed", "supplied"};
    // kinds is indexed by the same k as fieldOf, so it needs kindCount words in the order of those
    // fields.
    for (int k = 0; k < products::kindCount; ++k)
        for (const products::ProductEntry& p :
             products::parseProductList(record.text(products::fieldOf(k))))
            out(tabLine(QStringList{QString::fromLatin1(kinds[k])} +
                        entrylist::leadingFields(p, 8)));

    static const char* const lists[] = {"open", "closed"};
    // Open and Closed also serve as indexes into lists, so their values must match the order of
    // its two words.
    for (int which : {orders::Open, orders::Closed}) {
        // Numbering starts again at 1 for each list.
        int n = 0;
        for (const orders::OrderEntry& o :
             orders::parseOrderList(record.text(orders::fieldOf(which)))) {
            ++n;
            out(tabLine(QStringList{QString::fromLatin1(lists[which]), QString::number(n)} +
                        entrylist::leadingFields(o, 7)));
            // An item line repeats its order's number but not the list it belongs to. A reader
            // tells open from closed by the order line that comes before it.
            for (const orders::OrderItem& item : orders::parseOrderItems(o.itemText()))
                out(tabLine(QStringList{QStringLiteral("item"), QString::number(n)} +
                            entrylist::leadingFields(item, 7)));
        }
    }
    return 0;
}

} // namespace cli
