#include "printing/SheetPainter.h"

#include <QFile>
#include <QImage>
#include <QPageLayout>
#include <QPainter>
#include <QPdfWriter>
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
    for (const sheet::Cell& c : layout.cells)
        for (int r = c.row; r < c.row + c.rowSpan && r < static_cast<int>(covered.size()); ++r)
            for (int k = c.column;
                 k < c.column + c.columnSpan && k < static_cast<int>(layout.widths.size()); ++k)
                if (r != c.row || k != c.column)
                    covered[static_cast<std::size_t>(r)][static_cast<std::size_t>(k)] = true;
    return covered;
}

void drawPicture(QPainter& painter, const QRectF& area, const QByteArray& bytes) {
    QImage image;
    if (bytes.isEmpty() || !image.loadFromData(bytes))
        return;
    // Scaled to fit, its proportions kept, in the middle of the cell.
    const QSizeF size = QSizeF(image.size()).scaled(area.size() * 0.96, Qt::KeepAspectRatio);
    const QRectF target(area.center() - QPointF(size.width() / 2, size.height() / 2), size);
    painter.drawImage(target, image);
}

} // namespace

void setMargins(QPagedPaintDevice& device) {
    device.setPageMargins(QMarginsF(15, 15, 10, 10), QPageLayout::Millimeter);
}

void paint(QPainter& painter, const sheet::Layout& layout) {
    const QRectF page(QPointF(0, 0), QSizeF(painter.device()->width(), painter.device()->height()));
    const double dpi = painter.device()->logicalDpiY();
    double top = 0;
    if (!layout.title.isEmpty()) {
        QFont title = sheetFont();
        title.setPixelSize(static_cast<int>(40.0 * dpi / 72.0));
        painter.setFont(title);
        const QRectF titleArea(0, 0, page.width(), QFontMetricsF(title).height() * 1.6);
        painter.drawText(titleArea, Qt::AlignCenter, layout.title);
        top = titleArea.bottom();
    }
    const double units = std::accumulate(layout.widths.begin(), layout.widths.end(), 0.0);
    const double rows = std::accumulate(layout.heights.begin(), layout.heights.end(), 0.0);
    if (units <= 0 || rows <= 0)
        return;
    // Grid units to device pixels: the page width, or less when the table would be too tall.
    const double scale = std::min(page.width() / units, (page.height() - top) / rows);
    std::vector<double> x{0}, y{top};
    for (int w : layout.widths)
        x.push_back(x.back() + w * scale);
    for (int h : layout.heights)
        y.push_back(y.back() + h * scale);
    auto area = [&](int row, int column, int rowSpan, int columnSpan) {
        const auto r0 = static_cast<std::size_t>(row), c0 = static_cast<std::size_t>(column);
        const std::size_t r1 = std::min(r0 + static_cast<std::size_t>(rowSpan), y.size() - 1);
        const std::size_t c1 = std::min(c0 + static_cast<std::size_t>(columnSpan), x.size() - 1);
        return QRectF(QPointF(x[c0], y[r0]), QPointF(x[c1], y[r1]));
    };

    QFont text = sheetFont();
    text.setPixelSize(std::max(1, static_cast<int>(layout.fontHeight * scale * 0.8)));
    QFont bold = text;
    bold.setBold(true);
    painter.setPen(QPen(Qt::black, std::max(1.0, dpi / 150.0)));
    if (layout.lines) {
        const auto covered = coveredPositions(layout);
        for (std::size_t r = 0; r < layout.heights.size(); ++r)
            for (std::size_t k = 0; k < layout.widths.size(); ++k)
                if (!covered[r][k] &&
                    !sheet::cellAt(layout, static_cast<int>(r), static_cast<int>(k)))
                    painter.drawRect(area(static_cast<int>(r), static_cast<int>(k), 1, 1));
    }
    const double pad = 8 * scale;
    for (const sheet::Cell& c : layout.cells) {
        const QRectF cell = area(c.row, c.column, c.rowSpan, c.columnSpan);
        if (layout.lines)
            painter.drawRect(cell);
        if (c.isPicture) {
            drawPicture(painter, cell, c.picture);
            continue;
        }
        painter.setFont(c.bold ? bold : text);
        painter.drawText(cell.adjusted(pad, pad / 2, -pad, -pad / 2),
                         Qt::AlignLeft | Qt::AlignVCenter | Qt::TextWordWrap, c.text);
    }
}

bool writePdf(const sheet::Layout& layout, const QString& path) {
    QPdfWriter writer(path);
    writer.setPageSize(QPageSize(QPageSize::A4));
    writer.setResolution(300);
    writer.setTitle(layout.title);
    setMargins(writer);
    QPainter painter;
    if (!painter.begin(&writer))
        return false;
    paint(painter, layout);
    return painter.end() && QFile(path).size() > 0;
}

} // namespace sheetpainter
