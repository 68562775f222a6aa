// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "customers/ListSet.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QStringView>
#include <array>

// A person's open (未结订单) and closed (已结订单) orders: eight texts per order — number,
// title, date (2013年5月3日), payable, paid, handling state, buyer, items — each followed by ■,
// each order by ◎. The items nest in field 8: seven texts each followed by □, each item by ⊙.
namespace orders {

struct OrderItem {
    std::array<QString, 7> fields;
    friend bool operator==(const OrderItem&, const OrderItem&) = default;
};

struct OrderEntry {
    std::array<QString, 8> fields;
    const QString& dateText() const { return fields[2]; }
    const QString& itemText() const { return fields[7]; }
    friend bool operator==(const OrderEntry&, const OrderEntry&) = default;
};

QList<OrderEntry> parseOrderList(QStringView text);
QString formatOrderList(const QList<OrderEntry>& orders);
QList<OrderItem> parseOrderItems(QStringView text);
QString formatOrderItems(const QList<OrderItem>& items);

// From the boxes: trailing spaces dropped and the list's marks typed by the user replaced by
// look-alikes (■ ▇, ◎ ⊚; in an item also □ ▢, ⊙ ◉) so the stored lists stay whole.
// `fields` are the seven order boxes with the date box's date in place of field 3.
OrderEntry buildOrder(const std::array<QString, 7>& typed, const QDate& date,
                      const QString& itemText);
OrderItem buildItem(const std::array<QString, 7>& typed);

// yyyymmdd of the order's date; 0 when its text is no date.
int orderKey(const OrderEntry& order);
// Open orders oldest first, closed newest first, by the exchange procedure the stored lists
// have always been sorted with; returns where the order at `position` (1-based, 0 none) went.
int sortOrders(QList<OrderEntry>& orders, bool open, int position);

enum Which { Open, Closed };
QString fieldOf(int which); // 未结订单, 已结订单

// The working order lists, the shown one, and the items of its current order.
class OrderLists : public ListSet<OrderEntry, 2> {
public:
    // Reads both fields; for another person the shown list is 未结 unless it is empty and
    // 已结 is not.
    void load(const QString& openText, const QString& closedText, bool otherPerson);
    void revert();

    void show(int which);
    // The current order of the shown list, if any.
    const OrderEntry* currentOrder() const { return current(); }
    void pickOrder(int position);
    std::array<QString, 2> encode() const;

    // 新增 with the status `which` checked: appended there, sorted, that list shown.
    void add(int which, const OrderEntry& order);
    // 修改: the current order replaced (keeping its items), or moved to the other list.
    void modify(int which, const OrderEntry& order);
    void remove();

    const QList<OrderItem>& items() const { return items_; }
    int itemPosition() const { return itemPosition_; }
    const QString& itemText() const { return itemText_; }
    void pickItem(int position) { itemPosition_ = position; }
    void addItem(const OrderItem& item);
    void modifyItem(const OrderItem& item);
    void removeItem();

private:
    // The items of the current order of the shown list become the working items.
    void takeItems();
    // The working items written back as field 8 of the current order.
    void writeBackItems();

    QString itemText_;
    QList<OrderItem> items_;
    int itemPosition_ = 0;
};

} // namespace orders
