// SPDX-License-Identifier: GPL-3.0-or-later
#include "store/ContactSchema.h"

#include <algorithm>

#include "store/RecordStore.h"

namespace contact {

// Defines the layout of the contacts table and the lookups that rest on its numbering fields. The
// field list feeds table creation, while the other functions read the finished table through the
// field name constants. Some work on the store and its current record, others on a reader with
// record numbers passed in or returned. Lookups by tree position count on the table being in tree
// order and search when it is not. Lookups by item number expect several records to share one
// number.
const FieldList& fields() {
    // Built on the first call and kept for the life of the program, so the returned reference
    // stays valid. The names must match the field name constants in the header, character for
    // character, because the lookups below go by those. Text widths count GBK bytes: 30 is room
    // for 15 Chinese characters. An entry that names no role is Plain; only the two tree position
    // fields carry one.
    static const FieldList list = {
        {QStringLiteral("姓名"), FieldType::Text, 30},
        {QStringLiteral("性别"), FieldType::Integer, 0},
        {QStringLiteral("出生日"), FieldType::DateTime, 0},
        {QStringLiteral("显示农历"), FieldType::Logical, 0},
        {QStringLiteral("生日准确"), FieldType::Logical, 0},
        {QStringLiteral("婚姻"), FieldType::Integer, 0},
        {QStringLiteral("英文名"), FieldType::Text, 30},
        {QStringLiteral("网名"), FieldType::Text, 30},
        {QStringLiteral("昵称"), FieldType::Text, 30},
        {QStringLiteral("身高体重"), FieldType::Text, 40},
        {QStringLiteral("爱好"), FieldType::Text, 60},
        {QStringLiteral("特长"), FieldType::Text, 60},
        {QStringLiteral("学历"), FieldType::Text, 60},
        {QStringLiteral("毕业院校"), FieldType::Text, 60},
        {QStringLiteral("配偶"), FieldType::Text, 20},
        {QStringLiteral("家庭成员"), FieldType::Text, 60},
        {QStringLiteral("国家地区"), FieldType::Text, 20},
        {QStringLiteral("家址邮编"), FieldType::Text, 20},
        {QStringLiteral("家庭住址"), FieldType::Text, 120},
        {QStringLiteral("称呼称谓"), FieldType::Text, 70},
        {QStringLiteral("与己关系"), FieldType::Text, 70},
        {QStringLiteral("居住地址"), FieldType::Text, 120},
        {QStringLiteral("工作地址"), FieldType::Text, 120},
        {QStringLiteral("通讯地址"), FieldType::Text, 120},
        {QStringLiteral("家庭电话"), FieldType::Text, 30},
        {QStringLiteral("家庭传真"), FieldType::Text, 30},
        {QStringLiteral("移动电话1"), FieldType::Text, 30},
        {QStringLiteral("移动电话2"), FieldType::Text, 30},
        {QStringLiteral("个人电邮1"), FieldType::Text, 60},
        {QStringLiteral("个人电邮2"), FieldType::Text, 60},
        {QStringLiteral("QQ1"), FieldType::Text, 30},
        {QStringLiteral("QQ2"), FieldType::Text, 30},
        {QStringLiteral("MSN"), FieldType::Text, 30},
        {QStringLiteral("UC"), FieldType::Text, 30},
        {QStringLiteral("个人主页1"), FieldType::Text, 60},
        {QStringLiteral("个人主页2"), FieldType::Text, 60},
        {QStringLiteral("职业类型"), FieldType::Integer, 0},
        {QStringLiteral("单位名称"), FieldType::Text, 80},
        {QStringLiteral("单位邮编"), FieldType::Text, 20},
        {QStringLiteral("单位地址"), FieldType::Text, 80},
        {QStringLiteral("职业"), FieldType::Text, 60},
        {QStringLiteral("职位"), FieldType::Text, 60},
        {QStringLiteral("部门"), FieldType::Text, 60},
        {QStringLiteral("办公室"), FieldType::Text, 60},
        {QStringLiteral("领导"), FieldType::Text, 60},
        {QStringLiteral("同事"), FieldType::Text, 60},
        {QStringLiteral("工作内容"), FieldType::Text, 80},
        {QStringLiteral("单位电话1"), FieldType::Text, 30},
        {QStringLiteral("单位电话2"), FieldType::Text, 30},
        {QStringLiteral("单位传真1"), FieldType::Text, 30},
        {QStringLiteral("单位传真2"), FieldType::Text, 30},
        {QStringLiteral("单位电邮1"), FieldType::Text, 60},
        {QStringLiteral("单位电邮2"), FieldType::Text, 60},
        {QStringLiteral("单位主页1"), FieldType::Text, 60},
        {QStringLiteral("单位主页2"), FieldType::Text, 60},
        {QStringLiteral("图片资料"), FieldType::Memo, 0},
        {QStringLiteral("声音资料"), FieldType::Memo, 0},
        {QStringLiteral("视频资料"), FieldType::Memo, 0},
        {QStringLiteral("其它资料"), FieldType::Memo, 0},
        {QStringLiteral("常规备注"), FieldType::Memo, 0},
        {QStringLiteral("个人备注"), FieldType::Memo, 0},
        {QStringLiteral("职业备注"), FieldType::Memo, 0},
        {QStringLiteral("项目名称"), FieldType::Text, 30},
        {QStringLiteral("照片"), FieldType::Bytes, 0},
        {QStringLiteral("项目级索"), FieldType::Double, 0},
        {QStringLiteral("项目编号"), FieldType::Integer, 0},
        {QStringLiteral("项目索引"), FieldType::Integer, 0, FieldRole::Position},
        {QStringLiteral("父项索引"), FieldType::Integer, 0, FieldRole::ParentPosition},
        {QStringLiteral("图片索引"), FieldType::Integer, 0},
        {QStringLiteral("选中图片索引"), FieldType::Integer, 0},
        {QStringLiteral("展开项目"), FieldType::Logical, 0},
        {QStringLiteral("剪切项目"), FieldType::Logical, 0},
        {QStringLiteral("临时操作"), FieldType::Logical, 0},
        {QStringLiteral("复制索引"), FieldType::Text, 20},
        {QStringLiteral("复制父项"), FieldType::Text, 20},
        {QStringLiteral("星级"), FieldType::Integer, 0},
        {QStringLiteral("职权级别"), FieldType::Text, 40},
        {QStringLiteral("商业收入"), FieldType::Text, 30},
        {QStringLiteral("技术级别"), FieldType::Text, 30},
        {QStringLiteral("人际能量"), FieldType::Text, 30},
        {QStringLiteral("诚信级别"), FieldType::Text, 30},
        {QStringLiteral("助人级别"), FieldType::Text, 30},
        {QStringLiteral("债务级别"), FieldType::Text, 30},
        {QStringLiteral("违法风险"), FieldType::Text, 30},
        {QStringLiteral("关系级别"), FieldType::Text, 30},
        {QStringLiteral("我的意向"), FieldType::Text, 20},
        {QStringLiteral("事件提醒"), FieldType::Memo, 0},
        {QStringLiteral("事件历史"), FieldType::Memo, 0},
        {QStringLiteral("客户类别"), FieldType::Text, 30},
        {QStringLiteral("客户评估"), FieldType::Text, 100},
        {QStringLiteral("客户概况"), FieldType::Memo, 0},
        {QStringLiteral("需求商品"), FieldType::Memo, 0},
        {QStringLiteral("经销商品"), FieldType::Memo, 0},
        {QStringLiteral("供货商品"), FieldType::Memo, 0},
        {QStringLiteral("未结订单"), FieldType::Memo, 0},
        {QStringLiteral("已结订单"), FieldType::Memo, 0},
    };
    return list;
}

} // namespace contact

// The columns come solely from contact::fields(), so a change to that list shapes tables created
// afterwards; nothing here converts those already on disk.
bool createContactTable(RecordStore& store, const QString& path, const QString& password,
                        RecordStore::Keeping keeping) {
    return store.createTable(path, contact::fields(), password, keeping);
}

// Nothing is reserved: with 12 as the greatest number every call gives 13 until a record holding
// 13 is in the table. Creating several items therefore means storing each number before asking for
// the next, or counting on from the first.
int nextItemNumber(const RecordStore& store) {
    return static_cast<int>(store.maxOf(contact::itemNumber)) + 1;
}

namespace contact {

std::vector<int> personsOncePerNumber(RecordStore& store, const Condition& keep) {
    // The reader argument selects the other overload, which does the work; this is no recursion.
    std::vector<int> records = personsOncePerNumber(store.table(store.currentAlias()), keep);
    // One beyond the last record, so callers find the table past its end whatever the result
    // holds.
    store.goToRecord(store.recordCount() + 1);
    return records;
}

// Collects number and record pairs, sorts them by number and keeps the first of each run. If
// records 3, 5 and 9 hold the numbers 7, 2 and 7, the sorted pairs are (2,5), (7,3), (7,9) and the
// result is 5, 3.
std::vector<int> personsOncePerNumber(const TableReader& table, const Condition& keep) {
    std::vector<std::pair<int, int>> persons; // 项目编号, record
    for (int n = 1; n <= table.count(); ++n) {
        const RecordView r = table.at(n);
        // The user's own entry has the same icon as a male person, so only its item name tells it
        // apart. An empty `keep` accepts everyone. The filter runs before copies are merged: when
        // it rejects the first copy, a later accepted one stands for the person.
        if (!isPersonIcon(r.integer(iconIndex)) || r.text(itemName) == selfName ||
            (keep && !keep(r)))
            continue;
        persons.emplace_back(r.integer(itemNumber), n);
    }
    // Stable, because pairs were gathered in record order and equal numbers must stay so for the
    // first copy to win.
    std::stable_sort(persons.begin(), persons.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    std::vector<int> records;
    int previous = 0;
    for (const auto& [number, record] : persons) {
        // The test for an empty result lets a first person numbered 0 through, which would
        // otherwise equal the starting value of `previous`.
        if (number == previous && !records.empty())
            continue;
        previous = number;
        records.push_back(record);
    }
    return records;
}

// The number is captured by value, so the condition can outlive this call. No icon is tested:
// groups match as well as persons.
Condition itemNumberIs(int number) {
    return [number](const RecordView& r) {
        return r.integer(itemNumber) == number;
    };
}

int recordOfIndex(const TableReader& table, int i) {
    // Position 4 is expected in record 5. The stored index is compared too, since during an edit
    // that record may hold another position; validity is checked first for an i outside the table.
    if (table.at(i + 1).isValid() && table.at(i + 1).integer(itemIndex) == i)
        return i + 1;
    return table.find([i](const RecordView& r) { return r.integer(itemIndex) == i; });
}

// The current record moves even when the result is false, and nothing here puts it back; a caller
// that needs its place must keep it.
bool goToIndex(RecordStore& store, int i) {
    if (store.goToRecord(i + 1) && store.readInt(itemIndex) == i)
        return true;
    // The attempt above may have left the store on a wrong record, so the search sets out from the
    // first one.
    store.goToFirst();
    return store.findRecord([i](const RecordView& r) { return r.integer(itemIndex) == i; });
}

} // namespace contact
