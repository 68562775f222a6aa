// SPDX-License-Identifier: GPL-3.0-or-later
#include "exchange/LongWork.h"

#include <QApplication>
#include <QProgressDialog>

namespace {
constexpr int fewRows = 300;
}

LongWork::LongWork(const QString& label, int total, QWidget* parent) {
    QApplication::setOverrideCursor(Qt::WaitCursor);
    if (total <= fewRows)
        return;
    // Not cancellable: an import is one action and an export one file, both all or nothing.
    dialog_ = std::make_unique<QProgressDialog>(label, QString(), 0, total, parent);
    dialog_->setWindowTitle(QStringLiteral("请稍候"));
    dialog_->setWindowModality(Qt::WindowModal);
    dialog_->setMinimumDuration(300);
    dialog_->setValue(0);
}

LongWork::~LongWork() {
    QApplication::restoreOverrideCursor();
}

std::function<void(int, int)> LongWork::progress() {
    if (!dialog_)
        return {};
    return [dialog = dialog_.get()](int done, int total) {
        dialog->setMaximum(total);
        dialog->setValue(done);
    };
}
