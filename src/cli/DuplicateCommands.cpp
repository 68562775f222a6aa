// SPDX-License-Identifier: GPL-3.0-or-later
// Duplicate persons (finding, merging) and branches carried from one database to another.
#include "cli/CliSupport.h"
#include "cli/EditSession.h"
#include "cli/OpenAsProgram.h"
#include "store/ContactDatabase.h"
#include "store/ContactSchema.h"
#include "store/RecordStore.h"
#include "tree/CarriedBranch.h"
#include "tree/DuplicateFinder.h"
#include "tree/PersonMerge.h"
#include "tree/TreeTable.h"

#include <QElapsedTimer>
#include <QMap>

namespace cli {

// One line per person of each candidate group: group number, 项目编号, 项目名称, reasons.
// With --timing, how long reading the persons and grouping them took goes to standard error.
int findDuplicates(QStringList args) {
    // Taken before the open, which expects exactly one plain argument.
    const bool timing = takeFlag(args, QStringLiteral("--timing"));
    DatabaseSession s;
    if (const int status = s.open(args, 1, QStringLiteral("duplicates FILE [--timing]")))
        return status;
    s.store.selectTable(ContactDatabase::alias());
    QElapsedTimer timer;
    timer.start();
    // The timer spans only this line, so neither opening the database nor printing is counted.
    const auto groups = duplicates::findGroups(duplicates::readPersons(s.store));
    if (timing)
        err(QStringLiteral("%1 ms").arg(timer.elapsed()));
    // Group numbers are printed from 1. The reasons belong to the group, so they are repeated on
    // the line of every person in it.
    for (std::size_t g = 0; g < groups.size(); ++g)
        for (const duplicates::Person& p : groups[g].persons)
            out(tabLine({QString::number(g + 1), QString::number(p.number), p.itemName,
                         duplicates::reasonText(groups[g].reasons)}));
    return 0;
}

// Merges the persons N2… into N1, every field by the default choice.
int mergePersons(QStringList args) {
    const QString usage = QStringLiteral("merge FILE N1 N2… [--password-file F|-]");
    // Everything left after FILE is read as a number, so the password option has to be out of the
    // list first. It is put back for the open below.
    const std::optional<QString> passwordFile = takeOption(args, QStringLiteral("--password-file"));
    // FILE and at least two numbers.
    if (args.size() < 3)
        return wrongUsage(usage);
    std::vector<int> numbers;
    for (const QString& text : args.mid(1)) {
        bool ok = false;
        numbers.push_back(text.toInt(&ok));
        // toInt gives 0 for text that is no number. It is pushed all the same, but the command
        // ends here before the list is used.
        if (!ok || numbers.back() <= 0) {
            err(QStringLiteral("项目编号应为正整数：") + text);
            return usageError;
        }
    }
    QStringList rest = withPasswordFile({args.first()}, passwordFile);
    EditSession s;
    if (const int status = s.open(rest, 1, usage))
        return status;
    // All checks on the persons come before the merge, which carries out exactly this proposal.
    const auto proposal = personmerge::propose(s.db, numbers);
    if (!proposal) {
        err(QStringLiteral("只能合并两个或更多不同的人员（不含“我”和分组）。"));
        return failure;
    }
    if (!personmerge::merge(s.db, *proposal))
        return failed(QStringLiteral("合并"), s.db.path());
    // Printed after the merge: the first number and how many places in the tree it now has.
    out(QStringLiteral("项目编号=%1 项目=%2")
            .arg(proposal->numbers.front())
            .arg(s.db.positionsOf(proposal->numbers.front()).size()));
    return 0;
}

// Copies the branch at INDEX of FILE_A into FILE_B, before, after or under TARGET.
int copyTo(QStringList args) {
    const QString usage = QStringLiteral("copy-to FILE_A INDEX FILE_B TARGET before|after|child "
                                         "[--password-file F|-] [--password-file-b F|-]");
    // Options are matched as whole words, so --password-file-b and --password-file cannot be taken
    // for each other, whichever is looked up first.
    const std::optional<QString> passwordB = takeOption(args, QStringLiteral("--password-file-b"));
    const QMap<QString, SubtreeClipboard::Mode> modes = {
        {QStringLiteral("before"), SubtreeClipboard::Mode::Before},
        {QStringLiteral("after"), SubtreeClipboard::Mode::After},
        {QStringLiteral("child"), SubtreeClipboard::Mode::Child}};
    QStringList argsA = args;
    std::optional<QString> passwordA = takeOption(argsA, QStringLiteral("--password-file"));
    // The five are FILE_A, INDEX, FILE_B, TARGET and the mode. Checking the mode here means the
    // lookup at the paste always finds it.
    if (argsA.size() != 5 || !modes.contains(argsA[4]))
        return wrongUsage(usage);
    // Built before argsA is cut down on the next line, because it reads the third to fifth
    // arguments from there.
    QStringList argsB = withPasswordFile({argsA[2], argsA[3], argsA[4]}, passwordB);
    argsA = withPasswordFile({argsA[0], argsA[1]}, passwordA);

    // Declared outside the block so that the branch outlives session A. The block ends that
    // session, with its lock and work folder, before B is opened.
    std::optional<CarriedBranch> branch;
    {
        EditSession a;
        int index = 0;
        if (const int status = a.openAt(argsA, 2, usage, index))
            return status;
        SubtreeClipboard clipboard(a.db);
        // The order matters: takeFrom runs only after the branch was copied, and reads it from the
        // still open A.
        if (!clipboard.copyBranch(index) || !(branch = CarriedBranch::takeFrom(a.db))) {
            err(QStringLiteral("无法复制“%1”的项目 %2。").arg(argsA[0], argsA[1]));
            return failure;
        }
        a.db.close();
    }
    EditSession b;
    int target = 0;
    if (const int status = b.openAt(argsB, 3, usage, target))
        return status;
    // openAt has already checked TARGET, which is args[1] of B's own list; the mode follows it as
    // argsB[2].
    const auto pasted = branch->pasteInto(b.db, modes.value(argsB[2]), target);
    if (!pasted)
        return failed(QStringLiteral("粘贴"), b.db.path());
    out(QStringLiteral("项目索引=%1 项目=%2").arg(pasted->first).arg(pasted->count));
    return 0;
}

} // namespace cli
