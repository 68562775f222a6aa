// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "exchange/VcardReader.h"

#include <QStringList>
#include <functional>

class ContactDatabase;

// vCard files brought into the open database as a new top-level group "新导入vCard名片", one
// person per card, all or nothing.
namespace vcardimport {

inline const QString groupName = QStringLiteral("新导入vCard名片");

struct Outcome {
    bool imported = false;
    QString failure; // why the file was refused or not written; empty when imported
    int persons = 0;
    int groupIndex = -1;  // 项目索引 of the new group
    QStringList unmapped; // "姓名：what", everything that found no field of its own
};

// Reads the file (refused when larger than the limits allow, before anything is read).
vcard::ReadResult readFile(const QString& path, const vcard::Limits& limits = {});

// Writes the group and its persons in one action; nothing changes when it fails.
Outcome importCards(ContactDatabase& database, const std::vector<vcard::Card>& cards,
                    const std::function<void(int done, int total)>& progress = {});

// File to database: read, then import.
Outcome importFile(ContactDatabase& database, const QString& path, const vcard::Limits& limits = {},
                   const std::function<void(int done, int total)>& progress = {});

// "导入N人，M项无法对应" and, below it, the items (at most `listed` of them).
QString report(const Outcome& outcome, int listed = 30);

} // namespace vcardimport
