// SPDX-License-Identifier: GPL-3.0-or-later
#include "mail/FailedMailWindow.h"

#include <QContextMenuEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

// Shows failed recipients and lets the user drop some before asking for another send. The rows and
// failed_ have the same order, so one index serves both. A click or a context menu request puts a
// check mark in column 0, deletion acts on the marked row, and the resend button emits what is
// left in failed_. The sending is left to the receiver of that signal.
FailedMailWindow::FailedMailWindow(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("失败邮件窗口"));
    setWindowTitle(QStringLiteral("提示："));
    auto* text =
        new QLabel(QStringLiteral("   下列邮件未发送成功，请检查邮箱是否正确，或通过其他方式"
                                  "联系收件人，或尝试再次发送。"),
                   this);
    text->setWordWrap(true);
    list_ = new QTreeWidget(this);
    list_->setObjectName(QStringLiteral("失败邮件超级列表框"));
    list_->setRootIsDecorated(false);
    list_->setHeaderLabels({QString(), QStringLiteral("收件人"), QStringLiteral("E-mail")});
    list_->setColumnWidth(0, 30);
    list_->setColumnWidth(1, 100);
    list_->setColumnWidth(2, 250);
    // A scroll area gets the context menu events of its contents through the viewport, so the
    // filter has to sit there.
    list_->viewport()->installEventFilter(this);
    progress_ = new QLabel(this);
    progress_->setObjectName(QStringLiteral("邮件重发过程标签"));
    resend_ = new QPushButton(QStringLiteral("再次发送"), this);
    resend_->setObjectName(QStringLiteral("再次发送按钮"));
    auto* stop = new QPushButton(QStringLiteral("不再发送"), this);
    stop->setObjectName(QStringLiteral("不再发送按钮"));
    menu_ = new QMenu(QStringLiteral("删除失败邮箱"), this);
    menu_->setObjectName(QStringLiteral("删除失败邮箱"));
    menu_->addAction(QStringLiteral("删除此项"), this, &FailedMailWindow::deleteMarkedRow);

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(progress_, 1);
    buttons->addWidget(resend_);
    buttons->addWidget(stop);
    auto* column = new QVBoxLayout(this);
    column->addWidget(text);
    column->addWidget(list_, 1);
    column->addLayout(buttons);
    resize(438, 265);

    connect(list_, &QTreeWidget::itemClicked, this,
            [this](QTreeWidgetItem* item) { markRow(list_->indexOfTopLevelItem(item)); });
    connect(resend_, &QPushButton::clicked, this, [this] { emit resendRequested(failed_); });
    connect(stop, &QPushButton::clicked, this, &QDialog::reject);
}

bool FailedMailWindow::eventFilter(QObject* watched, QEvent* event) {
    if (watched == list_->viewport() && event->type() == QEvent::ContextMenu) {
        auto* e = static_cast<QContextMenuEvent*>(event);
        QTreeWidgetItem* item = list_->itemAt(e->pos());
        // Over empty space -1 matches no row and clears the mark; the menu still opens, but its
        // action then finds nothing to delete.
        markRow(item ? list_->indexOfTopLevelItem(item) : -1);
        menu_->popup(e->globalPos());
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

void FailedMailWindow::showFailed(const std::vector<mail::Recipient>& failed) {
    failed_ = failed;
    list_->clear();
    for (const mail::Recipient& r : failed_) {
        auto* item = new QTreeWidgetItem(list_);
        item->setText(1, r.name);
        item->setText(2, r.address);
    }
}

void FailedMailWindow::setProgress(const QString& text) {
    progress_->setText(text);
}

void FailedMailWindow::setResendEnabled(bool enabled) {
    resend_->setEnabled(enabled);
}

void FailedMailWindow::markRow(int row) {
    // Every row is rewritten, so at most one carries the mark: marking row 2 of four empties rows
    // 0, 1 and 3.
    for (int i = 0; i < list_->topLevelItemCount(); ++i)
        list_->topLevelItem(i)->setText(0, i == row ? QStringLiteral("√") : QString());
}

void FailedMailWindow::deleteMarkedRow() {
    for (int i = 0; i < list_->topLevelItemCount(); ++i)
        if (list_->topLevelItem(i)->text(0) == QStringLiteral("√")) {
            // The taken item belongs to the caller and is deleted here. The same index leaves
            // failed_: with B marked in A, B, C, both keep A and C.
            delete list_->takeTopLevelItem(i);
            failed_.erase(failed_.begin() + i);
            return;
        }
}
