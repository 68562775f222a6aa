// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/CliSupport.h"
#include "cli/RawScan.h"
#include "cli/SampleContacts.h"
#include "platform/ProcessFigures.h"
#include "store/ContactDatabase.h"
#include "store/ContactSchema.h"
#include "store/RecordStore.h"
#include "store/TableFiles.h"
#include "tree/DeletionUndo.h"
#include "tree/SubtreeClipboard.h"
#include "tree/TreeEditing.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <algorithm>
#include <functional>

namespace {

// Takes its values by copy, so sorting leaves the caller's list alone. It needs at least one
// value, because with none n / 2 - 1 would wrap around. An odd count gives the middle value, an
// even one the mean of the middle two: 3, 1, 2 gives 2, and 1, 2, 3, 4 gives 2.5.
double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    const std::size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

// Median seconds of `runs` timed runs; `prepare` runs untimed before each.
double timed(int runs, const std::function<void()>& body,
             const std::function<void()>& prepare = {}) {
    std::vector<double> seconds;
    for (int i = 0; i < runs; ++i) {
        // The preparation ends before the timer starts, so its cost stays out of the figure.
        if (prepare)
            prepare();
        QElapsedTimer timer;
        timer.start();
        body();
        seconds.push_back(static_cast<double>(timer.nsecsElapsed()) / 1e9);
    }
    return median(seconds);
}

// Median bytes written to storage by one run of `body`, next to its median seconds.
struct Cost {
    double seconds = 0;
    double bytes = 0;
};
// The byte counter is read before the timer starts and again after the time is taken, so reading
// it does not count as time. The two medians are taken separately and may come from different
// runs.
Cost measured(int runs, const std::function<void()>& body) {
    std::vector<double> seconds, bytes;
    for (int i = 0; i < runs; ++i) {
        const qint64 before = processfigures::bytesWritten();
        QElapsedTimer timer;
        timer.start();
        body();
        seconds.push_back(static_cast<double>(timer.nsecsElapsed()) / 1e9);
        bytes.push_back(static_cast<double>(processfigures::bytesWritten() - before));
    }
    return {median(seconds), median(bytes)};
}

QString kilobytes(double bytes) {
    return QStringLiteral(", %1 KB written").arg(bytes / 1024.0, 0, 'f', 0);
}

QString seconds(double s) {
    return QString::number(s, 'f', 4) + QStringLiteral(" s");
}
QString ratio(double s, double floor) {
    // A floor of zero prints 0.00 instead of dividing by zero.
    return QStringLiteral(" (%1× raw scan)").arg(floor > 0 ? s / floor : 0.0, 0, 'f', 2);
}

} // namespace

namespace cli {

// Builds a contacts table of N generated persons and times the store's main operations.
int benchStore(QStringList args) {
    // removeAll takes the flag out wherever it stands, so that only N should remain for the size
    // check below.
    const bool encrypted = args.removeAll(QStringLiteral("--encrypted")) > 0;
    bool ok = false;
    // Without an argument, value(0) yields an empty string, the conversion fails and ok stays
    // false.
    const int persons = args.value(0).toInt(&ok);
    if (args.size() != 1 || !ok || persons < 1) {
        err(QStringLiteral("用法: quelmora-cli bench-store N [--encrypted]"));
        return 2;
    }
    // Both counts are odd, so the median is one really measured run.
    const int runs = persons >= 50000 ? 3 : 5;
    // Declared before the store and the database, so it is destroyed after them, and the folder is
    // removed only once they are gone.
    QTemporaryDir dir(benchFolderTemplate());
    const QString mainPath = QDir(dir.path()).filePath(QStringLiteral("bench.edb"));
    const QString sortPath = QDir(dir.path()).filePath(QStringLiteral("排序库.edb"));
    const QString alias = QStringLiteral("人际库");
    // A throwaway key for measuring the cost of encryption, not a secret.
    const QString password = encrypted ? QStringLiteral("bench") : QString();
    RecordStore store;

    out(QStringLiteral("persons: %1, encrypted: %2, runs: %3")
            .arg(persons)
            .arg(encrypted ? 1 : 0)
            .arg(runs));
    bool filled = true;
    const double fill = timed(runs, [&] {
        // The earlier result comes last in the chain: every run does its full work, yet one
        // failure keeps the flag false to the end.
        filled = createContactTable(store, mainPath) && store.openTable(mainPath, alias) &&
                 store.setPassword(password) && fillSampleContacts(store, persons) && filled;
        // Closing is part of the timed work, and it lets the next run start with no table open.
        store.closeAllTables();
    });
    if (!filled) {
        err(QStringLiteral("无法写入示例数据库：") + mainPath);
        return 1;
    }
    const TablePaths paths = TablePaths::of(mainPath);
    const double mb = (QFileInfo(paths.edb).size() + QFileInfo(paths.edt).size()) / 1048576.0;
    // The record count is the persons, one more, and one for each started hundred: 250 persons
    // make 250 + 1 + 3 = 254.
    out(QStringLiteral("create+fill: ") + seconds(fill) +
        QStringLiteral(" (%1 records, files %2 MB)")
            .arg(persons + 1 + (persons + 99) / 100)
            .arg(mb, 0, 'f', 1));

    // This time is the yardstick by which the later ratios are divided.
    const double floor = timed(runs, [&] { rawScan(paths, password.toUtf8()); });
    out(QStringLiteral("raw SQLCipher scan of both files: ") + seconds(floor));

    // Closing beforehand is untimed, so each run measures a fresh opening. The last run leaves the
    // table open for the steps that follow.
    const double open = timed(
        runs, [&] { store.openTable(mainPath, alias, password); }, [&] { store.closeAllTables(); });
    out(QStringLiteral("open (load all rows): ") + seconds(open) + ratio(open, floor) +
        QStringLiteral(", resident after open %1 MB")
            .arg(processfigures::residentAfterTrim(), 0, 'f', 0));

    bool written = true; // a failed write makes the figures meaningless
    int round = 0;
    const double replace = timed(runs, [&] {
        ++round;
        written = store.replaceWhere(
                      {}, {Assignment(contact::starLevel, Expression([&](const RecordView& r) {
                                          // For levels from -3 to 3 this shifts by 1 + round
                                          // within that range: level 0 becomes 2 in round 1. With
                                          // at most five rounds the shift never reaches 7, so
                                          // every such row really changes in each run.
                                          return QVariant(
                                              (r.integer(contact::starLevel) + 4 + round) % 7 - 3);
                                      }))}) &&
                  written;
    });
    out(QStringLiteral("replaceWhere over all rows: ") + seconds(replace) + ratio(replace, floor));

    // These sums become means, while the whole resort is reported as a median that also includes
    // closing and reopening, so the parts need not add up to it.
    double sortSeconds = 0, copySeconds = 0;
    const double resort = timed(runs, [&] {
        QElapsedTimer t;
        t.start();
        store.selectTable(alias);
        written = store.sortInto(sortPath, contact::itemIndex) && written;
        sortSeconds += static_cast<double>(t.nsecsElapsed()) / 1e9;
        // The main table is closed before copyInto writes to its path, and reopened under its
        // alias at the end of the run because the next one selects it by that name.
        store.closeTable(alias);
        store.openTable(sortPath, QString(), password);
        t.restart();
        written = store.copyInto(mainPath) && written;
        copySeconds += static_cast<double>(t.nsecsElapsed()) / 1e9;
        store.closeTable(sortPath);
        store.openTable(mainPath, alias, password);
    });
    out(QStringLiteral("sortInto+copyInto (resort with reopen): ") + seconds(resort) +
        ratio(resort, floor) +
        QStringLiteral("; mean sortInto %1, copyInto %2")
            .arg(seconds(sortSeconds / runs), seconds(copySeconds / runs)));

    store.goToRecord(store.recordCount() / 2);
    int value = 0;
    // The counter runs through -3 to 3 and starts again, so no write repeats the value of the one
    // before.
    const Cost write = measured(
        15, [&] { written = store.writeField(contact::starLevel, (value++ % 7) - 3) && written; });
    out(QStringLiteral("one writeField commit: ") + seconds(write.seconds) +
        kilobytes(write.bytes));
    // The database below works on the same store and opens the same file itself.
    store.closeAllTables();

    // Tree edits near the top renumber nearly every item: the worst case of each.
    ContactDatabase db(store, dir.path());
    written = db.open(mainPath, password) && db.createWorkTables(password) && written;
    auto report = [&](const QString& what, const Cost& cost) {
        out(what + QStringLiteral(": ") + seconds(cost.seconds) + kilobytes(cost.bytes));
    };
    int added = 0;
    // The place is looked up anew in each run, since the previous insertion changed the tree. The
    // last number returned is kept for the gender change below; zero counts as a failure.
    report(QStringLiteral("add a person near the top of the tree"), measured(runs, [&] {
               const treeedit::Placement place = treeedit::lastChildOf(db, 1);
               added = treeedit::insertItemRecord(db, QStringLiteral("新人"), place.position,
                                                  place.parent, contact::MaleIcon);
               written = added != 0 && written;
           }));
    report(QStringLiteral("rename a person"), measured(runs, [&] {
               // The counter goes on from the field writes, so each run gives a name not used
               // before: the first is 改名15.
               written =
                   treeedit::renameItem(db, 3, QStringLiteral("改名%1").arg(value++)).has_value() &&
                   written;
           }));
    report(QStringLiteral("change a person's gender"), measured(runs, [&] {
               // The remainder alternates between 0 and 1, so successive runs switch between 1 and
               // 2 and each has a change to write.
               written = treeedit::setGender(db, added, 1 + value++ % 2) && written;
           }));
    report(QStringLiteral("delete a person near the top of the tree"), measured(runs, [&] {
               // Each run deletes what stands at 3 by then. If nothing can be deleted there, the
               // whole measurement ends as invalid.
               written = treeedit::deleteSubtree(db, 3).has_value() && written;
           }));
    // As the editor saves: every field of a person's page written back, one of them changed.
    const TableReader contacts = db.contacts();
    const RecordView middle = contacts.at(contacts.count() / 2);
    const int savedNumber = middle.integer(contact::itemNumber);
    QList<Assignment> page;
    // These fields are left out of the page, so the save does not write back the item's number or
    // its place in the tree.
    const QStringList notOnPage = {contact::itemNumber, contact::itemIndex, contact::parentIndex};
    for (const FieldSpec& field : contacts.fields())
        if (middle.isValid() && !notOnPage.contains(field.name))
            page << Assignment(field.name, middle.value(field.name));
    // An invalid middle record leaves the page empty, which counts as a failure.
    written = !page.isEmpty() && written;
    report(QStringLiteral("save a person's page (%1 fields, one changed)").arg(page.size()),
           measured(runs, [&] {
               // Only the star level gets a new value; the other fields go back as they were read.
               for (Assignment& a : page)
                   if (a.field == contact::starLevel)
                       a.value = QVariant((value++ % 7) - 3);
               written = db.writeItem(savedNumber, page) && written;
           }));
    // As the window deletes: the branch kept first, so that it can be taken back.
    DeletionUndo undo(db);
    report(QStringLiteral("delete a person near the top, kept for undo"),
           measured(runs, [&] { written = undo.deleteBranch(3).has_value() && written; }));
    SubtreeClipboard clipboard(db);
    report(QStringLiteral("cut a person near the top and paste it after the first group"),
           measured(runs, [&] {
               // One action spans the cut and the paste, and its commit is reached only when both
               // succeeded. The commit is therefore part of the measured cost.
               RecordStore::Action action(store);
               written = clipboard.cutBranch(3).has_value() &&
                         clipboard.pasteBranch(SubtreeClipboard::Mode::After, 1).has_value() &&
                         action.commit() && written;
           }));
    db.close();
    // The figures are already printed by now, so the exit code 1 tells a calling script to discard
    // them.
    if (!written) {
        err(QStringLiteral("测量时有写入失败，结果无效。"));
        return 1;
    }
    return 0;
}

// A contacts database of N generated persons, for trying and measuring the program at size.
int sample(QStringList args) {
    // The password options must be taken out first, because the size check below expects just the
    // file and N.
    const std::optional<QString> password = takePassword(args, false);
    if (!password)
        return 2;
    const bool everyItem = args.removeAll(QStringLiteral("--every-item")) > 0;
    bool ok = false;
    const int persons = args.value(1).toInt(&ok);
    // Unlike the benchmark, zero persons is accepted here.
    if (args.size() != 2 || !ok || persons < 0) {
        err(QStringLiteral(
            "用法: quelmora-cli sample FILE.edb N [--every-item] [--password-file F|-]"));
        return 2;
    }
    if (!writeSampleDatabase(args[0], persons, *password, everyItem)) {
        err(QStringLiteral("无法建立数据库：") + args[0]);
        return 1;
    }
    return 0;
}

} // namespace cli
