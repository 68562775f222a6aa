// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "tree/SubtreeClipboard.h"

#include <QList>
#include <QString>
#include <QVariant>
#include <optional>
#include <vector>

class ContactDatabase;

// A branch copied or cut in one database and pasted into another. The clipboard belongs to its
// database (under that database's key), so the branch crosses in memory only: it is taken from
// the clipboard before the database closes and never written to a file of its own.
class CarriedBranch {
public:
    // What the clipboard of the open database holds; nothing when it is empty.
    static std::optional<CarriedBranch> takeFrom(ContactDatabase& db);

    const QString& sourceDatabase() const { return sourceDatabase_; }
    bool fromCut() const { return fromCut_; }
    int count() const { return static_cast<int>(records_.size()); }
    QString topName() const;

    struct Pasted {
        int first = 0;
        int count = 0;
        // A cut was pasted, but the source database's clipboard still holds it (it will be
        // offered again when that database opens): nothing is lost, the branch may stand twice.
        bool sourceStillHoldsCut = false;
    };
    // Inserts the branch into `db` before item a, after a's subtree, or as a's last child, as
    // one action, with fresh 项目编号 above every number of `db` and of its clipboard (a person
    // standing several times in the branch keeps one shared new number). Only once that has
    // committed is a cut branch removed from the source database's clipboard. Nothing (and
    // nothing written) when there is no item a or a write failed.
    [[nodiscard]] std::optional<Pasted> pasteInto(ContactDatabase& db, SubtreeClipboard::Mode mode,
                                                  int a);
    // Puts the branch back into the clipboard of its own database (reopened), as it was there.
    [[nodiscard]] bool restoreInto(ContactDatabase& db) const;

private:
    using Values = QList<std::pair<QString, QVariant>>;
    std::vector<Values> records_; // in ascending 项目索引, the branch's top first
    QString sourceDatabase_;
    QString sourceClipboard_;
    QString sourcePassword_;
    bool fromCut_ = false;
};
