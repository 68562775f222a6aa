// SPDX-License-Identifier: GPL-3.0-or-later
#include "customers/OrderList.h"

#include "customers/EntryList.h"
#include "store/ListText.h"
#include "store/OleDate.h"

#include <utility>

namespace orders {

namespace {

// Turns the order fields' text into entries and back, and holds the working state behind the order
// tab. Lists nest here: an order's eighth text is itself a list of items, so a typed item text is
// cleared of the marks of both levels. OrderLists keeps a parsed copy of the current order's items
// beside the order lists; takeItems refreshes that copy when the shown list or current order
// changes, and writeBackItems puts item edits back into the order.
QString itemTextOf(const QString& typed) {
    return entrylist::storableText(typed)
        .replace(listtext::itemFieldMark, u'▢')
        .replace(listtext::itemMark, u'◉');
}

} // namespace

QList<OrderEntry> parseOrderList(QStringView text) {
    return entrylist::parse<OrderEntry>(text);
}

QString formatOrderList(const QList<OrderEntry>& orders) {
    return entrylist::format(orders);
}

QList<OrderItem> parseOrderItems(QStringView text) {
    return entrylist::parse<OrderItem>(text, listtext::itemFieldMark, listtext::itemMark);
}

QString formatOrderItems(const QList<OrderItem>& items) {
    return entrylist::format(items, listtext::itemFieldMark, listtext::itemMark);
}

OrderEntry buildOrder(const std::array<QString, 7>& typed, const QDate& date,
                      const QString& itemText) {
    OrderEntry order;
    for (std::size_t i = 0; i < typed.size(); ++i)
        order.fields[i] = entrylist::storableText(typed[i]);
    // Replaces whatever typed[2] held. The item text below goes in unaltered, because □ and ⊙ are
    // its structure.
    order.fields[2] = dateText(date);
    order.fields[7] = itemText;
    return order;
}

OrderItem buildItem(const std::array<QString, 7>& typed) {
    OrderItem item;
    for (std::size_t i = 0; i < typed.size(); ++i)
        item.fields[i] = itemTextOf(typed[i]);
    return item;
}

int orderKey(const OrderEntry& order) {
    const QDate date = dateFromText(order.dateText());
    return date.isValid() ? dayKey(date) : 0;
}

// Both loops cover the whole list: the first pass brings the extreme key to the front, later
// passes insert into the sorted part. Open keys 3, 1, 2 become 1, 3, 2 and then 1, 2, 3, and
// position 1 follows its order to 3. Equal dates may change places (1a, 1b, 2 gives 1b, 1a, 2), so
// another sort could alter the stored order. Undated orders, with key 0, come first among open and
// last among closed.
int sortOrders(QList<OrderEntry>& a, bool open, int position) {
    const qsizetype n = a.size();
    for (qsizetype i = 0; i < n; ++i)
        for (qsizetype j = 0; j < n; ++j) {
            const int ki = orderKey(a[i]);
            const int kj = orderKey(a[j]);
            if (open ? ki < kj : ki > kj) {
                std::swap(a[i], a[j]);
                if (position == i + 1)
                    position = static_cast<int>(j + 1);
                else if (position == j + 1)
                    position = static_cast<int>(i + 1);
            }
        }
    return position;
}

QString fieldOf(int which) {
    return which == Open ? QStringLiteral("未结订单") : QStringLiteral("已结订单");
}

void OrderLists::load(const QString& openText, const QString& closedText, bool otherPerson) {
    lists_[Open].load(parseOrderList(openText));
    lists_[Closed].load(parseOrderList(closedText));
    if (otherPerson)
        shown_ =
            lists_[Open].working().isEmpty() && !lists_[Closed].working().isEmpty() ? Closed : Open;
    takeItems();
}

// Hides the base method, which is not virtual: called through a ListSet reference, the items would
// not be refreshed.
void OrderLists::revert() {
    ListSet::revert();
    takeItems();
}

void OrderLists::show(int which) {
    shown_ = which;
    takeItems();
}

void OrderLists::pickOrder(int position) {
    mutableList(shown_).setPosition(position);
    takeItems();
}

std::array<QString, 2> OrderLists::encode() const {
    return {formatOrderList(list(Open).working()), formatOrderList(list(Closed).working())};
}

void OrderLists::takeItems() {
    const OrderEntry* order = currentOrder();
    itemText_ = order ? order->itemText() : QString();
    items_ = parseOrderItems(itemText_);
    itemPosition_ = items_.isEmpty() ? 0 : 1;
}

void OrderLists::add(int which, const OrderEntry& order) {
    ListBuffer<OrderEntry>& target = mutableList(which);
    target.working() << order;
    target.setPosition(
        sortOrders(target.working(), which == Open, static_cast<int>(target.working().size())));
    shown_ = which;
    takeItems();
}

void OrderLists::modify(int which, const OrderEntry& typed) {
    OrderEntry order = typed;
    // The typed order brings no items, so the working item text is put in before the order is
    // replaced or moved.
    order.fields[7] = itemText_;
    ListBuffer<OrderEntry>& source = mutableList(shown_);
    if (which == shown_) {
        if (within(source.position(), source.working().size())) {
            source.working()[source.position() - 1] = order;
        } else if (source.working().isEmpty()) {
            source.working() << order;
            source.setPosition(static_cast<int>(source.working().size()));
        }
        source.setPosition(sortOrders(source.working(), which == Open, source.position()));
        takeItems();
        return;
    }
    takeOutCurrent();
    add(which, order);
}

void OrderLists::remove() {
    // takeOutCurrent makes the first order current even when it took nothing out, so it must not
    // run without a current order.
    if (!current())
        return;
    takeOutCurrent();
    takeItems();
}

void OrderLists::addItem(const OrderItem& item) {
    items_ << item;
    itemPosition_ = static_cast<int>(items_.size());
    writeBackItems();
}

void OrderLists::modifyItem(const OrderItem& item) {
    if (items_.isEmpty()) {
        addItem(item);
        return;
    }
    if (within(itemPosition_, items_.size()))
        items_[itemPosition_ - 1] = item;
    writeBackItems();
}

void OrderLists::removeItem() {
    if (within(itemPosition_, items_.size())) {
        items_.removeAt(itemPosition_ - 1);
        itemPosition_ = items_.isEmpty() ? 0 : 1;
    }
    writeBackItems();
}

void OrderLists::writeBackItems() {
    itemText_ = formatOrderItems(items_);
    ListBuffer<OrderEntry>& shown = mutableList(shown_);
    // With no current order the items stay in the working copy only. No sorting is needed, as the
    // date is untouched.
    if (within(shown.position(), shown.working().size()))
        shown.working()[shown.position() - 1].fields[7] = itemText_;
}

} // namespace orders
