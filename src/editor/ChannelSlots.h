// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <QStringList>
#include <QVariant>

class RecordView;

// The contact-channel families of the record pages: each shows one slot at a time under a
// button whose caption names the slot. This is the caption ↔ field logic, without widgets.
namespace channels {

struct Slot {
    QString caption; // with the prefix 单位 for the unit families
    QString field;
};

struct Family {
    QString menu;      // 家电, 个移, 单电, 单邮, 单主, 网通, 电邮, 个主
    bool unit = false; // captions follow the occupation prefix
    QList<Slot> entries;
};

const QList<Family>& families();
const Family* familyByMenu(const QString& menu);

// The field a caption names within the family, for any of the prefixes 单位, 业务 and 学校;
// empty when it names none.
QString fieldForCaption(const Family& family, const QString& caption);

// A unit caption with its prefix replaced ("单位电话2" with 学校 → "学校电话2").
QString withPrefix(const QString& caption, const QString& prefix);

// The 23 fields kept in slot buffers while editing: the 20 channels and the 3 alternative names.
const QStringList& bufferedFields();

// The IM slot shown for a record: the first of QQ, QQ2, MSN, UC whose field is not empty; QQ.
QString imCaptionFor(const RecordView& record);

// The alternative-name spinner: step +1 (up) 英文名 → 昵称 → 网名 → 英文名; other steps the other
// way round. A label that is none of the three stays as it is.
QString stepAlternativeName(const QString& label, int step);
// The field behind an alternative-name label (the label is the field's name).
inline const QStringList& alternativeNames() {
    static const QStringList names = {QStringLiteral("英文名"), QStringLiteral("网名"),
                                      QStringLiteral("昵称")};
    return names;
}

} // namespace channels
