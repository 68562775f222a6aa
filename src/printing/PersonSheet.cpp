// SPDX-License-Identifier: GPL-3.0-or-later
#include "printing/PersonSheet.h"

#include "editor/BirthdaySigns.h"
#include "editor/OccupationLabels.h"
#include "store/OleDate.h"
#include "store/RecordView.h"

#include <QSet>

namespace personsheet {

namespace {

enum class Kind { Normal, Wide, Long };

// Compares the label and not the record field, so a renamed label must be renamed here too: the
// grid shows the field 单位地址 as 地址, and that is the name listed. A label in neither set takes half
// a line.
Kind kindOf(const QString& label) {
    static const QSet<QString> wide{QStringLiteral("工作地址"), QStringLiteral("居住地址"),
                                    QStringLiteral("通讯地址"), QStringLiteral("家庭住址"),
                                    QStringLiteral("地址"),     QStringLiteral("工作内容"),
                                    QStringLiteral("专业简介")};
    static const QSet<QString> longNotes{QStringLiteral("常规备注"), QStringLiteral("个人备注"),
                                         QStringLiteral("职业备注")};
    if (wide.contains(label))
        return Kind::Wide;
    if (longNotes.contains(label))
        return Kind::Long;
    return Kind::Normal;
}

// The birthday, when one is known (neither the null date nor the old 0100-01-01 placeholder).
std::optional<OleDate> knownBirthday(const RecordView& r) {
    const OleDate born = r.value(QStringLiteral("出生日")).value<OleDate>();
    if (born.isNull() || born.date() == QDate(100, 1, 1))
        return std::nullopt;
    return born;
}

} // namespace

// The label has to be looked at as well as the field, because 出生日, 年龄, 生肖 and 星座 all read the one
// field 出生日. Items without a case of their own print the stored value as text.
QString itemValueText(const RecordView& r, const printgrid::Item& item, const QDate& today) {
    const QString& label = item.label;
    if (label == u"婚姻") {
        const int state = r.value(QStringLiteral("婚姻")).toInt();
        return state == 1   ? QStringLiteral("未婚")
               : state == 2 ? QStringLiteral("已婚")
                            : QString();
    }
    if (item.field == u"出生日") {
        const std::optional<OleDate> born = knownBirthday(r);
        if (!born)
            return {};
        if (label == u"出生日")
            return born->text();
        // Only the years are subtracted: born in 1990 and printed in 2024 gives 34, whatever the
        // month.
        if (label == u"年龄")
            return QString::number(today.year() - born->date().year());
        if (label == u"生肖")
            return birthday::zodiacOf(born->date());
        return birthday::constellationOf(born->date());
    }
    if (label == u"职业类型") {
        const int type = r.value(QStringLiteral("职业类型")).toInt();
        // The range is tested before at(), so a stored 0 or 9 prints 未记录 and never indexes the
        // list.
        return type >= 1 && type <= 7 ? occupation::typeNames().at(type) : QStringLiteral("未记录");
    }
    return r.value(item.field).toString();
}

sheet::Layout layout(const RecordView& r, const std::vector<printgrid::Item>& ticked,
                     const QDate& today) {
    sheet::Layout sheet;
    sheet.title = title;
    sheet.flowing = true;
    sheet.widths = {160, 600, 160, 400, 280};
    sheet.heights.assign(6, 55);
    const int gender = r.value(QStringLiteral("性别")).toInt();
    sheet.cells = {
        {0, 0, 1, 1, QStringLiteral("姓名"), true},
        {0, 1, 1, 1, r.value(QStringLiteral("姓名")).toString()},
        {0, 2, 1, 1, QStringLiteral("性别"), true},
        {0, 3, 1, 1,
         gender == 1   ? QStringLiteral("男")
         : gender == 2 ? QStringLiteral("女")
                       : QString()},
    };
    sheet::Cell photo{0, 4, 6, 1};
    photo.isPicture = true;
    photo.picture = r.value(QStringLiteral("照片")).toByteArray();
    sheet.cells.push_back(photo);

    int line = 0; // the last line used
    // Odd after the increment means left, even means right. Starting at 2 makes the first item 3,
    // a left one; the 0 set by wide and long items makes the next item 1, so it also starts a new
    // line.
    int half = 2;
    // Zero can stand for "no merged cell" because index 0 of the cells is the 姓名 label.
    std::vector<std::size_t> rightValue(6, 0); // per line, the merged right value's cell
    auto appendLines = [&](int count) {
        sheet.heights.insert(sheet.heights.end(), static_cast<std::size_t>(count), 55);
        rightValue.insert(rightValue.end(), static_cast<std::size_t>(count), 0);
    };
    auto put = [&](int row, int column, int rowSpan, int columnSpan, const QString& text,
                   bool bold) {
        sheet.cells.push_back({row, column, rowSpan, columnSpan, text, bold});
    };
    for (const printgrid::Item& item : ticked) {
        const QString value = itemValueText(r, item, today);
        switch (kindOf(item.label)) {
        case Kind::Wide: {
            half = 0;
            // Taken before the line moves on: with line at 5, the next one is 6, the first below
            // the photo, where the value can span four columns.
            const bool belowPhoto = line >= 5;
            if (belowPhoto)
                appendLines(1);
            ++line;
            put(line, 0, 1, 1, item.label, true);
            put(line, 1, 1, belowPhoto ? 4 : 3, value, false);
            break;
        }
        case Kind::Long: {
            half = 0;
            const bool belowPhoto = line >= 5;
            // Adds just the lines that the block of three lacks. With line at 4 it covers 5, 6 and
            // 7, of which only 5 exists, so two are added.
            appendLines(line >= 5 ? 3 : line == 4 ? 2 : line == 3 ? 1 : 0);
            ++line;
            put(line, 0, 3, 1, item.label, true);
            put(line, 1, 3, belowPhoto ? 4 : 3, value, false);
            line += 2;
            break;
        }
        case Kind::Normal:
            if (++half % 2 == 1) {
                ++line;
                put(line, 0, 1, 1, item.label, true);
                put(line, 1, 1, 1, value, false);
                if (line > 5) {
                    // Below the photo the right value takes the photo column too, as one box
                    // from the start, so a line without a right item shows no split box.
                    appendLines(1);
                    // The index is noted before put() appends the cell, so it points at the empty
                    // box that a right item may fill later.
                    rightValue[static_cast<std::size_t>(line)] = sheet.cells.size();
                    put(line, 3, 1, 2, QString(), false);
                }
            } else {
                put(line, 2, 1, 1, item.label, true);
                // Fills the box already made below the photo; a second cell there would overlap
                // it.
                if (const std::size_t merged = rightValue[static_cast<std::size_t>(line)])
                    sheet.cells[merged].text = value;
                else
                    put(line, 3, 1, 1, value, false);
            }
            break;
        }
    }
    return sheet;
}

} // namespace personsheet
