// SPDX-License-Identifier: GPL-3.0-or-later
#include "customers/OrderList.h"

#include <gtest/gtest.h>

namespace {

using namespace orders;

// The third field is left empty because the date is passed separately; items is text already
// joined by formatOrderItems.
OrderEntry order(const QString& number, const QDate& date, const QString& items = {}) {
    return buildOrder({number, "标题", "", "100", "50", "处理中", "买方"}, date, items);
}

// Reduces a list to its order numbers, so a test can compare the sequence alone.
QStringList numbers(const QList<OrderEntry>& list) {
    QStringList texts;
    for (const OrderEntry& o : list)
        texts << o.fields[0];
    return texts;
}

TEST(OrderListText, NestedFormsParsedAndFormatted) {
    const QList<OrderItem> items = {
        buildItem({"P1", "茶叶", "盒", "500g", "45", "2", "小王"}),
        buildItem({"P2", "", "", "", "", "", ""}),
    };
    const QString itemText = formatOrderItems(items);
    // Every field ends in □ and every item in ⊙. Empty fields keep their mark, so P2 still has
    // seven □ and each value stays in its place.
    EXPECT_EQ(itemText, "P1□茶叶□盒□500g□45□2□小王□⊙P2□□□□□□□⊙");
    EXPECT_EQ(parseOrderItems(itemText), items);
    const OrderEntry o = order("D-1", QDate(2013, 5, 3), itemText);
    EXPECT_EQ(o.dateText(), "2013年5月3日");
    const QString stored = formatOrderList({o});
    // Orders use other marks, ■ and ◎, so the item text can sit inside as the eighth piece without
    // being split. The date fills the third.
    EXPECT_EQ(stored, "D-1■标题■2013年5月3日■100■50■处理中■买方■" + itemText + "■◎");
    EXPECT_EQ(parseOrderList(stored), QList<OrderEntry>({o}));

    // Short orders and items read their missing fields as empty.
    const QList<OrderEntry> shortOrder = parseOrderList(u"X■题◎");
    ASSERT_EQ(shortOrder.size(), 1);
    EXPECT_EQ(shortOrder[0].itemText(), "");
    EXPECT_EQ(parseOrderItems(u"Q□名⊙")[0].fields[6], "");
    EXPECT_TRUE(parseOrderList(QString()).isEmpty());

    // Marks typed by the user are replaced, so nothing splits where it should not.
    const OrderItem typed = buildItem({"a□b⊙c", "d■e◎", "单位 ", "", "", "", ""});
    // Each of the four marks becomes a look-alike: □ ▢, ⊙ ◉, ■ ▇, ◎ ⊚. Items must lose the order
    // marks as well, since their text is stored inside an order.
    EXPECT_EQ(typed.fields[0], "a▢b◉c");
    EXPECT_EQ(typed.fields[1], "d▇e⊚");
    EXPECT_EQ(typed.fields[2], "单位");
    // The item text goes in with its real □ and ⊙ and must keep them; only the typed fields are
    // rewritten.
    const OrderEntry typedOrder = order("1■2◎3", QDate(2020, 1, 1), formatOrderItems({typed}));
    EXPECT_EQ(typedOrder.fields[0], "1▇2⊚3");
    EXPECT_EQ(parseOrderItems(parseOrderList(formatOrderList({typedOrder}))[0].itemText()),
              QList<OrderItem>({typed}));
}

TEST(OrderSort, OpenOldestFirstClosedNewestFirstPositionFollows) {
    const QList<OrderEntry> three = {order("A", QDate(2013, 5, 3)), order("B", QDate(2012, 1, 1)),
                                     order("C", QDate(2014, 2, 2))};
    QList<OrderEntry> open = three;
    // Sorts in place and returns where the current order ended up, counting from 1.
    EXPECT_EQ(sortOrders(open, true, 1), 2); // A follows its order to the middle
    EXPECT_EQ(numbers(open), QStringList({"B", "A", "C"}));
    QList<OrderEntry> closed = three;
    // C was third and has the newest date, so it moves to the front and the position becomes 1.
    EXPECT_EQ(sortOrders(closed, false, 3), 1);
    EXPECT_EQ(numbers(closed), QStringList({"C", "A", "B"}));

    // Equal dates end where the exchange procedure leaves them.
    QList<OrderEntry> equal = {order("x", QDate(2020, 1, 2)), order("y", QDate(2020, 1, 1)),
                               order("z", QDate(2020, 1, 2))};
    // Only y is older and moves forward; x and z share a date and keep their order. Position 0
    // means no order is current.
    sortOrders(equal, true, 0);
    EXPECT_EQ(numbers(equal), QStringList({"y", "x", "z"}));
}

TEST(OrderLists, OrdersMoveAndItemsStayWithTheirOrder) {
    OrderLists lists;
    lists.load(QString(), formatOrderList({order("K", QDate(2010, 1, 1))}), true);
    EXPECT_EQ(lists.shown(), Closed); // 未结 empty, 已结 not
    // This load with both lists empty is also the state that revert returns to at the end of the
    // test.
    lists.load(QString(), QString(), true);
    EXPECT_EQ(lists.shown(), Open);

    lists.add(Open, order("A", QDate(2013, 5, 3)));
    lists.add(Open, order("B", QDate(2012, 1, 1)));
    lists.add(Open, order("C", QDate(2014, 2, 2)));
    EXPECT_EQ(numbers(lists.shownList()), QStringList({"B", "A", "C"}));
    EXPECT_EQ(lists.shownPosition(), 3); // the new order stays current
    lists.add(Open, order("D", QDate(2011, 1, 1)));
    // D has the oldest date, so it is sorted to the front and the current position follows it from
    // the end to 1.
    EXPECT_EQ(lists.shownPosition(), 1);

    // Items of D, then of A: each order keeps its own.
    lists.addItem(buildItem({"d1", "", "", "", "", "", ""}));
    lists.addItem(buildItem({"d2", "", "", "", "", "", ""}));
    EXPECT_EQ(lists.itemPosition(), 2);
    // The open list is now D, B, A, C, which puts A third. Picking it swaps the shown items for
    // its own, and it has none yet.
    lists.pickOrder(3); // A
    EXPECT_TRUE(lists.items().isEmpty());
    EXPECT_EQ(lists.itemPosition(), 0);
    lists.modifyItem(buildItem({"a1", "", "", "", "", "", ""})); // none yet: appended
    lists.pickOrder(1);
    ASSERT_EQ(lists.items().size(), 2);
    EXPECT_EQ(lists.items()[1].fields[0], "d2");
    lists.pickItem(1);
    lists.removeItem();
    EXPECT_EQ(lists.items().size(), 1);
    // Removing an item must also rewrite the order's item text, or encoding would bring d1 back.
    EXPECT_EQ(lists.currentOrder()->itemText(), formatOrderItems(lists.items()));

    // 修改 with 已结 checked moves D, items included, to the closed list, which is shown.
    lists.modify(Closed, order("D改", QDate(2011, 1, 1)));
    // The replacement order carries no item text; d2 arrives because modify takes the items over
    // from the current order.
    EXPECT_EQ(lists.shown(), Closed);
    EXPECT_EQ(numbers(lists.shownList()), QStringList({"D改"}));
    EXPECT_EQ(lists.items().size(), 1);
    EXPECT_EQ(lists.items()[0].fields[0], "d2");
    EXPECT_EQ(numbers(lists.list(Open).working()), QStringList({"B", "A", "C"}));
    EXPECT_EQ(lists.list(Open).position(), 1);

    // Same status: replaced in place (items kept) and sorted again.
    lists.show(Open);
    lists.pickOrder(2); // A
    // The new date 2015 makes this the newest of the three, so it moves from position 2 to 3 and
    // stays current.
    lists.modify(Open, order("A改", QDate(2015, 1, 1)));
    EXPECT_EQ(numbers(lists.shownList()), QStringList({"B", "C", "A改"}));
    EXPECT_EQ(lists.shownPosition(), 3);
    EXPECT_EQ(parseOrderItems(lists.currentOrder()->itemText())[0].fields[0], "a1");

    lists.remove();
    lists.remove();
    lists.remove();
    EXPECT_TRUE(lists.shownList().isEmpty());
    EXPECT_EQ(lists.shownPosition(), 0);
    EXPECT_TRUE(lists.items().isEmpty());
    lists.remove(); // nothing left: nothing happens
    EXPECT_EQ(lists.encode()[Open], QString());

    // Goes back to the last load, which was empty, so D改 disappears from the closed list although
    // it was never removed.
    lists.revert();
    EXPECT_TRUE(lists.list(Closed).working().isEmpty());
}

} // namespace
