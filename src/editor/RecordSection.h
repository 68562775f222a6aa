// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "store/RecordStore.h"

#include <QList>

// A part of the shown person's record with a working copy of its own (plans, customer data,
// products, orders). The record editor drives it: load when a person is shown, commit and
// encode on "保存", revert on "取 消".
class RecordSection {
public:
    virtual ~RecordSection() = default;
    virtual void load(const RecordView& record) = 0;
    virtual void commit() = 0;
    virtual void revert() = 0;
    // The fields the save writes to every record of the person.
    virtual QList<Assignment> encode() const = 0;
};
