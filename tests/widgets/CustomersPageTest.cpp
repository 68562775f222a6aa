// SPDX-License-Identifier: GPL-3.0-or-later
#include "WindowFixture.h"

#include "customers/ColourSwatches.h"
#include "customers/CustomerInfo.h"
#include "customers/CustomersPage.h"
#include "customers/EvaluationChart.h"
#include "customers/OrderList.h"
#include "customers/ProductList.h"
#include "editor/RecordPages.h"
#include "platform/Clock.h"
#include "store/ContactSchema.h"
#include "tree/TreeEditing.h"

#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QDateEdit>
#include <QEnterEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTreeWidget>

namespace {

// 张三 under 朋友 at position 3, shown on page 客户处理.
class CustomersPageTest : public WindowFixture {
protected:
    void SetUp() override {
        Clock::setFixed(QDateTime(QDate(2024, 6, 1), QTime(9, 0)));
        startWindow();
        createPlainDatabase("客户.edb");
        const treeedit::Placement place = treeedit::lastChildOf(database, 2);
        number = treeedit::insertItemRecord(database, "张三", place.position, place.parent,
                                            contact::MaleIcon);
        ASSERT_NE(number, 0);
        window->treeController()->buildTree();
        show();
    }
    void TearDown() override {
        WindowFixture::TearDown();
        Clock::setFixed(QDateTime());
    }
    void show() { showOn(3, PageId::Customers); }
    void storeFields(const QList<std::pair<QString, QVariant>>& fields) {
        ASSERT_TRUE(database.goToPerson(number));
        ASSERT_TRUE(store.writeFields(fields));
        window->showRecord(0);
        show();
    }
    QString stored(const char* field) {
        EXPECT_TRUE(database.goToPerson(number));
        return store.readText(QString::fromUtf8(field));
    }
    template <typename T> T* find(const char* name) { return control<T>(name); }
    void click(const char* button) { find<QPushButton>(button)->click(); }
    void edit() { click("开始修改5"); }
    void save() {
        click("开始修改5");
        ASSERT_FALSE(window->shown().editing());
    }
    void type(const char* box, const QString& text) { find<QLineEdit>(box)->setText(text); }
    static void press(QWidget* w, const QPointF& at) {
        QMouseEvent e(QEvent::MouseButtonPress, at, w->mapToGlobal(at), Qt::LeftButton,
                      Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(w, &e);
    }
    static QStringList rows(QTreeWidget* list) {
        QStringList texts;
        for (int i = 0; i < list->topLevelItemCount(); ++i)
            texts << list->topLevelItem(i)->text(0) + list->topLevelItem(i)->text(1);
        return texts;
    }
    int number = 0;
};

// Categories in the order ticked, the chart by clicks and by the value box, the colour mark in
// view mode, the customer picture on page 一般信息.
TEST_F(CustomersPageTest, CategoriesAndEvaluation) {
    auto* general = static_cast<GeneralPage*>(window->page(PageId::General));
    EXPECT_FALSE(general->customerShown());
    auto* chart = find<EvaluationChart>("客户评估柱状图控件");
    const double d = customers::barSlotWidth(chart->width());
    const auto bar = [d](int k) {
        return customers::chartLeft + (k - 0.5) * d;
    };
    press(chart, QPointF(bar(1), 18)); // view mode: nothing changes
    EXPECT_EQ(chart->values(), QList<int>(8, 0));

    edit();
    find<QCheckBox>("合作选择框")->click();
    find<QCheckBox>("需求选择框")->click();
    find<QPlainTextEdit>("客户概况编辑框")->setPlainText("老客户");
    press(chart, QPointF(bar(1), 18));  // bar 1 to 100
    press(chart, QPointF(bar(2), 150)); // bar 2 to 0
    press(chart, QPointF(bar(3), 0));   // bar 3 to 114, as clicked
    auto* value = find<QLineEdit>("客户评估数值编辑框");
    EXPECT_TRUE(value->isVisible());
    find<QComboBox>("客户评估项目组合框")->setCurrentIndex(7);
    for (const char* key : {"4", "x", "2", "-"}) {
        QKeyEvent k(QEvent::KeyPress, 0, Qt::NoModifier, key);
        QApplication::sendEvent(value, &k);
    }
    EXPECT_EQ(value->text(), "42");
    click("客户评估按钮");
    EXPECT_EQ(chart->values(), QList<int>({100, 0, 114, 0, 0, 0, 0, 42}));
    save();
    EXPECT_EQ(stored("客户类别"), "80");
    EXPECT_EQ(stored("客户评估"), "100◎0◎114◎0◎0◎0◎0◎42◎");
    EXPECT_EQ(stored("客户概况"), "老客户");
    EXPECT_TRUE(general->customerShown());

    edit();
    find<QCheckBox>("合作选择框")->click();
    save();
    EXPECT_EQ(stored("客户类别"), "0");

    // View mode: the colour mark still opens the picker; a colour goes to SET.INI.
    auto* picker = find<ColourSwatches>("客户评估颜色选择器");
    press(chart, QPointF(8 * d + 43, 24));
    EXPECT_TRUE(picker->isVisible());
    picker->choose(9); // blue
    EXPECT_FALSE(picker->isVisible());
    EXPECT_EQ(chart->colour(), QColor(0, 0, 255));
    EXPECT_EQ(SettingsStore(programDirectory()).chartColour(), 0xff0000);

    // Full-width digits tick their boxes; an empty evaluation is saved as eight zeros.
    storeFields({{"客户类别", "０ ５"}, {"客户评估", ""}});
    for (int d = 0; d < customers::categoryCount; ++d)
        EXPECT_EQ(find<QCheckBox>(customers::categoryBoxName(d).toUtf8())->isChecked(),
                  d == 0 || d == 5)
            << d;
    edit();
    save();
    EXPECT_EQ(stored("客户评估"), "0◎0◎0◎0◎0◎0◎0◎0◎");

    storeFields({{"客户类别", ""}});
    EXPECT_FALSE(general->customerShown());

    // The picture explains itself and leads to page 客户处理, hidden or not.
    window->tabs()->setCurrentIndex(pageIndex(PageId::General));
    window->tabs()->setTabVisible(pageIndex(PageId::Customers), false);
    QWidget* picture = find<QWidget>("客户图片框");
    QEnterEvent enter(QPointF(2, 2), QPointF(2, 2), picture->mapToGlobal(QPointF(2, 2)));
    QApplication::sendEvent(picture, &enter);
    EXPECT_EQ(window->statusText(0), " 注：双击此图标可显示客户处理子选择夹");
    QMouseEvent twice(QEvent::MouseButtonDblClick, QPointF(2, 2),
                      picture->mapToGlobal(QPointF(2, 2)), Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    QApplication::sendEvent(picture, &twice);
    EXPECT_EQ(window->tabs()->currentIndex(), pageIndex(PageId::Customers));
}

// 取 消 puts the overview back; the value box takes digits only, by any path, and no more than
// fit; a double-click selects a word of the overview but empties a product box undoably;
// full-width digits untick; black stays black.
TEST_F(CustomersPageTest, CancelAndEditsKeepWhatTheUserMeant) {
    storeFields({{"客户概况", "老客户，长期合作"}, {"客户类别", "０８５"}});
    auto* overview = find<QPlainTextEdit>("客户概况编辑框");
    for (const QString& typed : {QString("改过的概况"), QString()}) {
        edit();
        overview->setPlainText(typed);
        click("取消5");
        EXPECT_EQ(overview->toPlainText(), "老客户，长期合作");
        edit();
        save();
        EXPECT_EQ(stored("客户概况"), "老客户，长期合作") << typed.toStdString();
    }

    edit();
    auto* value = find<QLineEdit>("客户评估数值编辑框");
    QApplication::clipboard()->setText("5◎6");
    value->paste();
    value->insert("7◎8");
    EXPECT_EQ(value->text(), "");
    value->insert("１２"); // full-width digits from an input method are not digits 0–9 either
    EXPECT_EQ(value->text(), "");
    value->insert("12345678901");
    EXPECT_EQ(value->text(), "");
    value->insert("56");
    QApplication::clipboard()->setText("1234567890");
    value->paste();
    EXPECT_EQ(value->text(), "56");
    value->insert("1234567");
    EXPECT_EQ(value->text(), "561234567");
    find<QComboBox>("客户评估项目组合框")->setCurrentIndex(1);
    click("客户评估按钮");

    // Double-click: a word of the overview is selected, nothing is erased.
    const auto doubleClick = [](QWidget* w) {
        const QPointF at(6, 6);
        QMouseEvent e(QEvent::MouseButtonDblClick, at, w->mapToGlobal(at), Qt::LeftButton,
                      Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(w, &e);
    };
    doubleClick(overview->viewport());
    EXPECT_EQ(overview->toPlainText(), "老客户，长期合作");

    // Untick 需求方 and 合作方, both held in full width.
    find<QCheckBox>("需求选择框")->click();
    find<QCheckBox>("合作选择框")->click();
    EXPECT_FALSE(find<QCheckBox>("需求选择框")->isChecked());
    save();
    EXPECT_EQ(stored("客户评估"), "0◎561234567◎0◎0◎0◎0◎0◎0◎");
    EXPECT_EQ(stored("客户类别"), "５");
    EXPECT_FALSE(find<QCheckBox>("需求选择框")->isChecked());
    EXPECT_TRUE(find<QCheckBox>("潜在供货选择框")->isChecked());

    // Product boxes emptied by a double-click come back with Ctrl+Z.
    window->findChild<QTabWidget*>("客户选择夹")->setCurrentIndex(1);
    edit();
    auto* productNumber = find<QLineEdit>("商品编号编辑框");
    productNumber->setText("N1");
    doubleClick(productNumber);
    EXPECT_EQ(productNumber->text(), "");
    productNumber->undo();
    EXPECT_EQ(productNumber->text(), "N1");
    auto* description = find<QPlainTextEdit>("商品简介编辑框");
    description->setPlainText("绿茶，一级");
    doubleClick(description->viewport());
    EXPECT_EQ(description->toPlainText(), "");
    description->undo();
    EXPECT_EQ(description->toPlainText(), "绿茶，一级");
    click("取消5");

    // Black is kept across a restart (a stored 0 would read as red).
    window->findChild<QTabWidget*>("客户选择夹")->setCurrentIndex(0);
    auto* chart = find<EvaluationChart>("客户评估柱状图控件");
    const double d = customers::barSlotWidth(chart->width());
    press(chart, QPointF(8 * d + 43, 24));
    find<ColourSwatches>("客户评估颜色选择器")->choose(17); // black
    EXPECT_EQ(chart->colour(), QColor(0, 0, 0));
    EXPECT_EQ(SettingsStore(programDirectory()).chartColour(), 0);
}

// Products: added to another kind, moved by 修改, deleted; the picture by path; 取消 and the
// kind box without a choice.
TEST_F(CustomersPageTest, Products) {
    window->findChild<QTabWidget*>("客户选择夹")->setCurrentIndex(1);
    auto* list = find<QTreeWidget>("商品超级列表框");
    auto* kind = find<QComboBox>("商品属性组合框");
    EXPECT_TRUE(find<QRadioButton>("需求商品单选框")->isChecked());
    EXPECT_EQ(kind->currentIndex(), 0);
    EXPECT_FALSE(find<QPushButton>("商品新增按钮")->isEnabled());

    edit();
    type("商品编号编辑框", "N1 ");
    type("商品名称编辑框", "茶■叶");
    click("商品新增按钮");
    EXPECT_EQ(rows(list), QStringList({"√N1"}));
    kind->setCurrentIndex(1);
    type("商品编号编辑框", "D1");
    const QString picture = testfiles::homePath("茶.png");
    QImage(8, 8, QImage::Format_RGB32).save(picture);
    dialogs.fileAnswers.enqueue(picture);
    EXPECT_EQ(find<QPushButton>("商品图片按钮")->text(), "导入图片"); // N1 has no picture
    click("商品图片按钮");
    EXPECT_EQ(find<QPushButton>("商品图片按钮")->text(), "更换图片");
    click("商品新增按钮"); // while 需求 is shown: 经销 comes up with the new product
    EXPECT_TRUE(find<QRadioButton>("经销商品单选框")->isChecked());
    EXPECT_EQ(rows(list), QStringList({"√D1"}));

    find<QRadioButton>("需求商品单选框")->click();
    EXPECT_EQ(kind->currentIndex(), 0);
    kind->setCurrentIndex(2);
    click("商品修改按钮"); // N1 moves to 供货
    EXPECT_TRUE(find<QRadioButton>("供货商品单选框")->isChecked());
    EXPECT_EQ(rows(list), QStringList({"√N1"}));

    // A picture whose path holds ■ cannot be kept as it is: said, and not taken.
    const QString marked = testfiles::homePath("茶■◎.png");
    QImage(8, 8, QImage::Format_RGB32).save(marked);
    dialogs.fileAnswers.enqueue(marked);
    click("商品图片按钮");
    ASSERT_EQ(messages().size(), 1);
    EXPECT_TRUE(messages()[0].contains(marked));
    EXPECT_EQ(find<QPushButton>("商品图片按钮")->text(), "导入图片");
    dialogs.shown.clear();

    kind->setCurrentIndex(-1);
    click("商品新增按钮");
    EXPECT_EQ(messages(), QStringList({" 请选择商品属性|提示："}));
    save();
    const QList<products::ProductEntry> distributed =
        products::parseProductList(stored("经销商品"));
    ASSERT_EQ(distributed.size(), 1);
    EXPECT_EQ(distributed[0].picture(), picture);
    EXPECT_EQ(stored("需求商品"), "");
    EXPECT_EQ(products::parseProductList(stored("供货商品"))[0].fields[1], "茶▇叶");

    // View mode: 查看大图 opens the picture with the desktop's program.
    find<QRadioButton>("经销商品单选框")->click();
    EXPECT_EQ(find<QPushButton>("商品图片按钮")->text(), "查看大图");
    click("商品图片按钮");
    EXPECT_EQ(shell.opened, QStringList({picture}));

    // Deleting the last product clears the boxes; 取消 brings it back.
    edit();
    click("商品删除按钮");
    EXPECT_TRUE(rows(list).isEmpty());
    EXPECT_EQ(find<QLineEdit>("商品编号编辑框")->text(), "");
    click("取消5");
    EXPECT_EQ(rows(list), QStringList({"√D1"}));
    EXPECT_EQ(find<QLineEdit>("商品编号编辑框")->text(), "D1");
}

// Orders: sorted on add with the new one marked, items kept with their order, moved to the
// closed list by its status, the item page hidden for an empty list.
TEST_F(CustomersPageTest, OrdersAndItems) {
    window->findChild<QTabWidget*>("客户选择夹")->setCurrentIndex(2);
    auto* list = find<QTreeWidget>("订单超级列表框");
    auto* items = find<QTreeWidget>("订单详情超级列表框");
    auto* pages = find<QTabWidget>("订单编辑高级选择夹");
    auto* date = find<QDateEdit>("订单时间日期框");
    EXPECT_FALSE(pages->isTabVisible(1));
    EXPECT_EQ(date->date(), QDate(2024, 6, 1));

    edit();
    EXPECT_TRUE(find<QRadioButton>("未结订单编辑单选框")->isChecked());
    for (const auto& [number, day] :
         {std::pair("A", QDate(2013, 5, 3)), std::pair("B", QDate(2012, 1, 1)),
          std::pair("C", QDate(2014, 2, 2))}) {
        type("订单编号编辑框", number);
        date->setDate(day);
        click("订单新增按钮");
    }
    EXPECT_EQ(rows(list), QStringList({"B", "A", "√C"}));
    EXPECT_EQ(find<QLineEdit>("订单编号编辑框")->text(), "C");
    EXPECT_TRUE(pages->isTabVisible(1));

    type("订单商品编号编辑框", "P1");
    click("订单商品新增按钮");
    type("订单商品编号编辑框", "P2");
    click("订单商品新增按钮");
    EXPECT_EQ(rows(items), QStringList({"P1", "√P2"}));
    list->setCurrentItem(list->topLevelItem(0)); // B: its own, empty, items
    EXPECT_TRUE(rows(items).isEmpty());
    EXPECT_EQ(find<QLineEdit>("订单商品编号编辑框")->text(), "");
    list->setCurrentItem(list->topLevelItem(2));
    EXPECT_EQ(rows(items), QStringList({"√P1", "P2"}));

    // C closed by its status: it moves with its items and the closed list is shown.
    find<QRadioButton>("已结订单编辑单选框")->click();
    click("订单修改按钮");
    EXPECT_TRUE(find<QRadioButton>("已结订单单选框")->isChecked());
    EXPECT_EQ(rows(list), QStringList({"√C"}));
    EXPECT_EQ(rows(items).size(), 2);
    click("订单删除按钮");
    EXPECT_FALSE(pages->isTabVisible(1));
    EXPECT_EQ(date->date(), QDate(2024, 6, 1));
    save();
    const QList<orders::OrderEntry> open = orders::parseOrderList(stored("未结订单"));
    ASSERT_EQ(open.size(), 2);
    EXPECT_EQ(open[0].fields[0], "B");
    EXPECT_EQ(open[1].dateText(), "2013年5月3日");
    EXPECT_EQ(stored("已结订单"), "");

    // An order of 1600 keeps its date; 取消 returns to the order highlighted at 开始修改.
    edit();
    find<QRadioButton>("未结订单编辑单选框")->click();
    type("订单编号编辑框", "OLD");
    date->setDate(QDate(1600, 3, 1));
    click("订单新增按钮");
    save();
    EXPECT_EQ(orders::parseOrderList(stored("未结订单"))[0].dateText(), "1600年3月1日");
    list->setCurrentItem(list->topLevelItem(2));
    edit();
    list->setCurrentItem(list->topLevelItem(0));
    click("取消5");
    EXPECT_EQ(rows(list), QStringList({"OLD", "B", "√A"}));
    EXPECT_EQ(find<QLineEdit>("订单编号编辑框")->text(), "A");
}

} // namespace
