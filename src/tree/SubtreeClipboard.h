// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "tree/TreeEditing.h"

#include <optional>

class ContactDatabase;

// Copy, cut and paste of whole branches. The clipboard is the work table 临时库: complete
// copies of the branch's records, 项目编号 included, so a pasted copy is the same person.
// A cut branch stays in the clipboard of its database until it is pasted, even across a crash
// or the end of the program: the database no longer holds it.
class SubtreeClipboard {
public:
    enum class Mode { Before, After, Child };

    explicit SubtreeClipboard(ContactDatabase& db) : db_(db) {}

    // False when the branch could not be copied (the clipboard is as before).
    [[nodiscard]] bool copyBranch(int a);
    // The only top-level item cannot be cut.
    bool isOnlyTopItem(int a);
    bool isEmpty();
    // Nothing (and nothing done) for the only top-level item or when a write failed. The
    // clipboard is written and marked as holding a cut before the branch is deleted.
    [[nodiscard]] std::optional<treeedit::Deletion> cutBranch(int a);
    // Where a pasted branch landed: `count` records from position `first`.
    struct Pasted {
        int first = 0;
        int count = 0;
    };
    // Inserts the clipboard's branch before item a, after a's subtree, or as a's last child;
    // a cut branch is pasted once. The table is rewritten in tree order. Nothing (and nothing
    // written) when the clipboard is empty or a write failed.
    [[nodiscard]] std::optional<Pasted> pasteBranch(Mode mode, int a);
    bool fromCut() const;

    // After a database is opened: a branch cut earlier and never pasted, still waiting in the
    // clipboard. A mark whose branch is still in the database (the program ended before the
    // cut was written) is dropped and the clipboard is an ordinary copy.
    struct PendingCut {
        QString topName;
        int count = 0;
    };
    std::optional<PendingCut> pendingCut();

private:
    bool fill(int a);

    ContactDatabase& db_;
};
