#pragma once

#include <QString>
#include <optional>
#include <vector>

class RecordStore;

// Who a mail goes to: addresses typed by the user, or the personal e-mail fields of persons
// picked in the selection tree; and which persons an export takes.
namespace mail {

struct Recipient {
    QString name;
    QString address;
    friend bool operator==(const Recipient&, const Recipient&) = default;
};

// A typed text as a recipient: spaces removed, full-width made half-width, lower-cased; then
// "name<address>" (anything after ">" dropped) or a bare "name@host". Nothing when it is
// neither (the user is told "电子邮箱书写格式有误。").
std::optional<Recipient> parseTypedAddress(const QString& typed);

// The person at tree index `index`: 个人电邮1, and 个人电邮2 too when `both`, each named by
// 姓名 — or, when that is empty, by the part of the first address found before its "@".
// Addresses are taken as stored.
std::vector<Recipient> harvestPerson(RecordStore& store, int index, bool both);
// Every person under the group at `index`, at any depth, in tree order.
std::vector<Recipient> harvestGroup(RecordStore& store, int index, bool both);

// The export page's choices of persons (their 项目编号, each once).
enum class ScopeCommand {
    OnlyThis,        // 仅选择此人
    ThisAndChildren, // 选择此人及子项人员
    ThisAndBranch,   // 选择此人及所有分枝人员
    Children,        // 选择其子项人员
    Branch,          // 选择其所有分枝人员
};
std::vector<int> exportScope(RecordStore& store, int index, ScopeCommand command);

} // namespace mail
