// SPDX-License-Identifier: GPL-3.0-or-later
#include "customers/CustomersPage.h"

#include "customers/CustomerInfoTab.h"
#include "customers/EditGate.h"
#include "customers/OrdersTab.h"
#include "customers/ProductsTab.h"
#include "store/ContactSchema.h"
#include "ui/ShownPerson.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

// Builds the three customer tabs around one shared edit gate and passes each record operation on
// to them in the order info, products, orders. The two buttons only emit requests. The edit state
// changes when ShownPerson reports editingChanged, which relabels the button and hands the state
// to the gate and the tabs. Loading compares item numbers to tell a reload from a change of
// person.
CustomersPage::CustomersPage(SettingsStore& settings, ShownPerson& shown, QWidget* parent)
    : Page(PageId::Customers, parent) {
    gate_ = new EditGate(this);
    tabs_ = new QTabWidget(this);
    tabs_->setObjectName(QStringLiteral("客户选择夹"));
    info_ = new CustomerInfoTab(settings, *gate_);
    products_ = new ProductsTab(*gate_);
    orders_ = new OrdersTab(*gate_);
    tabs_->addTab(info_, QStringLiteral("客户信息"));
    tabs_->addTab(products_, QStringLiteral("商品信息"));
    tabs_->addTab(orders_, QStringLiteral("订单信息"));
    // The colour picker goes when the tabs change or the mouse comes over them.
    tabs_->installEventFilter(this);
    connect(tabs_, &QTabWidget::currentChanged, info_, &CustomerInfoTab::hidePicker);

    auto* editButton = new QPushButton(QStringLiteral("开始修改"), this);
    editButton->setObjectName(QStringLiteral("开始修改5"));
    auto* cancelButton = new QPushButton(QStringLiteral("取 消"), this);
    cancelButton->setObjectName(QStringLiteral("取消5"));
    connect(editButton, &QPushButton::clicked, this, &CustomersPage::editRequested);
    connect(cancelButton, &QPushButton::clicked, this, &CustomersPage::cancelRequested);
    connect(&shown, &ShownPerson::editingChanged, this, [this, editButton](bool editing) {
        editButton->setText(editing ? QStringLiteral("保存") : QStringLiteral("开始修改"));
        setEditing(editing);
    });

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(
        new QLabel(QStringLiteral("注：编辑状态下双击文本框可清空框内字符。"), this));
    buttons->addStretch(1);
    buttons->addWidget(editButton);
    buttons->addSpacing(40);
    buttons->addWidget(cancelButton);
    buttons->addStretch(1);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 40, 24, 12);
    layout->addWidget(tabs_, 1);
    layout->addLayout(buttons);
}

QWidget* CustomersPage::focusTarget(bool editing) const {
    return editing ? info_->overviewBox() : nullptr;
}

void CustomersPage::load(const RecordView& record) {
    const int number = record.integer(contact::itemNumber);
    // Compared before loadedNumber_ is overwritten. With 7 loaded, loading 7 again gives false and
    // the open tab stays; loading 9 gives true, which sends the page back to its first tab.
    const bool other = number != loadedNumber_;
    loadedNumber_ = number;
    info_->load(record);
    products_->load(record, other);
    orders_->load(record, other);
    if (other)
        tabs_->setCurrentIndex(0);
    emit customerShown(!record.text(QStringLiteral("客户类别")).isEmpty());
}

void CustomersPage::commit() {
    info_->commit();
    products_->commit();
    orders_->commit();
}

void CustomersPage::revert() {
    info_->revert();
    products_->revert();
    orders_->revert();
}

QList<Assignment> CustomersPage::encode() const {
    return info_->encode() + products_->encode() + orders_->encode();
}

void CustomersPage::cleared() {
    // Zero makes the next record with a non-zero number count as another person, even if it is the
    // one just cleared.
    loadedNumber_ = 0;
    info_->clear();
    products_->clear();
    orders_->clear();
    emit customerShown(false);
}

// The Enter event is only observed: the base class result is returned, so the tab widget still
// handles it.
bool CustomersPage::eventFilter(QObject* watched, QEvent* event) {
    if (watched == tabs_ && event->type() == QEvent::Enter)
        info_->hidePicker();
    return Page::eventFilter(watched, event);
}

void CustomersPage::hideEvent(QHideEvent* event) {
    // Covers leaving the page without the tabs changing or the mouse crossing them.
    info_->hidePicker();
    Page::hideEvent(event);
}

void CustomersPage::setEditing(bool editing) {
    // The gate handles the registered inputs; what it does not hold, such as the order buttons, is
    // switched by the tabs' own setEditing.
    gate_->setEditing(editing);
    info_->setEditing(editing);
    products_->setEditing(editing);
    orders_->setEditing(editing);
}
