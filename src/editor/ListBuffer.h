// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QList>

// A list shown on the record pages: the stored copy (as read from the record), the working copy
// (changed while editing) and in each a current position (1-based, 0 for none; 1 right after a
// non-empty list is read). Cancel puts the stored copy back; save makes the working one stored.
template <typename Entry> class ListBuffer {
public:
    void load(const QList<Entry>& entries) {
        stored_ = entries;
        storedPosition_ = entries.isEmpty() ? 0 : 1;
        revert();
    }
    void commit() {
        stored_ = working_;
        storedPosition_ = workingPosition_;
    }
    // At 开始修改: cancel comes back to the entry highlighted now.
    void keepPosition() { storedPosition_ = workingPosition_; }
    void revert() {
        working_ = stored_;
        workingPosition_ = storedPosition_;
    }

    const QList<Entry>& stored() const { return stored_; }
    const QList<Entry>& working() const { return working_; }
    QList<Entry>& working() { return working_; }
    int position() const { return workingPosition_; }
    void setPosition(int position) { workingPosition_ = position; }

private:
    QList<Entry> stored_;
    QList<Entry> working_;
    int storedPosition_ = 0;
    int workingPosition_ = 0;
};
