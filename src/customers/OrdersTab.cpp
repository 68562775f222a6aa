// SPDX-License-Identifier: GPL-3.0-or-later
#include "customers/OrdersTab.h"

#include "customers/EditGate.h"
#include "customers/EntryList.h"
#include "customers/MarkedList.h"
#include "platform/Clock.h"
#include "store/OleDate.h"

#include <QButtonGroup>
#include <QDateEdit>
#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <tuple>
#include <utility>

using orders::OrderEntry;
using orders::OrderItem;

namespace {

// Shows a person's open or closed orders in one list, the current order's items in a second, and
// the current entry of each in two edit pages. The edit buttons read the boxes into an entry, pass
// it to lists_ and then redraw from lists_, which holds the state; the widgets only mirror it.
// Redrawing runs downwards: showList calls showOrder, that calls showItems, and that calls
// showItem, so a change needs only the highest step it affects. The two page numbers must match
// the order in which the constructor adds the tabs.
constexpr int summaryPage = 0;
constexpr int itemsPage = 1;

// Label and box pairs, `perRow` to a row.
void addPairs(QGridLayout* grid, const QList<std::pair<QString, QWidget*>>& pairs, int perRow) {
    // Each pair takes two grid columns, and only the box column stretches. With three to a row,
    // pair 4 lands in row 1, label in column 2 and box in column 3.
    for (int i = 0; i < pairs.size(); ++i) {
        grid->addWidget(new QLabel(pairs[i].first), i / perRow, (i % perRow) * 2);
        grid->addWidget(pairs[i].second, i / perRow, (i % perRow) * 2 + 1);
        grid->setColumnStretch((i % perRow) * 2 + 1, 1);
    }
}

} // namespace

OrdersTab::OrdersTab(EditGate& gate, QWidget* parent) : ListTab(gate, parent) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(12, 8, 12, 8);
    column->setSpacing(5);

    // The 未结订单 and 已结订单 buttons of a new group, side by side in `row`.
    const auto listRadios = [](const QString& nameEnd, QWidget* parent, QHBoxLayout* row) {
        auto* group = new QButtonGroup(parent);
        std::array<QRadioButton*, 2> buttons{};
        // The enum value serves as array index and as button id, so the id a click reports can go
        // straight to lists_.show.
        for (int which : {orders::Open, orders::Closed}) {
            const QString text = orders::fieldOf(which);
            buttons[static_cast<std::size_t>(which)] =
                radioButton(text, text + nameEnd, group, which, parent);
            row->addWidget(buttons[static_cast<std::size_t>(which)]);
        }
        return std::pair(group, buttons);
    };

    auto* choice = new QHBoxLayout;
    QButtonGroup* listGroup = nullptr;
    std::tie(listGroup, listButtons_) = listRadios(QStringLiteral("单选框"), this, choice);
    choice->addStretch(1);
    column->addLayout(choice);
    // idClicked answers to clicks and not to setChecked, so showList and load can set these
    // buttons without coming back here. Choosing a list also sets the status button, so that 修改
    // does not move an order unless another status is picked afterwards.
    connect(listGroup, &QButtonGroup::idClicked, this, [this](int which) {
        lists_.show(which);
        showList();
        editPages_->setCurrentIndex(summaryPage);
        setStatus(which);
    });

    orders_ = markedList(QStringLiteral("订单超级列表框"),
                         {QStringLiteral("订单编号"), QStringLiteral("订单标题"),
                          QStringLiteral("订单时间"), QStringLiteral("应付金额"),
                          QStringLiteral("实付金额"), QStringLiteral("处理情况"),
                          QStringLiteral("买方人员")},
                         {80, 130, 110, 70, 70, 80, 70}, this);
    orders_->installEventFilter(this);
    column->addWidget(orders_, 1);
    column->addWidget(new QLabel(QStringLiteral("选中订单商品详情："), this));
    items_ =
        markedList(QStringLiteral("订单详情超级列表框"),
                   {QStringLiteral("商品编号"), QStringLiteral("商品名称"), QStringLiteral("单位"),
                    QStringLiteral("规格型号"), QStringLiteral("销售单价"), QStringLiteral("数量"),
                    QStringLiteral("卖方人员")},
                   {80, 130, 50, 90, 70, 60, 70}, this);
    items_->installEventFilter(this);
    column->addWidget(items_, 1);
    connect(orders_, &QTreeWidget::itemSelectionChanged, this, &OrdersTab::orderPicked);
    connect(items_, &QTreeWidget::itemSelectionChanged, this, &OrdersTab::itemPicked);

    editPages_ = new QTabWidget(this);
    editPages_->setObjectName(QStringLiteral("订单编辑高级选择夹"));
    auto* summary = new QWidget(editPages_);
    auto* summaryGrid = new QGridLayout(summary);
    summaryGrid->setContentsMargins(8, 6, 8, 6);
    summaryGrid->setVerticalSpacing(4);
    // Six boxes for seven order fields: the date box stands for field index 2. The order of names
    // here is what the `positions` tables in typedOrder and showOrder rely on.
    orderBoxes_ = lineBoxes({u"订单编号编辑框", u"订单标题编辑框", u"应付金额编辑框",
                             u"实付金额编辑框", u"处理情况编辑框", u"买方人员编辑框"},
                            summary);
    date_ = new QDateEdit(summary);
    date_->setObjectName(QStringLiteral("订单时间日期框"));
    date_->setCalendarPopup(true);
    date_->setDisplayFormat(QStringLiteral("yyyy年M月d日"));
    // The box's own lower limit (14 September 1752) would silently move older order dates;
    // the earliest it can show is 1 January 100.
    date_->setMinimumDate(QDate(100, 1, 1));
    // lineBox puts text boxes under the gate by itself; the date box and the status buttons below
    // have to be registered one by one.
    gate_.guard(date_);
    addPairs(summaryGrid,
             {{QStringLiteral("订单编号"), orderBoxes_[0]},
              {QStringLiteral("订单标题"), orderBoxes_[1]},
              {QStringLiteral("订单时间"), date_},
              {QStringLiteral("应付金额"), orderBoxes_[2]},
              {QStringLiteral("实付金额"), orderBoxes_[3]},
              {QStringLiteral("处理情况"), orderBoxes_[4]},
              {QStringLiteral("买方人员"), orderBoxes_[5]}},
             3);
    auto* summaryActions = new QHBoxLayout;
    // The group is not kept, because nothing listens to it: a status click takes effect only when
    // 新增 or 修改 reads it through checkedStatus.
    statusButtons_ = listRadios(QStringLiteral("编辑单选框"), summary, summaryActions).second;
    for (QRadioButton* b : statusButtons_)
        gate_.guard(b);
    summaryActions->addStretch(1);
    // Seven pairs at three to a row leave only columns 0 and 1 of row 2 taken, so the actions fit
    // in the four columns beside them. The item page uses the same layout.
    summaryGrid->addLayout(summaryActions, 2, 2, 1, 4);
    editPages_->addTab(summary, QStringLiteral("订单概要编辑"));

    itemPage_ = new QWidget(editPages_);
    auto* itemGrid = new QGridLayout(itemPage_);
    itemGrid->setContentsMargins(8, 6, 8, 6);
    itemGrid->setVerticalSpacing(4);
    itemBoxes_ = lineBoxes({u"订单商品编号编辑框", u"订单商品名称编辑框", u"订单商品单位编辑框",
                            u"订单商品规格编辑框", u"订单销售单价编辑框", u"订单商品数量编辑框",
                            u"订单卖方人员编辑框"},
                           itemPage_);
    addPairs(itemGrid,
             {{QStringLiteral("商品编号"), itemBoxes_[0]},
              {QStringLiteral("商品名称"), itemBoxes_[1]},
              {QStringLiteral("商品单位"), itemBoxes_[2]},
              {QStringLiteral("规格型号"), itemBoxes_[3]},
              {QStringLiteral("销售单价"), itemBoxes_[4]},
              {QStringLiteral("商品数量"), itemBoxes_[5]},
              {QStringLiteral("卖方人员"), itemBoxes_[6]}},
             3);
    editPages_->addTab(itemPage_, QStringLiteral("订单商品编辑"));
    column->addWidget(editPages_);

    // The order of this table fixes the indexes in buttons_, since editButton appends each button
    // as it is made, and the connections below go by those indexes. The first three go to the
    // order page, the rest to the item page: i = 4 gives caption 修改 on the item page.
    const std::pair<const char16_t*, QWidget*> buttonSpecs[] = {
        {u"订单新增按钮", summary},       {u"订单修改按钮", summary},
        {u"订单删除按钮", summary},       {u"订单商品新增按钮", itemPage_},
        {u"订单商品修改按钮", itemPage_}, {u"订单商品删除按钮", itemPage_}};
    const char16_t* const captions[] = {u"新增", u"修改", u"删除"};
    auto* itemActions = new QHBoxLayout;
    itemActions->addStretch(1);
    for (int i = 0; i < 6; ++i)
        (i < 3 ? summaryActions : itemActions)
            ->addWidget(editButton(QString::fromUtf16(captions[i % 3]),
                                   QString::fromUtf16(buttonSpecs[i].first),
                                   buttonSpecs[i].second));
    itemGrid->addLayout(itemActions, 2, 2, 1, 4);

    connect(buttons_[0], &QPushButton::clicked, this, [this] {
        if (const int status = checkedStatus(); status >= 0) {
            lists_.add(status, typedOrder());
            showList();
        }
    });
    // If the checked status differs from the shown list, modify moves the order to the other list
    // and shows that one, so the whole view is redrawn and not just the row.
    connect(buttons_[1], &QPushButton::clicked, this, [this] {
        if (const int status = checkedStatus(); status >= 0) {
            lists_.modify(status, typedOrder());
            showList();
        }
    });
    connect(buttons_[2], &QPushButton::clicked, this, [this] {
        lists_.remove();
        showList();
    });
    // For the item buttons showItems is enough: the order list shows the first seven fields, and
    // an item edit changes only the eighth.
    connect(buttons_[3], &QPushButton::clicked, this, [this] {
        lists_.addItem(typedItem());
        showItems();
    });
    connect(buttons_[4], &QPushButton::clicked, this, [this] {
        lists_.modifyItem(typedItem());
        showItems();
    });
    connect(buttons_[5], &QPushButton::clicked, this, [this] {
        lists_.removeItem();
        showItems();
    });
}

// Giving a list the focus brings up its edit page. The items page is hidden while the shown list
// has no orders, hence the visibility test. The event is passed on, so the list still handles its
// focus.
bool OrdersTab::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::FocusIn) {
        if (watched == orders_)
            editPages_->setCurrentIndex(summaryPage);
        else if (watched == items_ && editPages_->isTabVisible(itemsPage))
            editPages_->setCurrentIndex(itemsPage);
    }
    return QWidget::eventFilter(watched, event);
}

// Returns -1 while neither status is checked; 新增 and 修改 then do nothing.
int OrdersTab::checkedStatus() const {
    for (int which : {orders::Open, orders::Closed})
        if (statusButtons_[static_cast<std::size_t>(which)]->isChecked())
            return which;
    return -1;
}

void OrdersTab::setStatus(int which) {
    statusButtons_[static_cast<std::size_t>(which)]->setChecked(true);
}

// Leaves typed[2] empty for buildOrder to fill from the date box. The item text is empty too: a
// new order starts without items, and OrderLists::modify supplies the existing ones.
OrderEntry OrdersTab::typedOrder() const {
    std::array<QString, 7> typed;
    const int positions[] = {0, 1, 3, 4, 5, 6};
    for (std::size_t i = 0; i < orderBoxes_.size(); ++i)
        typed[static_cast<std::size_t>(positions[i])] = orderBoxes_[i]->text();
    return orders::buildOrder(typed, date_->date(), QString());
}

OrderItem OrdersTab::typedItem() const {
    std::array<QString, 7> typed;
    for (std::size_t i = 0; i < itemBoxes_.size(); ++i)
        typed[i] = itemBoxes_[i]->text();
    return orders::buildItem(typed);
}

void OrdersTab::load(const RecordView& record, bool otherPerson) {
    lists_.load(record.text(orders::fieldOf(orders::Open)),
                record.text(orders::fieldOf(orders::Closed)), otherPerson);
    listButtons_[static_cast<std::size_t>(lists_.shown())]->setChecked(true);
    // On a reload of the same person the status button keeps what the user had checked.
    if (otherPerson)
        setStatus(lists_.shown());
    showList();
}

// Takes the working lists, so edits not yet committed are included.
QList<Assignment> OrdersTab::encode() const {
    const std::array<QString, 2> texts = lists_.encode();
    return {Assignment(orders::fieldOf(orders::Open), QVariant(texts[0])),
            Assignment(orders::fieldOf(orders::Closed), QVariant(texts[1]))};
}

void OrdersTab::clear() {
    // A fresh object drops the lists, the items and the positions together, and its shown list is
    // the open one.
    lists_ = orders::OrderLists();
    listButtons_[orders::Open]->setChecked(true);
    setStatus(orders::Open);
    showList();
}

void OrdersTab::showList() {
    // add and modify may have switched the shown list, so the button is set again from lists_.
    listButtons_[static_cast<std::size_t>(lists_.shown())]->setChecked(true);
    const QList<QStringList> rows = entrylist::leadingFields(lists_.shownList(), 7);
    fillMarkedList(orders_, rows, lists_.shownPosition());
    // Items belong to an order, so their page is offered only when the shown list has one.
    editPages_->setTabVisible(itemsPage, !rows.isEmpty());
    showOrder(lists_.currentOrder());
}

void OrdersTab::showOrder(const OrderEntry* order) {
    const int positions[] = {0, 1, 3, 4, 5, 6};
    for (std::size_t i = 0; i < orderBoxes_.size(); ++i)
        orderBoxes_[i]->setText(order ? order->fields[static_cast<std::size_t>(positions[i])]
                                      : QString());
    const QDate date = order ? dateFromText(order->dateText()) : QDate();
    // A date text that can't be read shows as today, and 修改 then stores the date in the box in
    // place of that text.
    date_->setDate(date.isValid() ? date : Clock::today());
    showItems();
}

void OrdersTab::showItems() {
    fillMarkedList(items_,
                   entrylist::leadingFields(lists_.items(), entrylist::fieldCount<OrderItem>),
                   lists_.itemPosition());
    const int k = lists_.itemPosition();
    // The position is 0 when there are no items; a null pointer then empties the boxes.
    showItem(k >= 1 && k <= lists_.items().size() ? &lists_.items()[k - 1] : nullptr);
}

void OrdersTab::showItem(const OrderItem* item) {
    for (std::size_t i = 0; i < itemBoxes_.size(); ++i)
        itemBoxes_[i]->setText(item ? item->fields[i] : QString());
}

void OrdersTab::orderPicked() {
    if (orders_->topLevelItemCount() == 0) {
        lists_.pickOrder(0);
        showList();
        return;
    }
    editPages_->setTabVisible(itemsPage, true);
    const int row = selectedRow(orders_);
    // No selected row leaves the current order and its boxes as they were.
    if (row == 0)
        return;
    // Only the mark is moved and the order's details redrawn; showList would refill the very list
    // whose selection signal is being handled.
    markRow(orders_, row);
    lists_.pickOrder(row);
    showOrder(lists_.currentOrder());
}

void OrdersTab::itemPicked() {
    if (items_->topLevelItemCount() == 0) {
        showItem(nullptr);
        return;
    }
    const int row = selectedRow(items_);
    if (row == 0)
        return;
    markRow(items_, row);
    lists_.pickItem(row);
    // Relies on the list box showing exactly lists_.items(), row 1 being index 0, so a change to
    // the items must be followed by showItems before a row is picked.
    showItem(&lists_.items()[row - 1]);
}
