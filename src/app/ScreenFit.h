// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QRect>
#include <QSize>

// Whether the main window fits the screen, and the start-up question when it does not.
namespace screenfit {

// The smallest client area in which the tree, the page tabs and the status bar all stay in
// view; the pages scroll inside it.
QSize minimumWindowSize();
// Whether a window of `minimum` client size, with the title bar and frame of a desktop window,
// fits the screen's `available` area.
bool fits(const QSize& minimum, const QRect& available);
// The normal (not maximised) place of the window: the available area less the frame, at least
// `minimum`.
QRect normalGeometry(const QSize& minimum, const QRect& available);
// Asks whether to go on on a screen the window cannot fit (是 is the default); true to go on.
bool askToRunOnSmallScreen();

} // namespace screenfit
