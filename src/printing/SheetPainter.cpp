// SPDX-License-Identifier: GPL-3.0-or-later
#include "printing/SheetPainter.h"

#include <QFile>
#include <QFontMetricsF>
#include <QImage>
#include <QPageLayout>
#include <QPainter>
#include <QPdfWriter>
#include <QTextLayout>
#include <algorithm>
#include <memory>
#include <numeric>

namespace sheetpainter {

namespace {

// 宋体 where it is installed, else a Ming face of the same style. The fonts whose character map
// also covers the CJK radical blocks would make a PDF's text read 马 as the radical ⻢.
QFont sheetFont() {
    QFont font;
    font.setFamilies({QStringLiteral("宋体"), QStringLiteral("SimSun"),
                      QStringLiteral("AR PL UMing CN"), QStringLiteral("Noto Serif CJK SC")});
    return font;
}

// Grid positions covered by a cell that starts elsewhere.
std::vector<std::vector<bool>> coveredPositions(const sheet::Layout& layout) {
    std::vector<std::vector<bool>> covered(layout.heights.size(),
                                           std::vector<bool>(layout.widths.size(), false));
    // Spans that run past the grid are clamped to it. A cell at row 1, column 0 spanning 2 by 2
    // marks (1,1), (2,0) and (2,1) but not its own start (1,0).
    for (const sheet::Cell& c : layout.cells)
        for (int r = c.row; r < c.row + c.rowSpan && r < static_cast<int>(covered.size()); ++r)
            for (int k = c.column;
                 k < c.column + c.columnSpan && k < static_cast<int>(layout.widths.size()); ++k)
                if (r != c.row || k != c.column)
                    covered[static_cast<std::size_t>(r)][static_cast<std::size_t>(k)] = true;
    return covered;
}

// Empty or undecodable bytes leave the cell blank; its border has been drawn by the caller.
void drawPicture(QPainter& painter, const QRectF& area, const QByteArray& bytes) {
    QImage image;
    if (bytes.isEmpty() || !image.loadFromData(bytes))
        return;
    // Scaled to fit, its proportions kept, in the middle of the cell.
    const QSizeF size = QSizeF(image.size()).scaled(area.size() * 0.96, Qt::KeepAspectRatio);
    // The factor 0.96 keeps a small gap to the border. A 400 by 300 image in a 1000 by 1000 area
    // becomes 960 by 720, with 20 free at each side and 140 above and below.
    const QRectF target(area.center() - QPointF(size.width() / 2, size.height() / 2), size);
    painter.drawImage(target, image);
}

// A cell's text laid out in lines at `width`, top-aligned; its lines break pages cleanly.
std::unique_ptr<QTextLayout> layoutText(const sheet::Cell& cell, const QFont& font,
                                        QPaintDevice* device, double width) {
    QString text = cell.text;
    // QTextLayout breaks lines at the Unicode line separator, not at a newline. Dropping the
    // carriage returns first turns a CR LF pair into one break.
    text.remove(u'\r').replace(u'\n', QChar::LineSeparator);
    auto layout = std::make_unique<QTextLayout>(text, font, device);
    QTextOption option;
    // A long run without spaces, such as a number, is broken anywhere rather than running out of
    // the cell.
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout->setTextOption(option);
    layout->beginLayout();
    double y = 0;
    // The line's width has to be set before its height is read, because setting it is what fills
    // the line with text. An invalid line means the text is used up.
    for (QTextLine line = layout->createLine(); line.isValid(); line = layout->createLine()) {
        // In a very narrow column the two pads can exceed the width, which would make it zero or
        // negative here.
        line.setLineWidth(std::max(1.0, width));
        line.setPosition(QPointF(0, y));
        y += line.height();
    }
    layout->endLayout();
    return layout;
}

double textHeight(const QTextLayout& layout) {
    return layout.lineCount() == 0 ? 0 : layout.boundingRect().height();
}

// The part of the table on one page: from `top` to `bottom` in table coordinates.
struct Band {
    // Both edges are device pixels measured from the top of the table, not of the page; drawing
    // adds a shift to reach page coordinates.
    double top;
    double bottom;
};

// False as well when the painter's device has no pages, for instance an image; paint() then ends
// after its first page.
bool newPage(QPainter& painter) {
    auto* paged = dynamic_cast<QPagedPaintDevice*>(painter.device());
    return paged && paged->newPage();
}

} // namespace

// paint() takes the device's width and height as its whole page, so the margins have to be set
// before painting starts.
void setMargins(QPagedPaintDevice& device) {
    device.setPageMargins(QMarginsF(15, 15, 10, 10), QPageLayout::Millimeter);
}

// Everything is measured before the table is drawn: scale, text lines, row heights, then the page
// bands. Only then is each band drawn, because a cell's place depends on the final height of all
// rows above it.
void paint(QPainter& painter, const sheet::Layout& layout) {
    QPaintDevice* device = painter.device();
    const QRectF page(QPointF(0, 0), QSizeF(device->width(), device->height()));
    const double dpi = device->logicalDpiY();
    double top = 0;
    if (!layout.title.isEmpty()) {
        QFont title = sheetFont();
        // 40 points in device pixels: at 300 dpi this is 40 * 300 / 72, cut to 166.
        title.setPixelSize(static_cast<int>(40.0 * dpi / 72.0));
        painter.setFont(title);
        const QRectF titleArea(0, 0, page.width(), QFontMetricsF(title, device).height() * 1.6);
        painter.drawText(titleArea, Qt::AlignCenter, layout.title);
        top = titleArea.bottom();
    }
    // Example for the scale below: a table of 1000 by 2000 units on 2000 by 3000 free pixels could
    // use 2 by width and 1.5 by height. A one-page sheet takes 1.5, a flowing one keeps 2 and
    // continues on further pages.
    const double units = std::accumulate(layout.widths.begin(), layout.widths.end(), 0.0);
    const double rowUnits = std::accumulate(layout.heights.begin(), layout.heights.end(), 0.0);
    // Besides avoiding a division by zero, this ensures that there is at least one row, so y[1]
    // exists further down. The title is already drawn at this point.
    if (units <= 0 || rowUnits <= 0)
        return;
    // Grid units to device pixels: the page width; a sheet kept to one page may be smaller.
    const double scale = layout.flowing
                             ? page.width() / units
                             : std::min(page.width() / units, (page.height() - top) / rowUnits);
    // Column edges, one more than there are columns: widths 100 and 300 at scale 2 give 0, 200,
    // 800.
    std::vector<double> x{0};
    for (int w : layout.widths)
        x.push_back(x.back() + w * scale);
    const int rows = static_cast<int>(layout.heights.size());
    // Row heights in pixels, kept apart from the layout because a flowing sheet enlarges them.
    std::vector<double> heights;
    for (int h : layout.heights)
        heights.push_back(h * scale);

    QFont text = sheetFont();
    // The letters take 80 percent of the font height: 30 units at scale 2 give 48 pixels. The
    // lower bound is there because Qt does not accept a pixel size of 0.
    text.setPixelSize(std::max(1, static_cast<int>(layout.fontHeight * scale * 0.8)));
    QFont bold = text;
    bold.setBold(true);
    const double pad = 8 * scale;
    // A span beyond the table ends at its last row: with 5 rows, a cell at row 3 spanning 4 gives
    // min(7, 5) - 1 = 4.
    const auto lastRowOf = [&](const sheet::Cell& c) {
        return std::min(c.row + c.rowSpan, rows) - 1;
    };
    // The right edge is clamped to the table in the same way; the start column has to lie inside
    // it.
    const auto spanX = [&](const sheet::Cell& c) {
        const auto c0 = static_cast<std::size_t>(c.column);
        const std::size_t c1 = std::min(c0 + static_cast<std::size_t>(c.columnSpan), x.size() - 1);
        return std::pair(x[c0], x[c1]);
    };
    // Runs parallel to layout.cells. An entry stays null for a picture and for a cell below the
    // last row, so later code tests it before use.
    std::vector<std::unique_ptr<QTextLayout>> texts(layout.cells.size());
    std::vector<std::size_t> order;
    for (std::size_t i = 0; i < layout.cells.size(); ++i) {
        const sheet::Cell& c = layout.cells[i];
        if (c.isPicture || c.row >= rows)
            continue;
        const auto [left, right] = spanX(c);
        texts[i] = layoutText(c, c.bold ? bold : text, device, right - left - 2 * pad);
        order.push_back(i);
    }
    // A flowing sheet's rows grow until every text fits: the extra height goes to the last
    // row a cell covers, single-row cells first so the taller cells see the grown rows.
    if (layout.flowing) {
        std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
            return layout.cells[a].rowSpan < layout.cells[b].rowSpan;
        });
        for (std::size_t i : order) {
            const sheet::Cell& c = layout.cells[i];
            double have = 0;
            for (int r = c.row; r <= lastRowOf(c); ++r)
                have += heights[static_cast<std::size_t>(r)];
            // The text is drawn half a pad below the cell's top, so one whole pad leaves the same
            // half below it.
            const double want = textHeight(*texts[i]) + pad;
            // Rows only ever grow, so a cell that already fits keeps fitting. A cell over rows of
            // 50 and 80 that wants 150 adds 20 to the second one.
            if (want > have)
                heights[static_cast<std::size_t>(lastRowOf(c))] += want - have;
        }
    }
    // Row edges, one more than there are rows. They must be summed after the growth above, since
    // cellTop and cellBottom read them.
    std::vector<double> y{0};
    for (double h : heights)
        y.push_back(y.back() + h);
    const auto cellTop = [&](const sheet::Cell& c) {
        return y[static_cast<std::size_t>(c.row)];
    };
    const auto cellBottom = [&](const sheet::Cell& c) {
        return y[static_cast<std::size_t>(lastRowOf(c)) + 1];
    };

    // Pages: rows joined by a cell over several of them stay together while they fit a page;
    // a part taller than a page is cut between two lines of its text.
    std::vector<Band> bands;
    // A single band covers the whole table, so no further page is started.
    if (!layout.flowing) {
        bands.push_back({0, y.back()});
    } else {
        // For each row, the first row after the longest cell starting in it; without a spanning
        // cell that is simply the next row.
        std::vector<int> reach(static_cast<std::size_t>(rows));
        for (int r = 0; r < rows; ++r)
            reach[static_cast<std::size_t>(r)] = r + 1;
        for (const sheet::Cell& c : layout.cells)
            if (c.row < rows)
                reach[static_cast<std::size_t>(c.row)] =
                    std::max(reach[static_cast<std::size_t>(c.row)], lastRowOf(c) + 1);
        // Moves a cut at `limit` up to the highest top among the text lines that straddle it. With
        // the limit at 1000, lines at 980 to 1020 and 970 to 1010 give 970. A line starting at or
        // above `from` is ignored, as cutting there would not move the page forward. Pictures do
        // not influence the cut.
        const auto cutAt = [&](double limit, double from) {
            double cut = limit;
            for (std::size_t i = 0; i < layout.cells.size(); ++i) {
                if (!texts[i] || cellTop(layout.cells[i]) >= limit ||
                    cellBottom(layout.cells[i]) <= limit)
                    continue;
                const double origin = cellTop(layout.cells[i]) + pad / 2;
                for (int k = 0; k < texts[i]->lineCount(); ++k) {
                    const QTextLine line = texts[i]->lineAt(k);
                    const double lineTop = origin + line.y();
                    if (lineTop < limit && lineTop + line.height() > limit && lineTop > from)
                        cut = std::min(cut, lineTop);
                }
            }
            return cut;
        };
        // Where the current page starts, in table coordinates; `room` is the height it still
        // offers the table.
        double bandTop = 0;
        double room = page.height() - top;
        // Later pages have no title but give up the height of the first row, which is repeated
        // there.
        const double nextRoom = page.height() - y[1];
        int r = 0;
        while (r < rows) {
            // `end` may grow while the loop runs, so overlapping spans chain together: if row 2
            // reaches 4 and row 3 reaches 6, rows 2 to 5 form one group.
            int end = reach[static_cast<std::size_t>(r)];
            for (int k = r; k < end; ++k)
                end = std::max(end, reach[static_cast<std::size_t>(k)]);
            // The half pixel absorbs rounding. A group that fits only advances `r`; the band is
            // closed when one does not fit.
            if (y[static_cast<std::size_t>(end)] - bandTop <= room + 0.5) {
                r = end;
                continue;
            }
            // When rows before this group are already on the page, the page ends above the group;
            // otherwise the group itself is too tall and is cut inside. With 1000 of room, a group
            // from 700 to 1200 moves the cut to 700. `r` stays, so the rest is measured again
            // against the next page.
            const double cut = y[static_cast<std::size_t>(r)] > bandTop + 0.5
                                   ? y[static_cast<std::size_t>(r)]
                                   : cutAt(bandTop + room, bandTop);
            bands.push_back({bandTop, cut});
            bandTop = cut;
            room = nextRoom;
        }
        // The loop closes a band only on overflow, so the remaining rows are added here.
        bands.push_back({bandTop, y.back()});
    }

    const auto covered = coveredPositions(layout);
    // The line width follows the resolution, 2 pixels at 300 dpi, and is never below 1.
    painter.setPen(QPen(Qt::black, std::max(1.0, dpi / 150.0)));
    // Draws the part of a cell that falls into the band, moved by `shift` onto the page. A cell
    // cut by a page is therefore drawn once per band, each part with a closed border.
    const auto drawCell = [&](std::size_t i, double shift, Band band) {
        const sheet::Cell& c = layout.cells[i];
        const auto [left, right] = spanX(c);
        const QRectF cell(QPointF(left, cellTop(c) + shift), QPointF(right, cellBottom(c) + shift));
        const QRectF shown = cell.intersected(
            QRectF(QPointF(0, band.top + shift), QPointF(page.width(), band.bottom + shift)));
        if (shown.height() <= 0.5)
            return;
        // Saved so that the clip set below does not carry over to the next cell.
        painter.save();
        if (layout.lines)
            painter.drawRect(shown);
        painter.setClipRect(shown.adjusted(-2, -2, 2, 2));
        // The picture is placed by the full cell, not the visible part, so the clip shows matching
        // pieces of it on both sides of a cut.
        if (c.isPicture) {
            drawPicture(painter, cell, c.picture);
        } else if (texts[i]) {
            // Only the lines wholly on this page: a line cut by the page goes to the next one.
            const QPointF origin(left + pad, cellTop(c) + pad / 2);
            for (int k = 0; k < texts[i]->lineCount(); ++k) {
                const QTextLine line = texts[i]->lineAt(k);
                const double lineTop = origin.y() + line.y();
                if (lineTop >= band.top - 0.5 && lineTop + line.height() <= band.bottom + 0.5)
                    line.draw(&painter, origin + QPointF(0, shift));
            }
        }
        painter.restore();
    };
    for (std::size_t b = 0; b < bands.size(); ++b) {
        const Band band = bands[b];
        // The device already has its first page. If another cannot be started, the remaining bands
        // are left out.
        if (b > 0) {
            if (!newPage(painter))
                return;
            // On a following page the first line (the name) comes again above the rest.
            for (std::size_t i = 0; i < layout.cells.size(); ++i)
                if (layout.cells[i].row == 0 && layout.cells[i].rowSpan == 1)
                    drawCell(i, 0, {y[0], y[1]});
            // The table goes on directly below the repeated row.
            top = y[1];
        }
        // For a band starting at 1500 and a repeated row 60 high the shift is -1440, which puts
        // table position 1500 at 60.
        const double shift = top - band.top;
        // Borders of the empty grid positions only; a position where a cell starts or which a cell
        // covers gets its border from drawCell.
        if (layout.lines)
            for (int r = 0; r < rows; ++r)
                for (std::size_t k = 0; k < layout.widths.size(); ++k) {
                    // The row is cut to the band, so a row on another page comes out with no
                    // height and is skipped.
                    const double r0 = std::max(y[static_cast<std::size_t>(r)], band.top);
                    const double r1 = std::min(y[static_cast<std::size_t>(r) + 1], band.bottom);
                    if (r1 - r0 > 0.5 && !covered[static_cast<std::size_t>(r)][k] &&
                        !sheet::cellAt(layout, r, static_cast<int>(k)))
                        painter.drawRect(
                            QRectF(QPointF(x[k], r0 + shift), QPointF(x[k + 1], r1 + shift)));
                }
        for (std::size_t i = 0; i < layout.cells.size(); ++i)
            drawCell(i, shift, band);
    }
}

bool writePdf(const sheet::Layout& layout, const QString& path) {
    QPdfWriter writer(path);
    writer.setPageSize(QPageSize(QPageSize::A4));
    // paint() derives all its sizes from the device, so the resolution must be set before
    // painting.
    writer.setResolution(300);
    writer.setTitle(layout.title);
    setMargins(writer);
    QPainter painter;
    // Starting the painter opens the file, so a path that cannot be written fails here.
    if (!painter.begin(&writer))
        return false;
    paint(painter, layout);
    // The painter has to end first, as this completes the PDF; only then does the file size tell
    // anything.
    return painter.end() && QFile(path).size() > 0;
}

} // namespace sheetpainter
