// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/LoadingWindow.h"

#include "ui/AppIcons.h"

#include <QHBoxLayout>
#include <QLabel>

// Builds a small dialog with the 48-pixel program icon beside one fixed line of text. It reports
// no progress, and closing it also deletes it.
LoadingWindow::LoadingWindow(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("LoadingWindow"));
    setWindowTitle(QStringLiteral("数据正读入…"));
    auto* layout = new QHBoxLayout(this);
    auto* picture = new QLabel(this);
    picture->setPixmap(appicons::programIcon().pixmap(48, 48));
    layout->addWidget(picture);
    layout->addWidget(new QLabel(QStringLiteral("数据正读入……"), this));
    setAttribute(Qt::WA_DeleteOnClose);
}
