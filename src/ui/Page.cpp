// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/Page.h"

#include <QLabel>

namespace {
// Holds the tab captions and the behaviour the pages share. Captions are looked up by pageIndex,
// so this array must follow the order of PageId. The constructor gives the pages up to Customers a
// gradient label, and resizeEvent stretches it with the page.
const char16_t* const titles[pageCount] = {u"一般信息", u"个人信息", u"职业信息", u"相关资料",
                                           u"人际处理", u"客户处理", u"搜索",     u"设置",
                                           u"打印",     u"工具",     u"导出"};
} // namespace

QString pageTitle(PageId id) {
    return QString::fromUtf16(titles[pageIndex(id)]);
}

Page::Page(PageId id, QWidget* parent) : QWidget(parent), id_(id) {
    // title() reads id_, which the initialiser list has already set.
    setObjectName(title() + QStringLiteral("页"));
    // The six pages of the shown person lie on a light vertical gradient.
    if (id <= PageId::Customers) {
        background_ = new QLabel(this);
        background_->setObjectName(QStringLiteral("底色标签%1").arg(pageIndex(id) + 1));
        background_->setStyleSheet(
            QStringLiteral("background: qlineargradient(x1:0, y1:0, x2:0, y2:1, "
                           "stop:0 rgb(252,253,254), stop:1 rgb(248,248,245));"));
        // Keeps the label behind the page's controls.
        background_->lower();
    }
}

QWidget* Page::focusTarget(bool) const {
    return nullptr;
}

void Page::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // Null on the pages from Search on.
    if (background_)
        background_->setGeometry(rect());
}
