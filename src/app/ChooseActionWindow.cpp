// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/ChooseActionWindow.h"

#include <QCheckBox>
#include <QPushButton>
#include <QVBoxLayout>

// Offers two buttons and a check box but acts on nothing itself: clicks leave as signals for the
// owner to handle. The box is wired to clicked rather than toggled, so setChecked from code does
// not come back as dontShowToggled. Closing deletes the window, so its owner needs a pointer that
// notices.
ChooseActionWindow::ChooseActionWindow(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("ChooseActionWindow"));
    setWindowTitle(QStringLiteral("请选择一项操作"));
    setAttribute(Qt::WA_DeleteOnClose);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 20, 24, 16);
    layout->setSpacing(12);
    auto* create = new QPushButton(QStringLiteral("新建一个人际库"), this);
    auto* open = new QPushButton(QStringLiteral("打开已有人际库"), this);
    for (QPushButton* b : {create, open}) {
        b->setMinimumSize(220, 36);
        layout->addWidget(b);
    }
    dontShow_ = new QCheckBox(QStringLiteral("登录时不再显示本窗口"), this);
    layout->addWidget(dontShow_);
    connect(create, &QPushButton::clicked, this, &ChooseActionWindow::newRequested);
    connect(open, &QPushButton::clicked, this, &ChooseActionWindow::openRequested);
    connect(dontShow_, &QCheckBox::clicked, this, &ChooseActionWindow::dontShowToggled);
}
