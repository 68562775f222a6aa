// SPDX-License-Identifier: GPL-3.0-or-later
#include "editor/OccupationLabels.h"

namespace occupation {

// Holds the fixed wording of the occupation page: the type names by stored number, and the field
// labels each type uses. Several types share one column of labels, so the type number is mapped to
// a column first.
const QStringList& typeNames() {
    static const QStringList names = {
        QStringLiteral("请先选择职业类型！"),
        QStringLiteral("政府机关单位人员"),
        QStringLiteral("企业事业单位人员"),
        QStringLiteral("个体、自由职业"),
        QStringLiteral("农林牧渔业"),
        QStringLiteral("打工者"),
        QStringLiteral("部队"),
        QStringLiteral("学生"),
    };
    return names;
}

std::optional<Labels> labelsFor(int type) {
    // Columns: types 0–2, 3, 4, 5, 6, 7.
    static const char16_t* const table[8][6] = {
        {u"单位名称", u"执业场所", u"生产单位", u"打工单位", u"单位名称", u"学校名称"},
        {u"职业", u"职业", u"职业", u"职业/工种", u"职业", u"专业"},
        {u"部门", u"业务范围", u"生产项目", u"工作场所", u"部门", u"届/系"},
        {u"办公室", u"主要产品", u"主要产品", u"自定义", u"自定义", u"班级"},
        {u"领导", u"负责人", u"负责人", u"领导/老板", u"领导", u"领导/老师"},
        {u"同事", u"主要人员", u"主要人员", u"主要人员", u"同事/战友", u"同学"},
        {u"工作内容", u"工作内容", u"工作内容", u"工作内容", u"工作内容", u"专业简介"},
        {u"单位", u"业务", u"业务", u"单位", u"单位", u"学校"},
    };
    if (type < 0 || type > 7)
        return std::nullopt;
    // Types 0 to 2 share column 0, then 3 maps to 1 and 7 to 5, so type 7 reads 学校名称 and the
    // prefix 学校.
    const int column = type <= 2 ? 0 : type - 2;
    auto at = [&](int row) {
        return QString::fromUtf16(table[row][column]);
    };
    // The rows of the table must keep the order of the members of Labels.
    return Labels{at(0), at(1), at(2), at(3), at(4), at(5), at(6), at(7)};
}

} // namespace occupation
