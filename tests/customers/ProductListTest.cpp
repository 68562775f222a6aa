// SPDX-License-Identifier: GPL-3.0-or-later
#include "customers/ProductList.h"

#include <gtest/gtest.h>

namespace {

using namespace products;

ProductEntry product(const QString& number, const QString& name = {}) {
    ProductEntry p;
    p.fields[0] = number;
    p.fields[1] = name;
    return p;
}

TEST(ProductListText, ParsedAndFormatted) {
    const QString two = "A1■茶叶■500g■30■45■盒■/图/茶.jpg■上等绿茶■◎B2■茶具■■■■套■■■◎";
    const QList<ProductEntry> parsed = parseProductList(two);
    ASSERT_EQ(parsed.size(), 2);
    EXPECT_EQ(parsed[0].picture(), "/图/茶.jpg");
    EXPECT_EQ(parsed[0].fields[7], "上等绿茶");
    EXPECT_EQ(parsed[1].fields[5], "套");
    EXPECT_EQ(formatProductList(parsed), two);
    EXPECT_TRUE(parseProductList(QString()).isEmpty());
    EXPECT_EQ(formatProductList({}), QString());

    // An empty picture path (two marks in a row) keeps the description; a short product reads
    // its missing fields as empty.
    const QList<ProductEntry> gaps = parseProductList(u"C■笔■■■■支■■说明■◎D■纸◎");
    ASSERT_EQ(gaps.size(), 2);
    EXPECT_EQ(gaps[0].picture(), "");
    EXPECT_EQ(gaps[0].fields[7], "说明");
    EXPECT_EQ(gaps[1].fields[1], "纸");
    EXPECT_EQ(gaps[1].fields[7], "");
}

TEST(ProductListText, TypedTextNeverBreaksTheList) {
    const ProductEntry p =
        buildProduct({"A1  ", "红■茶◎", "", "", "", "盒 ", "/图/带空格 .jpg ", "简介  "});
    EXPECT_EQ(p.fields[0], "A1");
    EXPECT_EQ(p.fields[1], "红▇茶⊚");
    EXPECT_EQ(p.fields[5], "盒");
    EXPECT_EQ(p.picture(), "/图/带空格 .jpg ");
    EXPECT_EQ(p.fields[7], "简介");
    // A path is never rewritten: one holding ■ or ◎ is refused before it gets here.
    EXPECT_EQ(buildProduct({"", "", "", "", "", "", "/图/■◎.png", ""}).picture(), "/图/■◎.png");
    EXPECT_FALSE(storablePath("/图/■.png"));
    EXPECT_FALSE(storablePath("/图/◎.png"));
    EXPECT_TRUE(storablePath("/图/▇ ⊚.png"));
    const QList<ProductEntry> back = parseProductList(formatProductList({p, product("B")}));
    ASSERT_EQ(back.size(), 2);
    EXPECT_EQ(back[0], p);
}

TEST(ProductLists, AddModifyMoveAndDelete) {
    ProductLists lists;
    lists.load({QString(), formatProductList({product("D1")}), QString()}, true);
    EXPECT_EQ(lists.shown(), Distributed); // the first list with products
    lists.load({QString(), QString(), QString()}, true);
    EXPECT_EQ(lists.shown(), Needed);

    lists.add(Needed, product("N1"));
    lists.add(Needed, product("N2"));
    EXPECT_EQ(lists.shownPosition(), 2);
    lists.add(Distributed, product("D1")); // while 需求 is shown
    EXPECT_EQ(lists.shown(), Distributed);
    EXPECT_EQ(lists.shownPosition(), 1);

    lists.show(Needed);
    lists.pick(1);
    lists.modify(Needed, product("N1改"));
    EXPECT_EQ(lists.shownList(), QList<ProductEntry>({product("N1改"), product("N2")}));
    lists.modify(Supplied, product("N1移")); // the kind box says 供货: the product moves
    EXPECT_EQ(lists.list(Needed).working(), QList<ProductEntry>({product("N2")}));
    EXPECT_EQ(lists.list(Needed).position(), 1);
    EXPECT_EQ(lists.shown(), Supplied);
    EXPECT_EQ(lists.shownList(), QList<ProductEntry>({product("N1移")}));
    EXPECT_EQ(lists.shownPosition(), 1);

    lists.remove();
    EXPECT_TRUE(lists.shownList().isEmpty());
    EXPECT_EQ(lists.shownPosition(), 0);
    lists.remove(); // nothing current: nothing happens
    EXPECT_EQ(lists.encode()[Supplied], QString());
    EXPECT_EQ(lists.encode()[Needed], formatProductList({product("N2")}));

    // Modify on an empty shown list of the same kind appends.
    lists.modify(Supplied, product("S1"));
    EXPECT_EQ(lists.shownList(), QList<ProductEntry>({product("S1")}));
    EXPECT_EQ(lists.shownPosition(), 1);

    lists.revert(); // 取消: back to what was read
    EXPECT_TRUE(lists.list(Needed).working().isEmpty());
    EXPECT_TRUE(lists.list(Supplied).working().isEmpty());
}

} // namespace
