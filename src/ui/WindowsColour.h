// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QColor>

// Colours as the settings file keeps them: 0x00BBGGRR.
inline QColor colourOfValue(int value) {
    return QColor(value & 0xff, (value >> 8) & 0xff, (value >> 16) & 0xff);
}
inline int valueOfColour(const QColor& colour) {
    return colour.red() | (colour.green() << 8) | (colour.blue() << 16);
}
