// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "customers/ListSet.h"

#include <QList>
#include <QString>
#include <QStringView>
#include <array>

// The three product lists of a person (需求商品, 经销商品, 供货商品): eight texts per product —
// number, name, size or model, cost, quoted price, unit, picture path, description — each
// followed by ■, each product by ◎.
namespace products {

struct ProductEntry {
    std::array<QString, 8> fields;
    const QString& picture() const { return fields[6]; }
    friend bool operator==(const ProductEntry&, const ProductEntry&) = default;
};

QList<ProductEntry> parseProductList(QStringView text);
QString formatProductList(const QList<ProductEntry>& entries);

// A product from the edit controls: trailing spaces dropped, and ■ and ◎ typed by the user
// replaced by look-alikes (▇, ⊚) so the stored list stays whole. The picture path is kept as
// it is: a changed path would lose the picture.
ProductEntry buildProduct(const std::array<QString, 8>& typed);
// A picture path can be kept in the list only without ■ and ◎.
bool storablePath(const QString& path);

enum Kind { Needed, Distributed, Supplied };
inline constexpr int kindCount = 3;
// 需求商品, 经销商品, 供货商品.
QString fieldOf(int kind);

// The working lists of the shown person and which one is shown (its radio button checked).
class ProductLists : public ListSet<ProductEntry, kindCount> {
public:
    // Reads the three fields; for another person the shown list becomes the first non-empty
    // one (需求 when all are empty).
    void load(const std::array<QString, kindCount>& texts, bool otherPerson);

    void show(int kind) { shown_ = kind; }
    void pick(int position); // 1-based in the shown list
    std::array<QString, kindCount> encode() const;

    // 新增: appended to `kind`, which is shown with the new product current.
    void add(int kind, const ProductEntry& entry);
    // 修改: the shown list's current product replaced, or moved to `kind` when that differs.
    void modify(int kind, const ProductEntry& entry);
    // 删除: the shown list's current product removed.
    void remove();
};

} // namespace products
