// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QDate>
#include <QString>
#include <QStringList>
#include <vector>

class RecordStore;

// Finding persons by one keyword: the keyword is looked for in the fields of a scope, and some
// keywords are also read as criteria on coded fields (stars, gender, marriage, occupation,
// zodiac, constellation, age, birthdays, unknown values, customer categories).
namespace search {

enum class Scope { General, Personal, Occupation, Related, Interpersonal, Customers, All };
inline constexpr int scopeCount = 7;
// 一般信息 … 搜索全部, in the order of the radio buttons.
QString scopeName(Scope scope);
// The radio buttons' names: 一般信息单选框 … 所有记录单选框.
QString scopeButtonName(Scope scope);
// The fields a scope looks into, as 1-based positions of the contact table, in table order.
std::vector<int> scopeFields(Scope scope);

// The keyword: the typed text without its half-width and full-width spaces.
QString keywordOf(const QString& typed);

struct Hit {
    int index = 0; // 项目索引
    QString itemName;
    QString name;
    int gender = 0;
    QString path; // the tree path down to the person
};

enum class Outcome { NoDatabase, EmptyKeyword, NotFound, Found, ReadFailed };

struct Result {
    Outcome outcome = Outcome::NotFound;
    std::vector<Hit> hits; // ascending 项目索引, one per person
    QString message;       // what the user is told when there is no hit
};

// One pass over the open contact table (nullptr: no database open). The current table and record
// are left where they were.
Result searchContacts(RecordStore* store, const QString& typed, Scope scope, const QDate& today);

// 未知, 男, 女 for the gender codes 0, 1, 2.
QString genderText(int gender);

} // namespace search
