#pragma once

#include "ui/Page.h"

// Page 工具: the reference pages and the mass e-mail tool.
class ToolsPage : public Page {
    Q_OBJECT
public:
    explicit ToolsPage(QWidget* parent = nullptr);
};
