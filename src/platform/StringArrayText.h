// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <QStringList>
#include <optional>

// The text form of a list of strings as the desktop's settings tool prints and reads it:
// ['a.desktop', 'b.desktop'], "@as []" for none.
namespace stringarraytext {

// Nothing when the text is not such a list.
std::optional<QStringList> parse(const QString& text);
QString format(const QStringList& items);

} // namespace stringarraytext
