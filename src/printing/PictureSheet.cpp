// SPDX-License-Identifier: GPL-3.0-or-later
#include "printing/PictureSheet.h"

#include <QFile>
#include <QImage>

namespace picturesheet {

// Checks how many pictures are ticked, then lays out one to eight of them in a grid chosen by
// their number. Each cell carries the file's bytes and its path, so unreadable() can later name
// the files that give no image. A count outside the range yields an empty layout.
std::optional<QString> refusal(int ticked) {
    if (ticked == 0)
        return QStringLiteral("没有图片被选择，请选择要打印的图片。");
    if (ticked > maxPictures)
        return QStringLiteral("每次最多可选择8张图片打印，请您重新选择。");
    return std::nullopt;
}

sheet::Layout layout(const QStringList& pictures) {
    struct Shape {
        int rows, columns, height, width;
    };
    // Entry k - 1 serves k pictures. The sizes divide an area of 950 by 1350: four rows get 1350 /
    // 4, cut to 337.
    static const Shape shapes[maxPictures] = {{1, 1, 1350, 950}, {2, 1, 675, 950}, {3, 1, 450, 950},
                                              {2, 2, 675, 475},  {3, 2, 450, 475}, {3, 2, 450, 475},
                                              {4, 2, 337, 475},  {4, 2, 337, 475}};
    sheet::Layout sheet;
    const auto k = static_cast<int>(pictures.size());
    if (k < 1 || k > maxPictures)
        return sheet;
    const Shape& s = shapes[k - 1];
    sheet.widths.assign(static_cast<std::size_t>(s.columns), s.width);
    sheet.heights.assign(static_cast<std::size_t>(s.rows), s.height);
    sheet.lines = false;
    for (int i = 0; i < k; ++i) {
        sheet::Cell cell{i / s.columns, i % s.columns};
        // Five pictures: the fifth takes both cells of the last line.
        if (k == 5 && i == 4)
            cell.columnSpan = 2;
        cell.isPicture = true;
        QFile file(pictures[i]);
        if (file.open(QIODevice::ReadOnly))
            cell.picture = file.readAll();
        // The path is kept even when the file did not open, for unreadable() to report.
        cell.text = pictures[i];
        sheet.cells.push_back(cell);
    }
    return sheet;
}

QStringList unreadable(const sheet::Layout& layout) {
    QStringList paths;
    for (const sheet::Cell& cell : layout.cells)
        if (cell.isPicture && QImage::fromData(cell.picture).isNull())
            paths << cell.text;
    return paths;
}

// A slot takes 100 + 40 + 25, but the last has no spacer, hence the added 25: width 305 gives 330
// / 165 = 2.
int slotsPerRow(int width) {
    return (width + 25) / 165;
}

} // namespace picturesheet
