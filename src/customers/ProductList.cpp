// SPDX-License-Identifier: GPL-3.0-or-later
#include "customers/ProductList.h"

#include "customers/EntryList.h"
#include "store/ListText.h"

namespace products {

namespace {

// buildProduct passes this field through untouched; the index must stay the one
// ProductEntry::picture() reads.
constexpr std::size_t pathField = 6;

} // namespace

QList<ProductEntry> parseProductList(QStringView text) {
    return entrylist::parse<ProductEntry>(text);
}

QString formatProductList(const QList<ProductEntry>& entries) {
    return entrylist::format(entries);
}

ProductEntry buildProduct(const std::array<QString, 8>& typed) {
    ProductEntry entry;
    for (std::size_t i = 0; i < typed.size(); ++i)
        entry.fields[i] = i == pathField ? typed[i] : entrylist::storableText(typed[i]);
    return entry;
}

// buildProduct does not repeat this test, so it has to be made before a path reaches it.
bool storablePath(const QString& path) {
    return !path.contains(listtext::fieldMark) && !path.contains(listtext::entryMark);
}

// The kind indexes the table unchecked, so it must lie in 0 to 2; the names stand in the order of
// Kind.
QString fieldOf(int kind) {
    static const char16_t* const fields[kindCount] = {u"需求商品", u"经销商品", u"供货商品"};
    return QString::fromUtf16(fields[kind]);
}

// With the same person the shown kind stays. Otherwise the search starts from Needed: with 0, 2
// and 1 products in the three lists, shown_ becomes 1.
void ProductLists::load(const std::array<QString, kindCount>& texts, bool otherPerson) {
    for (int k = 0; k < kindCount; ++k)
        lists_[static_cast<std::size_t>(k)].load(
            parseProductList(texts[static_cast<std::size_t>(k)]));
    if (!otherPerson)
        return;
    shown_ = Needed;
    for (int k = 0; k < kindCount; ++k)
        if (!list(k).working().isEmpty()) {
            shown_ = k;
            break;
        }
}

void ProductLists::pick(int position) {
    mutableList(shown_).setPosition(position);
}

std::array<QString, kindCount> ProductLists::encode() const {
    std::array<QString, kindCount> texts;
    for (int k = 0; k < kindCount; ++k)
        texts[static_cast<std::size_t>(k)] = formatProductList(list(k).working());
    return texts;
}

void ProductLists::add(int kind, const ProductEntry& entry) {
    ListBuffer<ProductEntry>& target = mutableList(kind);
    target.working() << entry;
    // Positions count from 1, so the new size is the new product's position: the fourth product
    // gets 4.
    target.setPosition(static_cast<int>(target.working().size()));
    shown_ = kind;
}

void ProductLists::modify(int kind, const ProductEntry& entry) {
    ListBuffer<ProductEntry>& source = mutableList(shown_);
    if (kind == shown_) {
        // An empty list takes the product as its first; a filled list without a valid position
        // stays as it is.
        if (source.working().isEmpty()) {
            source.working() << entry;
            source.setPosition(1);
        } else if (within(source.position(), source.working().size())) {
            source.working()[source.position() - 1] = entry;
        }
        return;
    }
    // Taken out first, because add() switches shown_ to the target list.
    takeOutCurrent();
    add(kind, entry);
}

void ProductLists::remove() {
    if (!current())
        return;
    takeOutCurrent();
}

} // namespace products
