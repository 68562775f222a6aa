// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "ui/Page.h"

#include <vector>

class ContactDatabase;
class QListWidget;

// Page 导出: chosen fields of the persons chosen in the selection tree, to Excel or CSV.
class ExportPage : public Page {
    Q_OBJECT
public:
    explicit ExportPage(ContactDatabase& database, QWidget* parent = nullptr);

    // The persons to export (their 项目编号), as last chosen in the selection tree.
    void setScope(std::vector<int> itemNumbers) { scope_ = std::move(itemNumbers); }
    const std::vector<int>& scope() const { return scope_; }
    QListWidget* itemList() const { return items_; }

    // 导出EXCEL and 导出CSV文件: the save dialog, then the file.
    void exportWorkbook();
    void exportCsv();
    // 导出vCard: the persons of the scope as cards (4.0, or 3.0 for older phones).
    void exportVcard();

private:
    // The rows of the ticked items for the scope, with a progress window for long lists.
    std::vector<QStringList> collectRows();
    // A target that cannot be written is said before any row is collected.
    bool refused(const QString& path);

    ContactDatabase& database_;
    QListWidget* items_;
    std::vector<int> scope_;
};
