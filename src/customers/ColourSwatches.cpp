// SPDX-License-Identifier: GPL-3.0-or-later
#include "customers/ColourSwatches.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QGridLayout>
#include <QToolButton>

namespace {

// Builds a hidden frame with a grid of colour buttons, which is shown on request and reports the
// colour picked. A position in this table is at once the button's id in the group, its cell in the
// grid and its index in colours(), so these stay in step only if all are filled in table order. A
// click and choose() end in the same handler, which hides the frame and emits chosen().
const QRgb swatchColours[] = {0xff0000, 0xff8000, 0xffc000, 0xffff00, 0x80c000, 0x00a000,
                              0x008080, 0x00c0c0, 0x0070c0, 0x0000ff, 0x4040a0, 0x8000c0,
                              0xc000c0, 0xff60a0, 0x804000, 0x606060, 0xa0a0a0, 0x000000};
constexpr int columns = 6;

} // namespace

ColourSwatches::ColourSwatches(QWidget* parent) : QFrame(parent) {
    setObjectName(QStringLiteral("客户评估颜色选择器"));
    setFrameShape(QFrame::Box);
    setAutoFillBackground(true);
    auto* grid = new QGridLayout(this);
    grid->setContentsMargins(4, 4, 4, 4);
    grid->setSpacing(3);
    group_ = new QButtonGroup(this);
    group_->setExclusive(true);
    int i = 0;
    for (QRgb rgb : swatchColours) {
        auto* swatch = new QToolButton(this);
        swatch->setCheckable(true);
        swatch->setFixedSize(22, 22);
        swatch->setStyleSheet(QStringLiteral("QToolButton { background: %1; border: 1px solid "
                                             "#888; } QToolButton:checked { border: 2px solid "
                                             "#000; }")
                                  .arg(QColor(rgb).name()));
        group_->addButton(swatch, i);
        // Fills the grid row by row: entry 8 goes to row 8 / 6 = 1, column 8 % 6 = 2.
        grid->addWidget(swatch, i / columns, i % columns);
        ++i;
    }
    // idClicked comes from clicks, not from setChecked(), so marking a swatch in present() emits
    // nothing. The frame is hidden first, so it is already gone if a receiver opens a dialog.
    connect(group_, &QButtonGroup::idClicked, this, [this](int id) {
        hide();
        emit chosen(QColor(swatchColours[id]));
    });
    hide();
}

QList<QColor> ColourSwatches::colours() const {
    QList<QColor> list;
    for (QRgb rgb : swatchColours)
        list << QColor(rgb);
    return list;
}

void ColourSwatches::present(const QColor& current, const QPoint& at) {
    const QList<QColor> list = colours();
    // Rebuilding the colour from its RGB value drops any transparency and other colour model,
    // either of which would make the comparison fail.
    const qsizetype index = list.indexOf(QColor(current.rgb()));
    if (index >= 0) {
        group_->button(static_cast<int>(index))->setChecked(true);
    } else if (QAbstractButton* checked = group_->checkedButton()) {
        // An exclusive group does not let its checked button be unchecked, so exclusivity is
        // lifted for a moment.
        group_->setExclusive(false);
        checked->setChecked(false);
        group_->setExclusive(true);
    }
    adjustSize();
    move(at);
    show();
    raise();
}

void ColourSwatches::choose(int index) {
    // The index must be that of a table entry, as button() returns null for an unknown id.
    group_->button(index)->click();
}
