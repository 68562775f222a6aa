// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "store/ListText.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QStringView>
#include <cstddef>
#include <tuple>

// The customer lists kept in one text field (products, orders, an order's items): an entry type
// holds its texts in `fields`, a std::array whose size is the entry's field count.
namespace entrylist {

template <typename Entry>
inline constexpr std::size_t fieldCount = std::tuple_size_v<decltype(Entry::fields)>;

// A short entry's missing fields read as empty texts, surplus fields are dropped.
template <typename Entry>
QList<Entry> parse(QStringView text, QChar fieldMark = listtext::fieldMark,
                   QChar entryMark = listtext::entryMark) {
    QList<Entry> entries;
    for (const QStringList& fields :
         listtext::splitEntries(text, fieldCount<Entry>, fieldMark, entryMark)) {
        Entry entry;
        for (std::size_t i = 0; i < fieldCount<Entry>; ++i)
            entry.fields[i] = fields.value(static_cast<qsizetype>(i));
        entries << entry;
    }
    return entries;
}

template <typename Entry>
QString format(const QList<Entry>& entries, QChar fieldMark = listtext::fieldMark,
               QChar entryMark = listtext::entryMark) {
    QList<QStringList> rows;
    for (const Entry& entry : entries)
        rows << QStringList(entry.fields.begin(), entry.fields.end());
    return listtext::joinEntries(rows, fieldMark, entryMark);
}

// The first `count` fields of an entry.
template <typename Entry> QStringList leadingFields(const Entry& entry, std::size_t count) {
    return QStringList(entry.fields.begin(),
                       entry.fields.begin() + static_cast<std::ptrdiff_t>(count));
}

// The first `count` fields of each entry: the rows of the list box that shows them.
template <typename Entry>
QList<QStringList> leadingFields(const QList<Entry>& entries, std::size_t count) {
    QList<QStringList> rows;
    for (const Entry& entry : entries)
        rows << leadingFields(entry, count);
    return rows;
}

// A text from an edit box for such a list: trailing spaces dropped, and ■ and ◎ typed by the
// user replaced by look-alikes (▇, ⊚) so the stored list stays whole.
inline QString storableText(const QString& typed) {
    return listtext::withoutTrailingSpaces(typed)
        .replace(listtext::fieldMark, u'▇')
        .replace(listtext::entryMark, u'⊚');
}

} // namespace entrylist
