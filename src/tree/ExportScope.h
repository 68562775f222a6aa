// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <vector>

class RecordStore;

// The persons an export takes, chosen with the selection tree's menu: their 项目编号, each once.
namespace exportscope {

enum class Command {
    OnlyThis,        // 仅选择此人
    ThisAndChildren, // 选择此人及子项人员
    ThisAndBranch,   // 选择此人及所有分枝人员
    Children,        // 选择其子项人员
    Branch,          // 选择其所有分枝人员
};

// The item at tree index `index` and the persons the command adds to it. The store's current
// table and record are left where they were.
std::vector<int> scopeOf(RecordStore& store, int index, Command command);

} // namespace exportscope
