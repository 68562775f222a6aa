// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <QStringList>
#include <vector>

class RecordStore;
class TableReader;

// Persons who may stand in the database more than once: after imports from several address
// books the same person often has several 项目编号. Candidates share a name (compared without
// regard to width, blanks and case, a Latin name also in reversed order), a mobile number or an
// e-mail address.
namespace duplicates {

// The name as compared: full-width forms folded to half-width, blanks (the full-width one too)
// removed, case folded.
QString nameKey(const QString& name);
// A Latin name of two or more words with the words in reverse order ("Wei Zhang" for
// "Zhang Wei"), as nameKey gives it; empty for any other name.
QString reversedNameKey(const QString& name);
// The digits of a mobile number without a +86 or 0086 country prefix; empty when fewer than
// seven digits remain (not a number worth comparing).
QString mobileKey(const QString& number);
// The address folded to lower case, without blanks; empty when it holds no "@".
QString mailKey(const QString& address);

enum Reason : unsigned {
    SameName = 1,
    ReversedName = 2,
    SameMobile = 4,
    SameMail = 8,
};
// The reasons as the program names them, joined by "、".
QString reasonText(unsigned reasons);

struct Person {
    int number = 0;   // 项目编号
    int position = 0; // 项目索引 of its first item
    QString itemName; // 项目名称
    QString name;     // 姓名, or 项目名称 when it has none
    QStringList mobiles;
    QStringList mails;
};

struct Group {
    std::vector<Person> persons; // in tree order
    unsigned reasons = 0;
};

// The candidate groups among `persons` (each 项目编号 once): persons joined by any shared key,
// transitively. Groups in tree order of their first person.
std::vector<Group> findGroups(const std::vector<Person>& persons);

// Every person of the contacts table (the current table), each 项目编号 once at its first item,
// the user's own entry left out.
std::vector<Person> readPersons(RecordStore& store);
// The same, read through `table`: nothing moves.
std::vector<Person> readPersons(const TableReader& table);

} // namespace duplicates
