// SPDX-License-Identifier: GPL-3.0-or-later
#include "WindowFixture.h"

#include "planning/InterpersonalPage.h"
#include "reminders/PlanList.h"
#include "store/ContactSchema.h"
#include "tree/TreeEditing.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTreeWidget>

namespace {

// Drives the plan lists of one contact through the controls of the page and compares what the list
// shows with what the record holds. The set-up puts 张三 below the group at position 2, so that he
// is position 3, and shows him on the page. The tests fill the entry fields, click the buttons and
// read the rows back, while stored() goes past the window to the saved text. Both views are
// needed, since edits stay in the shown lists until the save.
class PlanPanelTest : public WindowFixture {
protected:
    void SetUp() override {
        startWindow();
        createPlainDatabase("计划.edb");
        const treeedit::Placement place = treeedit::lastChildOf(database, 2);
        ASSERT_NE(treeedit::insertItemRecord(database, "张三", place.position, place.parent,
                                             contact::MaleIcon),
                  0);
        // The person was inserted straight into the database, so the tree must be rebuilt before
        // position 3 can be shown.
        window->treeController()->buildTree();
        show(3);
    }
    void show(int position) { showOn(position, PageId::Interpersonal); }
    template <typename T> T* find(const char* name) { return control<T>(name); }
    void fill(const QString& subject, const QDate& date) {
        find<QLineEdit>("交往主题编辑框")->setText(subject);
        find<QLineEdit>("交往内容编辑框")->setText(subject + "的内容");
        find<QDateTimeEdit>("交往日期框")->setDate(date);
        find<QLineEdit>("交往提前编辑框")->setText("3");
    }
    void click(const char* button) { find<QPushButton>(button)->click(); }
    // The first two columns are joined, so the selected row shows up with its √ in front, as in
    // "√拜年".
    QStringList rows() {
        QStringList texts;
        QTreeWidget* list = find<QTreeWidget>("交往超级列表框");
        for (int i = 0; i < list->topLevelItemCount(); ++i)
            texts << list->topLevelItem(i)->text(0) + list->topLevelItem(i)->text(1);
        return texts;
    }
    QString stored(const char* field) {
        store.selectTable(ContactDatabase::alias());
        EXPECT_TRUE(contact::goToIndex(store, 3));
        return store.readText(QString::fromUtf8(field));
    }
};

// The buttons work on the shown list while editing; the save writes both lists, 取消 brings
// back the saved ones.
TEST_F(PlanPanelTest, PlansAreAddedSortedConvertedAndSaved) {
    EXPECT_FALSE(find<QPushButton>("交往新增按钮")->isEnabled());
    // QApplication::focusWidget() reports a widget only in the active window, so the focus check
    // further down depends on this call.
    QApplication::setActiveWindow(window.get());
    click("开始修改4");
    window->tabs()->setCurrentIndex(pageIndex(PageId::General)); // and back, while editing
    window->tabs()->setCurrentIndex(pageIndex(PageId::Interpersonal));
    EXPECT_EQ(QApplication::focusWidget(), find<QLineEdit>("交往主题编辑框"));
    EXPECT_TRUE(find<QPushButton>("交往新增按钮")->isEnabled());
    fill("聚会", QDate(2026, 5, 1));
    click("交往新增按钮");
    fill("拜年", QDate(2027, 2, 6));
    click("交往新增按钮");
    EXPECT_EQ(rows(), QStringList({"√拜年", "聚会"})); // the later first, and selected
    fill("早年", QDate(2020, 1, 1));
    click("交往新增按钮");
    // Rows are sorted by date, latest first: 2027, 2026, 2020. A new plan is selected wherever it
    // lands, so the change that follows acts on 早年 and, with its date now 2028, moves it to the
    // top.
    EXPECT_EQ(rows(), QStringList({"拜年", "聚会", "√早年"}));
    fill("修改后", QDate(2028, 1, 1));
    click("交往修改按钮");
    EXPECT_EQ(rows(), QStringList({"√修改后", "拜年", "聚会"}));

    click("交往转换按钮"); // 转为历史
    // The converted plan leaves this list for the history, and the selection passes to the row
    // that moves up.
    EXPECT_EQ(rows(), QStringList({"√拜年", "聚会"}));
    find<QRadioButton>("历史交往单选框")->click();
    EXPECT_EQ(find<QPushButton>("交往转换按钮")->text(), "转为当前");
    EXPECT_EQ(rows(), QStringList({"√修改后"}));
    find<QRadioButton>("当前交往单选框")->click();

    dialogs.questionAnswers.enqueue(false); // 取消: nothing goes
    click("交往删除按钮");
    EXPECT_EQ(rows(), QStringList({"√拜年", "聚会"}));
    dialogs.questionAnswers.enqueue(true);
    click("交往删除按钮");
    EXPECT_EQ(rows(), QStringList({"√聚会"}));
    EXPECT_EQ(dialogs.shown.last().text, "确定删除此项记录？");
    EXPECT_EQ(dialogs.shown.last().caption, "询问：");

    click("开始修改4"); // 保存
    // The button that began the editing also saves. The text holds the date, the content, the
    // subject and the 3 that fill() entered as 交往提前.
    EXPECT_EQ(stored("事件提醒"), "2026年5月1日■聚会的内容★聚会★★■■3■■-1■◎");
    const QList<plans::PlanEntry> history = plans::parsePlanList(stored("事件历史"));
    ASSERT_EQ(history.size(), 1);
    EXPECT_EQ(plans::bodyOf(history[0]).subject, "修改后");

    click("开始修改4");
    fill("不要的", QDate(2030, 1, 1));
    click("交往新增按钮");
    click("取消4");
    // The 2030 plan would have sorted first. After 取消 the list, the entry field and the record all
    // show 聚会 again.
    EXPECT_EQ(rows(), QStringList({"√聚会"}));
    EXPECT_EQ(find<QLineEdit>("交往主题编辑框")->text(), "聚会");
    EXPECT_EQ(stored("事件提醒"), "2026年5月1日■聚会的内容★聚会★★■■3■■-1■◎");
}

// While editing, a double-click empties a field; 我 shows the affair panel.
TEST_F(PlanPanelTest, DoubleClickClearsAndTheUserHasAffairPlans) {
    click("开始修改4");
    QLineEdit* subject = find<QLineEdit>("交往主题编辑框");
    subject->setText("x");
    QMouseEvent dbl(QEvent::MouseButtonDblClick, QPointF(3, 3), subject->mapToGlobal(QPointF(3, 3)),
                    Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    // sendEvent() delivers the event before it returns, so the text can be checked on the next
    // line.
    QApplication::sendEvent(subject, &dbl);
    EXPECT_EQ(subject->text(), "");
    click("取消4");
    show(0);
    auto* page = static_cast<InterpersonalPage*>(window->page(PageId::Interpersonal));
    EXPECT_EQ(page->tabs()->currentIndex(), InterpersonalPage::OwnAffairs);
    // The page is recognised by its content: the tab's widget must be the direct parent of the
    // field 角色主题编辑框.
    EXPECT_EQ(page->tabs()->widget(InterpersonalPage::OwnAffairs),
              find<QLineEdit>("角色主题编辑框")->parentWidget());
}

} // namespace
