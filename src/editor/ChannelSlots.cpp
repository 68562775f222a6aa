// SPDX-License-Identifier: GPL-3.0-or-later
#include "editor/ChannelSlots.h"

#include "store/RecordView.h"

namespace channels {

namespace {

// Maps the captions on the channel buttons to record fields and back, using one fixed table of
// families. Captions are stored with the prefix 单位; a caption shown with 业务 or 学校 is first turned
// back to it, so the first entry of this list must stay the one the table uses.
const QStringList prefixes = {QStringLiteral("单位"), QStringLiteral("业务"),
                              QStringLiteral("学校")};

Family family(const char16_t* menu, bool unit,
              std::initializer_list<std::pair<const char16_t*, const char16_t*>> entries) {
    Family f{QString::fromUtf16(menu), unit, {}};
    for (const auto& [caption, field] : entries)
        f.entries.append({QString::fromUtf16(caption), QString::fromUtf16(field)});
    return f;
}

} // namespace

const QList<Family>& families() {
    // Built once and kept for the whole run, so pointers and references to a family stay valid and
    // two families can be compared by address.
    static const QList<Family> list = {
        family(u"家电", false, {{u"家庭电话", u"家庭电话"}, {u"家庭传真", u"家庭传真"}}),
        family(u"个移", false, {{u"移动电话", u"移动电话1"}, {u"移动电话2", u"移动电话2"}}),
        family(u"单电", true,
               {{u"单位电话", u"单位电话1"},
                {u"单位电话2", u"单位电话2"},
                {u"单位传真", u"单位传真1"},
                {u"单位传真2", u"单位传真2"}}),
        family(u"单邮", true, {{u"单位电邮", u"单位电邮1"}, {u"单位电邮2", u"单位电邮2"}}),
        family(u"单主", true, {{u"单位主页", u"单位主页1"}, {u"单位主页2", u"单位主页2"}}),
        family(u"网通", false,
               {{u"QQ", u"QQ1"}, {u"QQ2", u"QQ2"}, {u"MSN", u"MSN"}, {u"UC", u"UC"}}),
        family(u"电邮", false, {{u"个人电邮", u"个人电邮1"}, {u"个人电邮2", u"个人电邮2"}}),
        family(u"个主", false, {{u"个人主页", u"个人主页1"}, {u"个人主页2", u"个人主页2"}}),
    };
    return list;
}

const Family* familyByMenu(const QString& menu) {
    for (const Family& f : families())
        if (f.menu == menu)
            return &f;
    return nullptr;
}

QString withPrefix(const QString& caption, const QString& prefix) {
    for (const QString& p : prefixes)
        if (caption.startsWith(p))
            return prefix + caption.mid(p.size());
    return caption;
}

QString fieldForCaption(const Family& family, const QString& caption) {
    // For a unit family 学校电话2 becomes 单位电话2 before the search, which finds the field 单位电话2. Other
    // families are compared as they stand.
    const QString standard = family.unit ? withPrefix(caption, prefixes.first()) : caption;
    for (const Slot& slot : family.entries)
        if (slot.caption == standard)
            return slot.field;
    return QString();
}

const QStringList& bufferedFields() {
    static const QStringList fields = [] {
        QStringList list = alternativeNames();
        for (const Family& f : families())
            for (const Slot& slot : f.entries)
                list << slot.field;
        return list;
    }();
    return fields;
}

QString imCaptionFor(const RecordView& record) {
    // The order of the entries is the order of preference: with QQ1 and QQ2 empty and MSN filled,
    // the caption is MSN.
    for (const Slot& slot : familyByMenu(QStringLiteral("网通"))->entries)
        if (!record.text(slot.field).isEmpty())
            return slot.caption;
    return QStringLiteral("QQ");
}

QString stepAlternativeName(const QString& label, int step) {
    const QStringList& names = alternativeNames(); // 英文名, 网名, 昵称
    const qsizetype at = names.indexOf(label);
    if (at < 0)
        return label;
    // Adding 2 modulo 3 is one step back: 英文名 at 0 goes to 昵称 at 2. Adding 1 goes forward, to 网名.
    return names.at((at + (step == 1 ? 2 : 1)) % 3);
}

} // namespace channels
