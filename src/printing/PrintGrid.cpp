// SPDX-License-Identifier: GPL-3.0-or-later
#include "printing/PrintGrid.h"

#include "editor/OccupationLabels.h"
#include "store/OleDate.h"
#include "store/RecordView.h"

namespace printgrid {

namespace {

// Builds the list of items that can be printed for a person and keeps track of which are ticked.
// candidates() fixes the order and the labels, hasData() tests each one against the record, and
// buildGrid() places them two to a row. Ticks are a flat list in which position p means row p / 2,
// left when p is even and right when it is odd. The functions on ticks all rely on that numbering
// and on the default items holding positions 0 to 2.
bool birthdayKnown(const RecordView& r, bool strict) {
    const OleDate born = r.value(QStringLiteral("出生日")).value<OleDate>();
    if (born.isNull())
        return false;
    // The all mode shows data for any stored date; the other mode also hides the old
    // "no year" placeholder 0100-01-01.
    return !strict || born.date() != QDate(100, 1, 1);
}

bool textFilled(const RecordView& r, const QString& field) {
    return !r.value(field).toString().isEmpty();
}

// The test tells hasData() how to judge the field; the label plays no part in it.
struct Candidate {
    QString label;
    QString field;
    enum Test { Always, Birthday, Text, OccupationType } test;
};

// An occupation type without labels falls back to those of type 0. That entry must exist, because
// it is dereferenced on every call, even when the given type has labels. The order of the pushes
// is the order on the page and on the sheet.
std::vector<Candidate> candidates(int occupationType) {
    const occupation::Labels labels =
        occupation::labelsFor(occupationType).value_or(*occupation::labelsFor(0));
    std::vector<Candidate> list{
        {QStringLiteral("星级"), QStringLiteral("星级"), Candidate::Always},
        {QStringLiteral("婚姻"), QStringLiteral("婚姻"), Candidate::Always}};
    // Four items read one field, so they appear or vanish together.
    for (const char16_t* label : {u"出生日", u"年龄", u"生肖", u"星座"})
        list.push_back({QString::fromUtf16(label), QStringLiteral("出生日"), Candidate::Birthday});
    const char16_t* const personal[] = {
        u"英文名",    u"网名",     u"昵称",     u"称呼称谓",  u"与己关系",  u"居住地址",
        u"工作地址",  u"通讯地址", u"常规备注", u"身高体重",  u"爱好",      u"特长",
        u"学历",      u"毕业院校", u"配偶",     u"家庭成员",  u"家庭住址",  u"国家地区",
        u"家址邮编",  u"家庭电话", u"家庭传真", u"移动电话1", u"移动电话2", u"QQ1",
        u"QQ2",       u"MSN",      u"UC",       u"个人电邮1", u"个人电邮2", u"个人主页1",
        u"个人主页2", u"个人备注"};
    for (const char16_t* field : personal)
        list.push_back({QString::fromUtf16(field), QString::fromUtf16(field), Candidate::Text});
    list.push_back(
        {QStringLiteral("职业类型"), QStringLiteral("职业类型"), Candidate::OccupationType});
    // Here the record field comes first and the label second, the reverse of Candidate; the loop
    // below swaps them.
    const std::pair<QString, QString> work[] = {
        {QStringLiteral("单位名称"), labels.unitName},
        {QStringLiteral("单位地址"), QStringLiteral("地址")},
        {QStringLiteral("单位邮编"), QStringLiteral("邮编")},
        {QStringLiteral("职业"), labels.occupation},
        {QStringLiteral("职位"), QStringLiteral("职位")},
        {QStringLiteral("部门"), labels.department},
        {QStringLiteral("办公室"), labels.office},
        {QStringLiteral("领导"), labels.leader},
        {QStringLiteral("同事"), labels.colleagues},
        {QStringLiteral("工作内容"), labels.workContent},
    };
    for (const auto& [field, label] : work)
        list.push_back({label, field, Candidate::Text});
    for (const char16_t* channel :
         {u"电话1", u"电话2", u"传真1", u"传真2", u"电邮1", u"电邮2", u"主页1", u"主页2"}) {
        const QString rest = QString::fromUtf16(channel);
        // The label takes its prefix from the occupation, while the record field begins with 单位
        // for every type.
        list.push_back({labels.prefix + rest, QStringLiteral("单位") + rest, Candidate::Text});
    }
    list.push_back({QStringLiteral("职业备注"), QStringLiteral("职业备注"), Candidate::Text});
    return list;
}

bool hasData(const Candidate& c, const RecordView& r, bool strictBirthday) {
    switch (c.test) {
    case Candidate::Always:
        return true;
    case Candidate::Birthday:
        return birthdayKnown(r, strictBirthday);
    case Candidate::OccupationType:
        return r.value(c.field).toInt() != 0;
    case Candidate::Text:
        break;
    }
    return textFilled(r, c.field);
}

} // namespace

// An item's number decides its place, so leaving one out moves all later items up by half a row.
// In the non-empty mode the birthday test is strict as well.
std::vector<Row> buildGrid(const RecordView& record, bool allMode) {
    std::vector<Row> rows{
        {Item{QStringLiteral("姓名"), QStringLiteral("姓名"), Status::Default},
         Item{QStringLiteral("性别"), QStringLiteral("性别"), Status::Default}},
        {Item{QStringLiteral("照片"), QStringLiteral("照片"), Status::Default}, std::nullopt},
    };
    // The three default items hold numbers 1 to 3. The first candidate becomes 4 and lands to the
    // right of 照片; number 5 opens the third row.
    int counter = 3;
    for (const Candidate& c : candidates(record.value(QStringLiteral("职业类型")).toInt())) {
        const bool data = hasData(c, record, !allMode);
        if (!allMode && !data)
            continue;
        const Item item{c.label, c.field, data ? Status::HasData : Status::NoData};
        // Odd numbers open a row on the left, even ones take the right half.
        if (++counter % 2 == 1)
            rows.push_back({item, std::nullopt});
        else
            rows.back().right = item;
    }
    return rows;
}

Ticks defaultTicks(const std::vector<Row>& rows) {
    Ticks ticks(rows.size() * 2, false);
    for (std::size_t p = 0; p < ticks.size(); ++p)
        ticks[p] = isDefaultPosition(p);
    return ticks;
}

// Ticks are carried over by position, not by item. Positions beyond the end of the saved list stay
// unticked, and a saved tick on an empty half is dropped.
Ticks applySelection(const std::vector<Row>& rows, const Ticks& saved) {
    Ticks ticks = defaultTicks(rows);
    for (std::size_t p = 3; p < ticks.size() && p < saved.size(); ++p) {
        const Row& row = rows[p / 2];
        if (p % 2 == 0 ? row.left.has_value() : row.right.has_value())
            ticks[p] = saved[p];
    }
    return ticks;
}

// Starts at 3 because the default items are already ticked; empty halves stay unticked.
Ticks allTicks(const std::vector<Row>& rows) {
    Ticks ticks = defaultTicks(rows);
    for (std::size_t p = 3; p < ticks.size(); ++p) {
        const Row& row = rows[p / 2];
        const std::optional<Item>& item = p % 2 == 0 ? row.left : row.right;
        ticks[p] = item && !item->label.isEmpty();
    }
    return ticks;
}

// Position 3 is the first after the defaults, which the sheet prints by itself. Both lengths are
// checked, so a tick list that does not match the rows cannot read past either.
std::vector<Item> tickedItems(const std::vector<Row>& rows, const Ticks& ticks) {
    std::vector<Item> items;
    for (std::size_t p = 3; p < ticks.size() && p / 2 < rows.size(); ++p) {
        const std::optional<Item>& item = p % 2 == 0 ? rows[p / 2].left : rows[p / 2].right;
        if (ticks[p] && item)
            items.push_back(*item);
    }
    return items;
}

} // namespace printgrid
