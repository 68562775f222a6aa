// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "editor/RecordSection.h"
#include "ui/Page.h"

class CustomerInfoTab;
class EditGate;
class OrdersTab;
class ProductsTab;
class QPushButton;
class QTabWidget;
class SettingsStore;
class ShownPerson;

// Page 客户处理: the shown person as a customer — categories, overview and evaluation, three
// product lists, open and closed orders. All of it is part of the record: shown with it,
// changed while editing and written by its save.
class CustomersPage : public Page, public RecordSection {
    Q_OBJECT
public:
    CustomersPage(SettingsStore& settings, ShownPerson& shown, QWidget* parent = nullptr);

    QTabWidget* tabs() const { return tabs_; }
    CustomerInfoTab* infoTab() const { return info_; }
    ProductsTab* productsTab() const { return products_; }
    OrdersTab* ordersTab() const { return orders_; }
    QWidget* focusTarget(bool editing) const override;

    void load(const RecordView& record) override;
    void commit() override;
    void revert() override;
    QList<Assignment> encode() const override;
    void cleared() override;

signals:
    void editRequested();
    void cancelRequested();
    // Whether the shown person is a customer (a category is stored).
    void customerShown(bool customer);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void setEditing(bool editing);

    EditGate* gate_;
    QTabWidget* tabs_;
    CustomerInfoTab* info_;
    ProductsTab* products_;
    OrdersTab* orders_;
    int loadedNumber_ = 0;
};
