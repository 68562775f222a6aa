// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "store/RecordStore.h"

// Puts the store's current table and record back when it goes out of scope: a reader that
// walks the contacts table must not move the record the pages are showing or editing.
class KeptPlace {
public:
    explicit KeptPlace(RecordStore& store)
        : store_(store), table_(store.currentAlias()), record_(store.recordNumber()) {}
    ~KeptPlace() {
        if (store_.selectTable(table_))
            store_.goToRecord(record_);
    }
    KeptPlace(const KeptPlace&) = delete;
    KeptPlace& operator=(const KeptPlace&) = delete;

private:
    RecordStore& store_;
    QString table_;
    int record_;
};
