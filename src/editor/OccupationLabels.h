// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <QStringList>
#include <optional>

// The occupation types of the 职业信息 page and the labels each gives to the shared fields.
namespace occupation {

// The eight entries of 职业类型组合框; the index is the stored 职业类型.
const QStringList& typeNames();

struct Labels {
    QString unitName;    // 单位名称标签
    QString occupation;  // 单位职业标签
    QString department;  // 单位部门标签
    QString office;      // 单位办公室标签
    QString leader;      // 单位领导标签
    QString colleagues;  // 单位同事标签
    QString workContent; // 单位工作内容标签
    QString prefix;      // of the unit channel captions: 单位, 业务 or 学校
};

// The labels of type t; nothing for a value outside 0–7 (which changes nothing).
std::optional<Labels> labelsFor(int type);

} // namespace occupation
