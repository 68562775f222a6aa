// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QIcon>
#include <QList>
#include <QString>

// The pictures the program carries, drawn at start rather than stored, so they are sharp at
// every size.
namespace appicons {

QIcon programIcon();
// The tree's strip: 0 male, 1 male selected, 2 female, 3 female selected, 4 group,
// 5 group selected, 6 opened group, 7 opened group selected.
QIcon treeIcon(int index);
// The toolbar's strip: 0 新建, 1 打开, 2 隐藏, 3 搜索, 4 设置, 5 打印, 6 工具, 7 帮助, 8 退出.
QIcon toolbarIcon(int index);

// The reminder lists' strip: 0 gender unknown, 1 male, 2 female.
QIcon genderIcon(int gender);
// Page 一般信息's sign of the plans: a calendar leaf, marked red when a plan needs attention.
QPixmap plansPicture(bool due);
// Page 一般信息's sign of a customer: a coin when the person is one, a faint outline when not.
QPixmap customerPicture(bool customer);

// Writes the icon library (the program icon in ICO form, 16 to 256 pixels) to `path`.
bool writeIconLibrary(const QString& path);

} // namespace appicons
