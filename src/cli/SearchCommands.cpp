// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/CliSupport.h"
#include "cli/OpenAsProgram.h"
#include "cli/SampleContacts.h"
#include "platform/Clock.h"
#include "search/ContactSearch.h"
#include "store/ContactDatabase.h"
#include "store/ContactSchema.h"
#include "store/FieldValue.h"
#include "store/RecordStore.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <algorithm>
#include <functional>

namespace {

// Searches a contacts database by keyword for the command line, and measures that search against
// grep. The search command matches the scope by its displayed name, runs the search on the opened
// session and prints a line for each hit. The benchmark builds a generated database in a temporary
// folder, dumps the searched fields to a text file and compares the median times of both programs.
// Both commands call the same search::searchContacts, so the figures apply to what a user runs. A
// finished search exits with 0 even without hits, a failure with 1.
constexpr int usageError = 2;

// The name must match exactly; anything else gives nullopt, which the caller reports as a wrong
// scope. The cast relies on the scopes being numbered from 0 without gaps.
std::optional<search::Scope> scopeNamed(const QString& name) {
    for (int i = 0; i < search::scopeCount; ++i)
        if (search::scopeName(static_cast<search::Scope>(i)) == name)
            return static_cast<search::Scope>(i);
    return std::nullopt;
}

// Sorts the times and takes the middle one, so a single slow run does not move the result: of 5
// runs it is index 2, the third fastest. An even count gives the upper of the two middle values.
// `runs` must be at least 1, as there is no element to take otherwise.
double medianSeconds(int runs, const std::function<void()>& body) {
    std::vector<double> seconds;
    for (int i = 0; i < runs; ++i) {
        QElapsedTimer timer;
        timer.start();
        body();
        seconds.push_back(static_cast<double>(timer.nsecsElapsed()) / 1e9);
    }
    std::sort(seconds.begin(), seconds.end());
    return seconds[seconds.size() / 2];
}

// Every searched field of every person, one person a line: what grep reads as the floor.
bool dumpAsText(RecordStore& store, const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    const std::vector<int> fields = search::scopeFields(search::Scope::All);
    // The walk moves the store's current record and ends past the last one, so a caller must read
    // what it needs from a record beforehand.
    for (store.goToFirst(); !store.atEnd(); store.skipRecord()) {
        const RecordView r = store.currentRecord();
        QStringList texts;
        // Line breaks inside a value become blanks. Each record thus stays on one line, and grep
        // -c counts matching records, not pieces of them.
        for (int position : fields)
            texts << fieldValueText(r.valueAt(position)).replace(u'\n', u' ');
        file.write(texts.join(u'\t').toUtf8() + '\n');
    }
    return file.error() == QFileDevice::NoError;
}

} // namespace

namespace cli {

int searchContacts(QStringList args) {
    DatabaseSession session;
    const QString usage =
        QStringLiteral("search FILE SCOPE KEYWORD [--today YYYY-MM-DD] [--password-file F|-]");
    // The code below reads args[1] and args[2] without a check of its own, so it relies on the
    // three arguments asked for here.
    if (const int code = session.openOnToday(args, 3, usage))
        return code;
    const std::optional<search::Scope> scope = scopeNamed(args[1]);
    if (!scope) {
        err(QStringLiteral("搜索范围应为 一般信息、个人信息、职业信息、相关资料、人际处理、"
                           "客户处理 或 搜索全部：") +
            args[1]);
        return usageError;
    }
    const search::Result result =
        search::searchContacts(&session.store, args[2], *scope, Clock::today());
    if (result.outcome == search::Outcome::ReadFailed) {
        err(result.message);
        return 1;
    }
    // What is neither a hit nor a read failure is an answer, not an error: its message goes to the
    // normal output. A script has to read the output to tell it from hits.
    if (result.outcome != search::Outcome::Found) {
        out(result.message);
        return 0;
    }
    for (const search::Hit& hit : result.hits)
        out(QStringList{QString::number(hit.index), escaped(hit.itemName), escaped(hit.name),
                        search::genderText(hit.gender),
                        // The path keeps its backslashes: it is read as a path.
                        QString(hit.path).replace(u'\t', u' ').replace(u'\n', u' ')}
                .join(u'\t'));
    return 0;
}

// Times a 搜索全部 search on N generated persons against grep on the same data as text.
int benchSearch(QStringList args) {
    bool ok = false;
    // value(0) gives an empty text for an empty list, so a missing N fails the number check
    // instead of reading past the end.
    const int persons = args.value(0).toInt(&ok);
    if (args.size() != 1 || !ok || persons < 1) {
        err(QStringLiteral("用法: quelmora-cli bench-search N"));
        return usageError;
    }
    // Removes the folder with the database and the dump on every way out. Declared before the
    // store and the database object, it is destroyed after them.
    QTemporaryDir dir(benchFolderTemplate());
    const QString path = QDir(dir.path()).filePath(QStringLiteral("bench.edb"));
    if (!writeSampleDatabase(path, persons, QString())) {
        err(QStringLiteral("无法写入示例数据库：") + path);
        return 1;
    }
    RecordStore store;
    ContactDatabase db(store, dir.path());
    if (!db.open(path, QString())) {
        err(db.openFailureMessage(path));
        return 1;
    }
    // A rare keyword: the mobile number of the person in the middle of the table.
    store.goToRecord(store.recordCount() / 2);
    const QString rare = store.readText(QStringLiteral("移动电话1"));
    const QString common = QStringLiteral("有限公司");
    const QString textPath = QDir(dir.path()).filePath(QStringLiteral("records.txt"));
    if (!dumpAsText(store, textPath)) {
        err(QStringLiteral("无法写入：") + textPath);
        return 1;
    }
    const QString grep = QStandardPaths::findExecutable(QStringLiteral("grep"));
    const int runs = 5;
    out(QStringLiteral("persons: %1, records: %2, runs: %3, text dump %4 MB")
            .arg(persons)
            .arg(store.recordCount())
            .arg(runs)
            .arg(QFileInfo(textPath).size() / 1048576.0, 0, 'f', 1));
    for (const auto& [label, keyword] :
         {std::pair(QStringLiteral("rare"), rare), std::pair(QStringLiteral("common"), common)}) {
        std::size_t hits = 0;
        const double searchSeconds = medianSeconds(runs, [&] {
            hits = search::searchContacts(&store, keyword, search::Scope::All, Clock::today())
                       .hits.size();
        });
        QString grepCount;
        // The grep time includes starting the process and reading the file, while the search works
        // on the store already open.
        const double grepSeconds = medianSeconds(runs, [&] {
            QProcess p;
            p.start(grep, {QStringLiteral("-c"), keyword, textPath});
            p.waitForFinished(-1);
            grepCount = QString::fromUtf8(p.readAllStandardOutput()).trimmed();
        });
        // A search of 0.0300 s against 0.0150 s for grep prints ratio 2.00; above 1 the search is
        // the slower one. The test for zero avoids a division by it.
        out(QStringLiteral("%1 keyword \"%2\": search %3 s (%4 hits), grep -c %5 s (%6 lines), "
                           "ratio %7")
                .arg(label, keyword)
                .arg(searchSeconds, 0, 'f', 4)
                .arg(hits)
                .arg(grepSeconds, 0, 'f', 4)
                .arg(grepCount)
                .arg(grepSeconds > 0 ? searchSeconds / grepSeconds : 0.0, 0, 'f', 2));
    }
    db.close();
    return 0;
}

} // namespace cli
