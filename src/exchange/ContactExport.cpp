// SPDX-License-Identifier: GPL-3.0-or-later
#include "exchange/ContactExport.h"

#include "editor/OccupationLabels.h"
#include "exchange/CsvFormat.h"
#include "platform/TextCodec.h"
#include "platform/WholeFile.h"
#include "store/ContactDatabase.h"
#include "store/ContactSchema.h"
#include "store/OleDate.h"
#include "store/RecordStore.h"

namespace contactexport {

namespace {

// Turns contact records into a table of texts and the table into CSV bytes. items() fixes the
// columns and their order, itemsNamed() narrows them to the chosen ones, rowsOf() walks the scope
// and asks valueOf() for each cell, and csvBytes() and writeCsv() take the finished rows. An
// item's number is both the field's position in the record and the case picked in valueOf(), so
// the two must change together. This text stands in for codes and dates that have no meaning to
// show.
const QString unknown = QStringLiteral("未知");

QString birthdayText(const RecordView& record) {
    // Day zero of OLE dates, 1899-12-30, counts as no birthday. The comparison is made on the
    // formatted text, so a new format in OleDate::text() must be followed here, or the age is
    // reckoned from 1899 as well.
    const OleDate born = record.valueAt(3).value<OleDate>();
    const QString text = born.text();
    return text == QStringLiteral("1899年12月30日") ? unknown : text;
}

} // namespace

const std::vector<Item>& items() {
    // Built on the first call and kept, so the returned reference stays valid.
    static const std::vector<Item> list = [] {
        std::vector<Item> all{{QStringLiteral("姓名"), 1},
                              {QStringLiteral("性别"), 2},
                              {QStringLiteral("年龄"), ageItem},
                              {QStringLiteral("公历生日"), 3}};
        const char16_t* const rest[] = {
            u"婚姻",      u"英文名",    u"网名",      u"昵称",      u"身高体重",  u"爱好",
            u"特长",      u"学历",      u"毕业院校",  u"配偶",      u"家庭成员",  u"国家地区",
            u"家庭邮编",  u"家庭住址",  u"称呼称谓",  u"与己关系",  u"居住地址",  u"工作地址",
            u"通讯地址",  u"家庭电话",  u"家庭传真",  u"移动电话1", u"移动电话2", u"个人电邮1",
            u"个人电邮2", u"QQ1",       u"QQ2",       u"MSN",       u"UC",        u"个人主页1",
            u"个人主页2", u"职业类型",  u"单位名称",  u"单位邮编",  u"单位地址",  u"职业",
            u"职位",      u"部门",      u"办公室",    u"领导",      u"同事",      u"工作内容",
            u"单位电话1", u"单位电话2", u"单位传真1", u"单位传真2", u"单位电邮1", u"单位电邮2",
            u"单位主页1", u"单位主页2"};
        // Numbers run on from 婚姻 = 6 to 单位主页2 = 55, with 职业类型 at 37. A text inserted or moved in
        // the list shifts the field read for those after it.
        int number = 6;
        for (const char16_t* text : rest)
            all.push_back({QString::fromUtf16(text), number++});
        return all;
    }();
    return list;
}

std::vector<Item> itemsNamed(const QStringList& texts) {
    std::vector<Item> chosen;
    // Looping over the items rather than the texts gives list order, and one column even when a
    // text is given twice.
    for (const Item& item : items())
        if (texts.contains(item.text))
            chosen.push_back(item);
    return chosen;
}

QString valueOf(const RecordView& record, int number, const QDate& today) {
    switch (number) {
    case 2: {
        static const QStringList genders{unknown, QStringLiteral("男"), QStringLiteral("女")};
        // An index outside the list falls back to the default, as does a value that is no number,
        // since toInt() then gives 0.
        return genders.value(record.valueAt(2).toInt(), unknown);
    }
    case ageItem: {
        const OleDate born = record.valueAt(3).value<OleDate>();
        // The difference of the year numbers, month and day left aside: born in 2000 and today in
        // 2024 gives 24.
        return birthdayText(record) == unknown ? unknown
                                               : QString::number(today.year() - born.date().year());
    }
    case 3:
        return birthdayText(record);
    case 6: {
        static const QStringList states{unknown, QStringLiteral("未婚"), QStringLiteral("已婚")};
        return states.value(record.valueAt(6).toInt(), unknown);
    }
    case 37: {
        const int type = record.valueAt(37).toInt();
        // at() must not be given an index outside the list, so the range is tested first.
        return type >= 1 && type <= 7 ? occupation::typeNames().at(type) : unknown;
    }
    default:
        return record.valueAt(number).toString();
    }
}

std::vector<QStringList> rowsOf(RecordStore& store, const std::vector<int>& scope,
                                const std::vector<Item>& chosen, const QDate& today,
                                const std::function<void(int done, int total)>& progress) {
    std::vector<QStringList> rows;
    if (chosen.empty())
        return rows; // nothing ticked: an empty file
    QStringList header;
    for (const Item& item : chosen)
        header << item.text;
    rows.push_back(header);
    const TableReader table = store.table(ContactDatabase::alias());
    // The first record of each number, found in one pass over the table.
    QHash<int, int> firstRecord;
    for (int n = 1; n <= table.count(); ++n) {
        const int number = table.at(n).integer(contact::itemNumber);
        // insert() alone would replace the earlier position. Numbers 5, 7, 5 at positions 1 to 3
        // give 5 → 1 and 7 → 2.
        if (!firstRecord.contains(number))
            firstRecord.insert(number, n);
    }
    const auto total = static_cast<int>(scope.size());
    for (int k = 0; k < total; ++k) {
        const auto found = firstRecord.constFind(scope[static_cast<std::size_t>(k)]);
        // A number without a record adds no row but still counts as done below, so progress
        // reaches the total.
        if (found != firstRecord.constEnd()) {
            const RecordView record = table.at(*found);
            QStringList row;
            for (const Item& item : chosen)
                row << valueOf(record, item.number, today);
            rows.push_back(row);
        }
        // For 1200 entries this reports 500, 1000 and 1200; an empty scope reports nothing.
        if (progress && ((k + 1) % 500 == 0 || k + 1 == total))
            progress(k + 1, total);
    }
    return rows;
}

QByteArray csvBytes(const std::vector<QStringList>& rows, textcodec::Encoding encoding) {
    QStringList lines;
    lines.reserve(static_cast<qsizetype>(rows.size()));
    for (const QStringList& row : rows)
        lines << csv::line(row);
    return textcodec::encodeText(lines.join(QStringLiteral("\r\n")), encoding);
}

bool writeCsv(const QString& path, const std::vector<QStringList>& rows, QString* error,
              textcodec::Encoding encoding) {
    return wholefile::write(path, csvBytes(rows, encoding), error);
}

} // namespace contactexport
