// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "tree/TreeEditing.h"

#include <optional>

class ContactDatabase;

// Deletes a branch while keeping a copy of its records in 撤销库 (under the database's key),
// so that the last deletion can be taken back at its place. Any other change of the tree's
// shape (an add, a cut or a paste) forgets it: the place would no longer be known.
class DeletionUndo {
public:
    explicit DeletionUndo(ContactDatabase& db) : db_(db) {}

    // What a deletion of item a takes away: its name and how many items lie below it.
    struct Extent {
        QString name;
        int below = 0;
    };
    std::optional<Extent> extentOf(int a);

    // Keeps the branch, then deletes it; nothing (the table as before) when a write failed.
    [[nodiscard]] std::optional<treeedit::Deletion> deleteBranch(int a);
    bool canUndo();
    // The kept branch at its old place again; nothing when none is kept or a write failed.
    struct Restored {
        int first = 0;
        int count = 0;
        int parent = -1;
    };
    [[nodiscard]] std::optional<Restored> undo();
    void forget();

private:
    ContactDatabase& db_;
};
