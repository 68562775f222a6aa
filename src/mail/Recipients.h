// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <optional>
#include <vector>

class ContactDatabase;
class RecordStore;

// Who a mail goes to: addresses typed by the user, or the personal e-mail fields of persons
// picked in the selection tree.
namespace mail {

struct Recipient {
    QString name;
    QString address;
    friend bool operator==(const Recipient&, const Recipient&) = default;
};

// A typed text as a recipient: spaces removed, full-width made half-width, lower-cased; then
// "name<address>" (anything after ">" dropped) or a bare "name@host". Nothing when it is
// neither, or when the address is not a plain one (the user is told "电子邮箱书写格式有误。").
std::optional<Recipient> parseTypedAddress(const QString& typed);

// The person at tree index `index`: 个人电邮1, and 个人电邮2 too when `both`, each named by
// 姓名 — or, when that is empty, by the part of the first address found before its "@".
// Addresses are taken as stored (the list shows those that are not plain as invalid); control
// characters are removed from the names. The store's current table and record are left where they
// were.
std::vector<Recipient> harvestPerson(RecordStore& store, int index, bool both);
// Every person under the group at `index`, at any depth, in tree order.
std::vector<Recipient> harvestGroup(RecordStore& store, int index, bool both);
// The persons with these 项目编号, in the order given, each taken where it first stands in the
// tree; a number of a group stands for the persons under it. Numbers no item has are put into
// `missing`.
std::vector<Recipient> harvestNumbers(ContactDatabase& db, const std::vector<int>& numbers,
                                      bool both, std::vector<int>* missing);

} // namespace mail
