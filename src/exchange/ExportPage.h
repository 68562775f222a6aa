#pragma once

#include "ui/Page.h"

#include <vector>

// Page 导出: export of chosen fields of chosen persons.
class ExportPage : public Page {
    Q_OBJECT
public:
    explicit ExportPage(QWidget* parent = nullptr);

    // The persons to export (their 项目编号), as last chosen in the selection tree.
    void setScope(std::vector<int> itemNumbers) { scope_ = std::move(itemNumbers); }
    const std::vector<int>& scope() const { return scope_; }

private:
    std::vector<int> scope_;
};
