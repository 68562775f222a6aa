// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/CliSupport.h"
#include "cli/OpenAsProgram.h"
#include "editor/RelatedFiles.h"
#include "platform/Clock.h"
#include "printing/PersonSheet.h"
#include "printing/PictureSheet.h"
#include "printing/PrintGrid.h"
#include "printing/SheetPainter.h"
#include "store/ContactDatabase.h"

#include <variant>

namespace {

// Prints a person's sheet or a choice of the person's pictures to a PDF. Both commands go through
// openPerson, which takes the options, opens the database, refuses the database's own file as
// output and makes the person current. Each then turns its comma-separated choice into a layout,
// and writeSheet writes it. The choice is checked in full before writing, so a wrong entry leaves
// no PDF behind.
constexpr int usageError = 2;

int writeSheet(const sheet::Layout& layout, const QString& pdf) {
    if (!sheetpainter::writePdf(layout, pdf)) {
        cli::err(QStringLiteral("无法写入文件：") + pdf);
        return 1;
    }
    return 0;
}

// Takes `choice` (--items or --pick) and --pdf, opens FILE and finds the person at INDEX, its
// record current. The two option values, or the exit code.
std::variant<std::pair<QString, QString>, int> openPerson(QStringList& args, const QString& choice,
                                                          const QString& usage,
                                                          cli::DatabaseSession& session) {
    // Both options are taken before open, which expects just FILE and INDEX to be left.
    const std::optional<QString> chosen = cli::takeOption(args, choice);
    const std::optional<QString> pdf = cli::takeOption(args, QStringLiteral("--pdf"));
    if (!chosen || !pdf)
        return cli::wrongUsage(usage);
    if (const int code = session.open(args, 2, usage))
        return code;
    // Must stand before any writing: a PDF written to the database's own path would destroy the
    // data. ownsOutput and personAt print their own reasons.
    if (session.ownsOutput(*pdf))
        return 1;
    if (session.personAt(args[1]) == 0)
        return 1;
    return std::pair(*chosen, *pdf);
}

} // namespace

namespace cli {

int printPerson(QStringList args) {
    const QString usage = QStringLiteral("print FILE INDEX --items 出生日,爱好,… --pdf OUT.pdf "
                                         "[--today YYYY-MM-DD] [--password-file F|-]");
    // Has to come before openPerson, whose count of two arguments would otherwise include --today.
    if (!takeToday(args))
        return usageError;
    DatabaseSession session;
    const auto opened = openPerson(args, QStringLiteral("--items"), usage, session);
    // The variant holds either the exit code or the two option values, so std::get below cannot
    // throw once the int has been ruled out.
    if (const int* code = std::get_if<int>(&opened))
        return *code;
    const auto& [items, pdf] = std::get<std::pair<QString, QString>>(opened);
    // Every item of the grid can be named; they print in the grid's order.
    const RecordView record = session.store.currentRecord();
    const std::vector<printgrid::Row> rows = printgrid::buildGrid(record, true);
    const QStringList wanted = items.split(u',', Qt::SkipEmptyParts);
    printgrid::Ticks ticks = printgrid::defaultTicks(rows);
    QStringList known;
    // Ticks number the grid cell by cell: an even p is the left cell of row p/2, an odd p the
    // right one. Position 3 is thus the right cell of row 1 and 4 the left cell of row 2.
    // Positions 0 to 2 keep their default ticks.
    for (std::size_t p = 3; p < ticks.size(); ++p) {
        const std::optional<printgrid::Item>& item =
            p % 2 == 0 ? rows[p / 2].left : rows[p / 2].right;
        if (item && wanted.contains(item->label)) {
            ticks[p] = true;
            known << item->label;
        }
    }
    // A name that matched no cell in the loop above ends the command, so a misspelt item is not
    // silently left out of the sheet.
    for (const QString& w : wanted)
        if (!known.contains(w)) {
            err(QStringLiteral("没有这个打印项目：") + w);
            return usageError;
        }
    return writeSheet(
        personsheet::layout(record, printgrid::tickedItems(rows, ticks), Clock::today()), pdf);
}

int printPictures(QStringList args) {
    const QString usage = QStringLiteral(
        "print-pictures FILE INDEX --pick 1,3,4 --pdf OUT.pdf [--password-file F|-]");
    DatabaseSession session;
    const auto opened = openPerson(args, QStringLiteral("--pick"), usage, session);
    if (const int* code = std::get_if<int>(&opened))
        return *code;
    const auto& [pick, pdf] = std::get<std::pair<QString, QString>>(opened);
    const QStringList pictures =
        relatedfiles::paths(session.store.currentRecord(), relatedfiles::Pictures);
    QStringList chosen;
    // Numbers count from 1, so "3" takes pictures[2]. Order and repeats are kept: "3,1,3" gives
    // three entries. Empty parts are skipped, so "1,,2" is the same as "1,2".
    for (const QString& n : pick.split(u',', Qt::SkipEmptyParts)) {
        bool ok = false;
        const int k = n.toInt(&ok);
        if (!ok || k < 1 || k > pictures.size()) {
            err(QStringLiteral("没有第 %1 张图片").arg(n));
            return usageError;
        }
        chosen << pictures[k - 1];
    }
    // The count is judged after the parsing, so a choice made of commas alone arrives here as 0.
    if (const std::optional<QString> message =
            picturesheet::refusal(static_cast<int>(chosen.size()))) {
        err(*message);
        return 1;
    }
    const sheet::Layout layout = picturesheet::layout(chosen);
    // Printed all the same, but a picture that cannot be read is said and fails the command.
    const QStringList unreadable = picturesheet::unreadable(layout);
    for (const QString& path : unreadable)
        err(QStringLiteral("警告：无法读取图片，打印为空白：") + path);
    const int written = writeSheet(layout, pdf);
    // A failed write decides the code first; otherwise unreadable pictures give 1 although the PDF
    // has been written.
    return written != 0 ? written : unreadable.isEmpty() ? 0 : 1;
}

} // namespace cli
