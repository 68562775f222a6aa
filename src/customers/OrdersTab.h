// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "customers/ListTab.h"
#include "customers/OrderList.h"
#include "store/RecordStore.h"

#include <array>

class QDateEdit;
class QLineEdit;
class QRadioButton;
class QTabWidget;
class QTreeWidget;

// Tab 订单信息: the open and closed orders of the shown person, one list shown at a time, the
// items of its current order, and the two edit pages (order, items).
class OrdersTab : public ListTab<orders::OrderLists> {
    Q_OBJECT
public:
    OrdersTab(EditGate& gate, QWidget* parent = nullptr);

    void load(const RecordView& record, bool otherPerson);
    QList<Assignment> encode() const;
    void clear();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void showList() override;
    void showOrder(const orders::OrderEntry* order);
    void showItems();
    void showItem(const orders::OrderItem* item);
    void orderPicked();
    void itemPicked();
    void setStatus(int which);
    int checkedStatus() const;
    orders::OrderEntry typedOrder() const;
    orders::OrderItem typedItem() const;

    std::array<QRadioButton*, 2> listButtons_{};
    std::array<QRadioButton*, 2> statusButtons_{};
    QTreeWidget* orders_;
    QTreeWidget* items_;
    QTabWidget* editPages_;
    QWidget* itemPage_;
    std::array<QLineEdit*, 6> orderBoxes_{}; // fields 1, 2, 4, 5, 6, 7
    QDateEdit* date_;
    std::array<QLineEdit*, 7> itemBoxes_{};
};
