// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/ScreenFit.h"

#include "platform/Dialogs.h"

namespace screenfit {

namespace {
// Room for a window manager's title bar and borders around the client area.
constexpr QSize frameAllowance(8, 40);
} // namespace

QSize minimumWindowSize() {
    return {780, 480};
}

bool fits(const QSize& minimum, const QRect& available) {
    // For the 780×480 minimum this gives 788×520, so an available area of 1024×768 passes and one
    // of 800×500 fails on height.
    const QSize needed = minimum + frameAllowance;
    return available.width() >= needed.width() && available.height() >= needed.height();
}

QRect normalGeometry(const QSize& minimum, const QRect& available) {
    // 1920×1040 available gives 1912×1000. 700×500 gives 692×460, which the minimum raises to
    // 780×480.
    const QSize size = (available.size() - frameAllowance).expandedTo(minimum);
    QRect placed(available.topLeft(), size);
    // A window too large for the area keeps the top-left corner, as centring would push its title
    // bar off the screen.
    if (size.width() <= available.width() && size.height() <= available.height())
        placed.moveCenter(available.center());
    return placed;
}

bool askToRunOnSmallScreen() {
    return dialogs().askQuestionYesFirst(
        QStringLiteral("屏幕分辨率设置过低，运行本软件需要1024×768像素以上分辨率\r\n"
                       "才能显示全部界面，请问是否继续？"),
        questionCaption());
}

} // namespace screenfit
