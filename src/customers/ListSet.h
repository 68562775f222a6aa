// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "editor/ListBuffer.h"

#include <QList>
#include <array>
#include <cstddef>

// A person's lists of one kind of entry (the three product lists, the two order lists), one of
// them shown, each with its working copy and current entry.
template <typename Entry, std::size_t Count> class ListSet {
public:
    void commit() {
        for (auto& l : lists_)
            l.commit();
    }
    // At 开始修改: each list's highlighted entry becomes the one cancel returns to.
    void keepPositions() {
        for (auto& l : lists_)
            l.keepPosition();
    }
    void revert() {
        for (auto& l : lists_)
            l.revert();
    }

    int shown() const { return shown_; }
    const ListBuffer<Entry>& list(int which) const {
        return lists_[static_cast<std::size_t>(which)];
    }
    const QList<Entry>& shownList() const { return list(shown_).working(); }
    int shownPosition() const { return list(shown_).position(); }
    // The current entry of the shown list, if any.
    const Entry* current() const {
        const ListBuffer<Entry>& l = list(shown_);
        return within(l.position(), l.working().size()) ? &l.working()[l.position() - 1] : nullptr;
    }

protected:
    static bool within(int position, qsizetype size) { return position >= 1 && position <= size; }

    ListBuffer<Entry>& mutableList(int which) { return lists_[static_cast<std::size_t>(which)]; }
    // The shown list's current entry (if any) taken out, its first entry current after it.
    void takeOutCurrent() {
        ListBuffer<Entry>& l = mutableList(shown_);
        if (within(l.position(), l.working().size()))
            l.working().removeAt(l.position() - 1);
        l.setPosition(l.working().isEmpty() ? 0 : 1);
    }

    std::array<ListBuffer<Entry>, Count> lists_;
    int shown_ = 0;
};
