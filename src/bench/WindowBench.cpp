// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/MainWindow.h"
#include "bench/BenchDialogs.h"
#include "bench/WindowDriving.h"
#include "cli/RawScan.h"
#include "cli/SampleContacts.h"
#include "platform/ProcessFigures.h"
#include "platform/ProgramDirectory.h"
#include "store/ContactDatabase.h"
#include "store/ContactSchema.h"
#include "store/RecordStore.h"
#include "store/SettingsStore.h"
#include "store/TableFiles.h"
#include "tree/ContactTreeModel.h"
#include "tree/ContactTreeView.h"
#include "ui/ShownPerson.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMap>
#include <QMenu>
#include <QMouseEvent>
#include <QProcess>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <vector>

using namespace windowdrive;

// The measurements themselves: a parent that makes the sample and runs each repetition in a
// child process of its own, so that memory figures and caches of one run never reach the next.
namespace {

// A throwaway key for measuring the cost of encryption, not a secret.
const QString benchPassword = QStringLiteral("bench");

// Progress and failures go to standard error, because the parent parses a child's standard output
// and only figures belong there.
void err(const QString& line) {
    const QByteArray bytes = line.toUtf8() + '\n';
    std::fwrite(bytes.constData(), 1, static_cast<std::size_t>(bytes.size()), stderr);
}

// In a child these lines go through a pipe to runBench, which splits each at its first '='.
void out(const QString& line) {
    const QByteArray bytes = line.toUtf8() + '\n';
    std::fwrite(bytes.constData(), 1, static_cast<std::size_t>(bytes.size()), stdout);
}

// Where the run's peak memory was reached, for finding what holds memory.
void peakSoFar(const char* step) {
    // VmHWM is the kernel's high-water mark of resident memory. It does not fall when memory is
    // freed, so the step that raised the peak shows as a jump from the line before.
    err(QStringLiteral("  peak after %1: %2 MB")
            .arg(QLatin1String(step))
            .arg(processfigures::statusMegabytes("VmHWM:"), 0, 'f', 1));
}

// Nanoseconds keep the fraction that elapsed() would cut off: 1,500,000 ns gives 1.5 ms.
double millisecondsOf(const QElapsedTimer& timer) {
    return static_cast<double>(timer.nsecsElapsed()) / 1e6;
}

// Carries the text of a failed step out of the measuring code, also from inside the copyAndPaste
// lambda, to the one catch in runOnce.
class Failed {
public:
    explicit Failed(QString what) : what(std::move(what)) {}
    QString what;
};

// Must stay a real function and not become an assert: callers pass the measured command itself as
// the condition, so it has to run in release builds too.
void check(bool condition, const QString& what) {
    if (!condition)
        throw Failed(what);
}

// One repetition on a fresh copy of the sample; prints its figures as name=value lines.
int runOnce(const QString& samplePath, const QString& runDirectory, bool encrypted) {
    const QString password = encrypted ? benchPassword : QString();
    const QString path = QDir(runDirectory).filePath(QStringLiteral("人际.edb"));
    const TablePaths from = TablePaths::of(samplePath);
    const TablePaths to = TablePaths::of(path);
    // QFile::copy refuses to overwrite, so the run directory must not hold these two names yet.
    // The window edits the copies, and the sample stays the same for the next run.
    if (!QFile::copy(from.edb, to.edb) || !QFile::copy(from.edt, to.edt)) {
        err(QStringLiteral("cannot copy the sample to ") + runDirectory);
        return 1;
    }
    QMap<QString, double> figures;
    QElapsedTimer timer;
    timer.start();
    // The yardstick for opening: the parent later divides open_s by this time to get open_ratio.
    rawScan(to, password.toUtf8());
    figures[QStringLiteral("floor_s")] = millisecondsOf(timer) / 1000;

    // As the program itself sets it: the face decides the cost of laying out every label.
    QFont font(QStringLiteral("Noto Sans CJK SC"));
    font.setPointSize(10);
    QApplication::setFont(font);
    // Declared before the window and therefore destroyed after it, so the window has these dialogs
    // to ask for its whole life.
    BenchDialogs dialogs;
    RecordStore store;
    ContactDatabase database(store, programDirectory());
    SettingsStore settings(programDirectory());
    MainWindow window(store, database, settings);
    try {
        check(window.start(), QStringLiteral("the window did not start"));
        // Works off the events left by start-up, which would otherwise be counted in the first
        // measurement.
        QApplication::processEvents();

        timer.restart();
        // The clock stops when the open command returns. The event round after it is timed
        // separately and only reported on standard error, not added to open_s.
        check(openDatabaseIn(window, dialogs, path, password),
              QStringLiteral("the database did not open"));
        figures[QStringLiteral("open_s")] = millisecondsOf(timer) / 1000;
        // Read before the next event round, so it covers start-up and opening only; run_peak_mb is
        // the same counter read at the very end.
        figures[QStringLiteral("peak_mb")] = processfigures::statusMegabytes("VmHWM:");
        timer.restart();
        QApplication::processEvents();
        err(QStringLiteral("  open %1 s, first event round after it %2 ms, %3 items")
                .arg(figures[QStringLiteral("open_s")], 0, 'f', 3)
                .arg(millisecondsOf(timer), 0, 'f', 1)
                .arg(itemCount(window)));

        const int last = lastPersonPosition(window);
        // A position above 0 rules out both -1, for no person, and the top item. The person must
        // not be shown already, or the check after the click would pass without the click having
        // done anything.
        check(last > 0 && shownPosition(window) != last, QStringLiteral("no last person"));
        // Done before the clock starts: opening the parents writes to the table, and the click
        // needs the item's rectangle to be in view.
        revealPosition(window, last);
        timer.restart();
        clickPosition(window, last);
        // The event round belongs to the measured time, so work that the click leaves queued is
        // counted as well.
        QApplication::processEvents();
        figures[QStringLiteral("click_last_ms")] = millisecondsOf(timer);
        peakSoFar("click");
        check(shownPosition(window) == last, QStringLiteral("the click did not show the person"));

        const int group = firstGroupPosition(window);
        check(group > 0, QStringLiteral("no group"));
        revealPosition(window, group);
        int count = itemCount(window);
        popUpMenuAt(window, group);
        QApplication::processEvents();
        // Starts with the menu already up, so add_ms covers choosing the entry, typing the name
        // and the event round that follows, but not the popup.
        timer.restart();
        // The counter runs for the whole process, so only the difference of two readings gives the
        // bytes of this one add.
        const qint64 writtenBeforeAdd = processfigures::bytesWritten();
        check(chooseMenuAction(window, QStringLiteral("添加子级项目/男性")),
              QStringLiteral("no add command"));
        check(commitLabelEdit(window, QStringLiteral("新加的人")),
              QStringLiteral("the name edit did not end"));
        QApplication::processEvents();
        figures[QStringLiteral("add_ms")] = millisecondsOf(timer);
        figures[QStringLiteral("bytes_written_add")] =
            static_cast<double>(processfigures::bytesWritten() - writtenBeforeAdd);
        peakSoFar("add");
        check(itemCount(window) == count + 1, QStringLiteral("the add made no item"));

        // Positions run depth first, so a group at 3 has its first child at 4. The check below
        // makes sure that this child is a person and not a nested group.
        const int person = group + 1;
        check(isPerson(window, person), QStringLiteral("no person to delete"));
        revealPosition(window, person);
        count = itemCount(window);
        popUpMenuAt(window, person);
        QApplication::processEvents();
        timer.restart();
        check(chooseMenuAction(window, QStringLiteral("删除此项及子项")),
              QStringLiteral("no delete command"));
        QApplication::processEvents();
        figures[QStringLiteral("delete_ms")] = millisecondsOf(timer);
        peakSoFar("delete");
        // Exactly one item must go. A person with items below it would take them along and fail
        // here.
        check(itemCount(window) == count - 1, QStringLiteral("the delete removed no item"));

        // Copy the group and paste it after itself: one paste as measured, then ten more.
        const int branch = 1 + descendantCount(window, group);
        // Times the copy and the paste separately, with both popups outside the clock. The copy
        // lands after the whole group, so `group` stays a valid position and the lambda can be
        // called again with the same source. Each call overwrites both results.
        auto copyAndPaste = [&](double& copyMs, double& pasteMs) {
            revealPosition(window, group);
            const int before = itemCount(window);
            popUpMenuAt(window, group);
            QApplication::processEvents();
            timer.restart();
            check(chooseMenuAction(window, QStringLiteral("复制此项及子项")),
                  QStringLiteral("no copy command"));
            QApplication::processEvents();
            copyMs = millisecondsOf(timer);
            popUpMenuAt(window, group);
            QApplication::processEvents();
            timer.restart();
            check(chooseMenuAction(window, QStringLiteral("粘贴到此项后")),
                  QStringLiteral("no paste command"));
            QApplication::processEvents();
            pasteMs = millisecondsOf(timer);
            check(itemCount(window) == before + branch, QStringLiteral("the paste made no copy"));
        };
        double copyMs = 0, pasteMs = 0;
        copyAndPaste(copyMs, pasteMs);
        peakSoFar("first paste");
        // The published figure is copy and paste together; the line on standard error shows the
        // two parts.
        figures[QStringLiteral("paste_ms")] = copyMs + pasteMs;
        err(QStringLiteral("  copy of %1 items %2 ms, paste %3 ms")
                .arg(branch)
                .arg(copyMs, 0, 'f', 1)
                .arg(pasteMs, 0, 'f', 1));
        // Taken after the first paste, so that whatever is allocated only once by a paste is not
        // charged to the ten that follow.
        const double before = processfigures::residentAfterTrim();
        // The source does not grow, because the copies become its siblings: a branch of 21 items
        // adds 210 in ten rounds. The times of these rounds are not used.
        for (int k = 0; k < 10; ++k)
            copyAndPaste(copyMs, pasteMs);
        figures[QStringLiteral("growth_10_pastes_mb")] =
            processfigures::residentAfterTrim() - before;
        err(QStringLiteral("  resident %1 MB before the ten pastes, peak of the run %2 MB")
                .arg(before, 0, 'f', 1)
                .arg(processfigures::statusMegabytes("VmHWM:"), 0, 'f', 1));
        figures[QStringLiteral("run_peak_mb")] = processfigures::statusMegabytes("VmHWM:");
        // A message means that some step left its normal course, so the whole run is discarded.
        // Questions are answered yes and do not count.
        check(dialogs.messagesShown == 0, QStringLiteral("the window reported a problem"));
    } catch (const Failed& failure) {
        err(failure.what);
        return 1;
    }
    // Nothing is printed until every check has passed, so a failed child hands over no partial
    // set. Ten significant digits keep a byte count such as 1234567 exact, where the default six
    // would give 1.23457e+06.
    for (auto it = figures.cbegin(); it != figures.cend(); ++it)
        out(it.key() + u'=' + QString::number(it.value(), 'g', 10));
    window.close();
    return 0;
}

// Works on its own copy, since sorting reorders the values. An even count averages the middle two:
// 1, 2, 4, 9 gives 3, while 1, 2, 9 gives 2. The vector must not be empty.
double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    const std::size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

void usage() {
    err(QStringLiteral("用法: quelmora-bench-window N [--encrypted] [--runs R]"));
}

// Options are taken out of the list first, so exactly one argument, N, has to remain: "1000 --runs
// 3 --encrypted" leaves "1000". Returns 2 for wrong usage and 1 when the sample or a run fails.
int runBench(QStringList args) {
    const bool encrypted = args.removeAll(QStringLiteral("--encrypted")) > 0;
    int runs = 5;
    if (const qsizetype i = args.indexOf(QStringLiteral("--runs")); i >= 0) {
        bool ok = false;
        // With --runs as the last argument, value() yields an empty string, the conversion fails
        // and the usage text appears.
        runs = args.value(i + 1).toInt(&ok);
        if (!ok || runs < 1) {
            usage();
            return 2;
        }
        args.remove(i, 2);
    }
    bool ok = false;
    const int persons = args.value(0).toInt(&ok);
    if (args.size() != 1 || !ok || persons < 1) {
        usage();
        return 2;
    }

    // Its destructor deletes the whole tree, also on the early returns below.
    QTemporaryDir root;
    const QDir dir(root.path());
    dir.mkdir(QStringLiteral("home"));
    // Gives the parent a program folder inside the temporary tree; each child gets another one
    // through its own environment.
    qputenv("QUELMORA_HOME", dir.filePath(QStringLiteral("home")).toUtf8());
    const QString samplePath = dir.filePath(QStringLiteral("sample.edb"));
    QElapsedTimer timer;
    timer.start();
    // Made once and copied by each child, so all repetitions measure the same data.
    if (!writeSampleDatabase(samplePath, persons, encrypted ? benchPassword : QString())) {
        err(QStringLiteral("cannot make the sample database"));
        return 1;
    }
    const TablePaths paths = TablePaths::of(samplePath);
    err(QStringLiteral("sample of %1 persons made in %2 s, files %3 MB")
            .arg(persons)
            .arg(millisecondsOf(timer) / 1000, 0, 'f', 1)
            .arg((QFileInfo(paths.edb).size() + QFileInfo(paths.edt).size()) / 1048576.0, 0, 'f',
                 1));

    QMap<QString, std::vector<double>> figures;
    for (int run = 0; run < runs; ++run) {
        // Each repetition has its own copy of the files and its own empty program folder.
        const QString runDirectory = dir.filePath(QStringLiteral("run%1").arg(run));
        const QString home = dir.filePath(QStringLiteral("home%1").arg(run));
        dir.mkdir(QFileInfo(runDirectory).fileName());
        dir.mkdir(QFileInfo(home).fileName());
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("QUELMORA_HOME"), home);
        QProcess child;
        child.setProcessEnvironment(environment);
        // Only standard error is passed through, so progress appears live while standard output
        // stays captured for parsing.
        child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        QStringList childArgs = {QStringLiteral("--child"), samplePath, runDirectory};
        if (encrypted)
            childArgs << QStringLiteral("--encrypted");
        err(QStringLiteral("run %1 of %2").arg(run + 1).arg(runs));
        timer.restart();
        // Starts this same program again; --child as the first argument makes main call runOnce.
        child.start(QCoreApplication::applicationFilePath(), childArgs);
        // -1 waits without a time limit, as large samples may take long. The exit status comes
        // before the exit code, which means nothing after a crash. One failed run ends the
        // benchmark, so medians never rest on fewer runs than reported.
        if (!child.waitForFinished(-1) || child.exitStatus() != QProcess::NormalExit ||
            child.exitCode() != 0) {
            err(QStringLiteral("run %1 failed").arg(run + 1));
            return 1;
        }
        err(QStringLiteral("  run took %1 s").arg(millisecondsOf(timer) / 1000, 0, 'f', 1));
        for (const QByteArray& line : child.readAllStandardOutput().split('\n')) {
            const qsizetype equals = line.indexOf('=');
            // Skips the empty piece after the last newline. A line "open_s=0.25" appends 0.25 to
            // the values of open_s.
            if (equals > 0)
                figures[QString::fromUtf8(line.left(equals))].push_back(
                    line.mid(equals + 1).toDouble());
        }
        // Removed after each run, so disk use does not grow with the number of repetitions.
        QDir(runDirectory).removeRecursively();
        QDir(home).removeRecursively();
    }

    // The name must be one that runOnce prints: an unknown one yields an empty vector, which
    // median cannot take.
    auto figure = [&](const char* name) {
        return median(figures.value(QLatin1String(name)));
    };
    const double floor = figure("floor_s");
    const double open = figure("open_s");
    out(QStringLiteral("persons=%1").arg(persons));
    out(QStringLiteral("encrypted=%1").arg(encrypted ? 1 : 0));
    out(QStringLiteral("runs=%1").arg(runs));
    out(QStringLiteral("floor_s=%1").arg(floor, 0, 'f', 4));
    out(QStringLiteral("open_s=%1").arg(open, 0, 'f', 4));
    // A ratio of two medians, not the median of the ratios: a floor of 0.2 s and an open of 0.5 s
    // print 2.50. A floor of zero prints 0.00 instead of dividing.
    out(QStringLiteral("open_ratio=%1").arg(floor > 0 ? open / floor : 0.0, 0, 'f', 2));
    out(QStringLiteral("peak_mb=%1").arg(figure("peak_mb"), 0, 'f', 1));
    for (const char* name : {"click_last_ms", "add_ms", "delete_ms", "paste_ms"})
        out(QStringLiteral("%1=%2").arg(QLatin1String(name)).arg(figure(name), 0, 'f', 2));
    out(QStringLiteral("growth_10_pastes_mb=%1").arg(figure("growth_10_pastes_mb"), 0, 'f', 1));
    out(QStringLiteral("run_peak_mb=%1").arg(figure("run_peak_mb"), 0, 'f', 1));
    out(QStringLiteral("bytes_written_add=%1").arg(figure("bytes_written_add"), 0, 'f', 0));
    return 0;
}

} // namespace

// quelmora-bench-window N [--encrypted] [--runs R]: the main window driven offscreen on a
// generated database of N persons; medians of R repetitions as name=value lines.
int main(int argc, char* argv[]) {
    // Has to come before the application object, which picks its platform when constructed. A
    // value set by the user wins, and the children inherit either one.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // Four arguments are the program, --child, the sample and the run directory, in the order
    // runBench passes them.
    if (argc >= 4 && qstrcmp(argv[1], "--child") == 0) {
        QApplication app(argc, argv);
        const QStringList args = QApplication::arguments();
        return runOnce(args[2], args[3], args.contains(QStringLiteral("--encrypted")));
    }
    // The parent opens no window, so the core application is enough; it supplies the arguments and
    // the program's own path for starting the children.
    QCoreApplication app(argc, argv);
    return runBench(QCoreApplication::arguments().mid(1));
}
