// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/AboutWindow.h"

#include "ui/AppIcons.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

// Builds the about dialog in one pass: a row with the 64-pixel program icon and the caller's
// title, then the version taken from QUELMORA_VERSION, a fixed description and a button that
// accepts the dialog. The title is set 6 points above the label's own size, so 9 becomes 15, and
// it alone stretches in its row. The labels and the button are children of the dialog and go with
// it.
AboutWindow::AboutWindow(const QString& title, QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("AboutWindow"));
    setWindowTitle(QStringLiteral("关于"));
    auto* layout = new QVBoxLayout(this);
    auto* top = new QHBoxLayout;
    auto* icon = new QLabel(this);
    icon->setPixmap(appicons::programIcon().pixmap(64, 64));
    top->addWidget(icon);
    auto* titleLabel = new QLabel(title, this);
    titleLabel->setObjectName(QStringLiteral("软件标题标签"));
    QFont font = titleLabel->font();
    font.setPointSize(font.pointSize() + 6);
    font.setBold(true);
    titleLabel->setFont(font);
    top->addWidget(titleLabel, 1);
    layout->addLayout(top);
    auto* version =
        new QLabel(QStringLiteral("版本 %1").arg(QStringLiteral(QUELMORA_VERSION)), this);
    version->setObjectName(QStringLiteral("版本标签"));
    layout->addWidget(version);
    layout->addWidget(
        new QLabel(QStringLiteral("私人人际关系数据库：人员与分组、详细资料、人际规划、\n"
                                  "生日提醒、客户管理、搜索、群发邮件、导入导出与打印。"),
                   this));
    auto* ok = new QPushButton(QStringLiteral("确定"), this);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    layout->addWidget(ok, 0, Qt::AlignRight);
}
