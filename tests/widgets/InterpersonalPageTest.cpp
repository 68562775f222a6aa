// SPDX-License-Identifier: GPL-3.0-or-later
#include "WindowFixture.h"

#include "planning/InterpersonalPage.h"
#include "planning/RelationLevelWindow.h"
#include "store/ContactSchema.h"
#include "tree/TreeEditing.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTabWidget>
#include <QTextEdit>
#include <QTreeWidget>
#include <QWheelEvent>

namespace {

// 我 with six persons under 朋友 (positions 3…8), each rated 县处级正职 and 互有来往.
class InterpersonalPageTest : public WindowFixture {
protected:
    // The order matters: the database must exist before persons are added, and the tree is built
    // only once all six are stored, so that it lists them.
    void SetUp() override {
        startWindow();
        createPlainDatabase("人际.edb");
        for (int i = 0; i < 6; ++i) {
            // The place is asked for anew on each pass because every insert moves the end of the
            // group. 人1 lands at position 3 and 人6 at position 8.
            const treeedit::Placement place = treeedit::lastChildOf(database, 2);
            const int number =
                treeedit::insertItemRecord(database, QStringLiteral("人%1").arg(i + 1),
                                           place.position, place.parent, contact::MaleIcon);
            // writeFields names no person, so the new record has to be made current before its
            // ratings are written.
            ASSERT_TRUE(database.goToPerson(number));
            ASSERT_TRUE(store.writeFields({{"姓名", QStringLiteral("人%1").arg(i + 1)},
                                           {"职权级别", "县处级正职"},
                                           {"关系级别", "互有来往"}}));
        }
        window->treeController()->buildTree();
        // The cast is unchecked: PageId::Interpersonal has to go on naming an InterpersonalPage.
        page = static_cast<InterpersonalPage*>(window->page(PageId::Interpersonal));
    }

    void show(int position) { showOn(position, PageId::Interpersonal); }
    template <typename T> T* find(const char* name) { return control<T>(name); }
    QString label(const char* name) { return find<QLabel>(name)->text(); }
    // setCurrentIndex alone doesn't emit activated, which Qt keeps for a choice made by the user,
    // so it is emitted by hand. A text missing from the box fails the test but leaves only this
    // helper; the caller runs on.
    void choose(const char* box, const QString& text) {
        QComboBox* combo = find<QComboBox>(box);
        const int index = combo->findText(text);
        ASSERT_GE(index, 0) << text.toStdString();
        combo->setCurrentIndex(index);
        emit combo->activated(index);
    }
    // Reads the record itself, not the widgets, so it shows what was really saved. It moves the
    // shared store to that person and leaves it there.
    QString stored(const QString& field, int position) {
        store.selectTable(ContactDatabase::alias());
        EXPECT_TRUE(contact::goToIndex(store, position));
        return store.readText(field);
    }
    // One flag per tab in index order, so a comparison with a literal list also fails when the
    // number of tabs changes.
    std::vector<bool> visibleTabs() {
        std::vector<bool> visible;
        for (int i = 0; i < page->tabs()->count(); ++i)
            visible.push_back(page->tabs()->isTabVisible(i));
        return visible;
    }

    InterpersonalPage* page = nullptr;
};

// A person: tabs 4 and 5; the nine boxes show the stored labels and the evaluation follows every
// choice; the save writes them, 取消 brings the stored ones back; outside editing they only show.
TEST_F(InterpersonalPageTest, APersonIsRatedAndEvaluated) {
    show(3);
    EXPECT_EQ(visibleTabs(), std::vector<bool>({false, false, false, false, true, true}));
    EXPECT_EQ(page->tabs()->currentIndex(), InterpersonalPage::PersonPlans);
    EXPECT_EQ(find<QComboBox>("职权级别组合框")->currentText(), "县处级正职");
    // A field without a stored rating leaves its box with no selection at all, rather than on the
    // first entry.
    EXPECT_EQ(find<QComboBox>("诚信级别组合框")->currentIndex(), -1);
    EXPECT_EQ(label("此人能量级别透明标签"), "此人能量级别：强人1000");

    QComboBox* power = find<QComboBox>("职权级别组合框");
    // An angle delta of -120 is one wheel notch downwards, which a plain combo box would answer by
    // moving to another entry.
    QWheelEvent wheel(QPointF(5, 5), power->mapToGlobal(QPointF(5, 5)), QPoint(), QPoint(0, -120),
                      Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(power, &wheel);
    EXPECT_EQ(power->currentText(), "县处级正职"); // view mode: the wheel is caught

    // The same button starts and ends editing: this click unlocks the boxes, the next one on it
    // saves.
    find<QPushButton>("开始修改4")->click();
    const std::pair<const char*, const char*> worked[] = {
        {"商业收入组合框", "无商业收入"}, {"技术级别组合框", "中级"},
        {"人际能量组合框", "活跃分子"},   {"诚信级别组合框", "基本守信"},
        {"助人级别组合框", "乐于助人"},   {"债务级别组合框", "负债1万～5万元"},
        {"违法风险组合框", "无违法风险"}, {"关系级别组合框", "联系密切"}};
    for (const auto& [box, text] : worked)
        choose(box, text);
    // The label is checked before the save, so the evaluation must come from the boxes: the
    // choices lift it from 1000 to 1150.
    EXPECT_EQ(label("此人能量级别透明标签"), "此人能量级别：强人1150");
    EXPECT_EQ(label("目前交往受益透明标签"), "目前交往受益：有益"); // myEnergy 0
    find<QPushButton>("开始修改4")->click();                        // 保存
    EXPECT_FALSE(window->shown().editing());
    EXPECT_EQ(stored("债务级别", 3), "负债1万～5万元");
    EXPECT_EQ(stored("关系级别", 3), "联系密切");

    find<QPushButton>("开始修改4")->click();
    // This choice stays unsaved. After the cancel both the box and the record must still hold 联系密切
    // from the earlier save.
    choose("关系级别组合框", "毫无关系");
    find<QPushButton>("取消4")->click();
    EXPECT_EQ(find<QComboBox>("关系级别组合框")->currentText(), "联系密切");
    EXPECT_EQ(stored("关系级别", 3), "联系密切");
}

// 我: tabs 1 and 2; 填写我的个人数据 opens tab 3, 隐藏 closes it; the user's three ratings are
// saved and weigh the benefit of everyone else.
TEST_F(InterpersonalPageTest, TheUserRatesHimself) {
    show(0);
    EXPECT_EQ(visibleTabs(), std::vector<bool>({false, true, true, false, false, false}));
    page->tabs()->setCurrentIndex(InterpersonalPage::Social);
    // isVisibleTo asks whether the button would show if the page did, so the result doesn't depend
    // on the window being on screen.
    EXPECT_FALSE(find<QPushButton>("开始修改4")->isVisibleTo(page));
    find<QPushButton>("我的数据按钮")->click();
    EXPECT_EQ(page->tabs()->currentIndex(), InterpersonalPage::OwnData);
    EXPECT_TRUE(find<QPushButton>("开始修改4")->isVisibleTo(page));
    find<QPushButton>("开始修改4")->click();
    choose("我的职权级别组合框", "乡科级正职");
    choose("我的技术级别组合框", "中级");
    find<QPushButton>("开始修改4")->click(); // 保存
    EXPECT_EQ(stored("职权级别", 0), "乡科级正职");
    EXPECT_EQ(stored("技术级别", 0), "中级");
    EXPECT_EQ(stored("关系级别", 0), ""); // the user's record keeps only his three
    EXPECT_EQ(page->myEnergy(), 320);
    find<QPushButton>("隐藏按钮")->click();
    EXPECT_EQ(page->tabs()->currentIndex(), InterpersonalPage::Social);
    EXPECT_FALSE(page->tabs()->isTabVisible(InterpersonalPage::OwnData));

    show(3);
    // 6 × 4 × 320 is 7680, and 1000 / 7680 is 0.1302, shown as 13%. With the user's energy at 0
    // the same label gives a word instead of a percentage.
    EXPECT_EQ(label("目前交往受益透明标签"), "目前交往受益：13%"); // 1000 / (6 × 4 × 320)
}

// Tab 2: the summary of the six related persons, the advice for a direction, and the level
// window — its rows, a level set at once (蓝星×2 stores −2, the shown stars follow), "请选择"
// changing nothing, 查看此人 showing the person, and the window closed by opening a database.
TEST_F(InterpersonalPageTest, SummaryAdviceAndLevels) {
    show(0);
    page->tabs()->setCurrentIndex(InterpersonalPage::Social);
    // The six persons are rated only in 职权级别, so power leads and the other three kinds tie.
    EXPECT_EQ(label("目前趋向透明标签"), "目前交往趋向：权力>商业=技术=人际");
    EXPECT_EQ(label("我的权力能量透明标签"), "权力能量：乡科级正职");
    auto* advice = find<QTextEdit>("建议超级编辑框");
    EXPECT_EQ(advice->toPlainText(), " 选择您的意向后，系统将给出相应建议。");
    EXPECT_FALSE(find<QPushButton>("交往级别设置按钮")->isVisibleTo(page));
    // click() works on a hidden button as long as it is enabled, so this reaches the handler's own
    // check for a missing direction.
    find<QPushButton>("交往级别设置按钮")->click(); // no direction chosen yet
    EXPECT_EQ(messages(), QStringList({"请先选择您的发展意向再进行设置。|提示"}));
    EXPECT_EQ(page->levelWindow(), nullptr);
    choose("意向组合框", "权力方向");
    EXPECT_EQ(advice->toPlainText(),
              "已进行交往对象评估的高职位人员数量对权力发展有利，宜加深高职位人员的交往。");
    EXPECT_EQ(advice->font().family(), "宋体");
    EXPECT_EQ(advice->font().pointSize(), 12);

    find<QPushButton>("交往级别设置按钮")->click();
    // Fetched only after the click: until a direction is chosen and the button pressed,
    // levelWindow() is null.
    RelationLevelWindow* levels = page->levelWindow();
    ASSERT_NE(levels, nullptr);
    EXPECT_EQ(levels->windowTitle(), "人员交往设置 — 权力方向发展");
    QTreeWidget* list = levels->list();
    // Fatal on a mismatch, since the rows are dereferenced below. Row n stands for tree position n
    // + 3, so row 1 is 人2 at position 4.
    ASSERT_EQ(list->topLevelItemCount(), 6);
    QTreeWidgetItem* first = list->topLevelItem(0);
    EXPECT_EQ(first->text(0), "人1");
    EXPECT_EQ(first->text(1), "强人1000");
    EXPECT_EQ(first->text(2), "有益"); // the user has not rated himself
    EXPECT_EQ(first->text(3), "零级");
    EXPECT_EQ(first->text(4), "密切交往");
    EXPECT_EQ(first->text(5), "√");
    EXPECT_EQ(levels->findChild<QLineEdit*>("职权编辑框")->text(), "县处级正职");
    // An unrated field reads 未记录 here, while the page's own box for it has no selection.
    EXPECT_EQ(levels->findChild<QLineEdit*>("诚信编辑框")->text(), "未记录");

    // The √ follows the current row, and the level box and 查看此人 below act on that row.
    list->setCurrentItem(list->topLevelItem(1));
    EXPECT_EQ(list->topLevelItem(1)->text(5), "√");
    EXPECT_EQ(first->text(5), "");
    auto* levelBox = levels->findChild<QComboBox*>("交往级别设置组合框");
    levelBox->setCurrentIndex(6);
    // The level is written at once, without a save button. Entry 6 is stored as the text "-2",
    // while the list shows ×2.
    emit levelBox->activated(6); // 蓝星×2
    EXPECT_EQ(list->topLevelItem(1)->text(3), "×2");
    EXPECT_EQ(list->topLevelItem(1)->text(6), "已改");
    EXPECT_EQ(stored(contact::starLevel, 4), "-2");
    levelBox->setCurrentIndex(0);
    emit levelBox->activated(0); // 请选择: nothing changes
    EXPECT_EQ(stored(contact::starLevel, 4), "-2");

    levels->findChild<QPushButton*>("按钮1")->click(); // 查看此人
    // 人2 is now shown in the main window with the new level, and the tree has moved to position 4
    // as well.
    EXPECT_EQ(window->shown().name(), "人2");
    EXPECT_EQ(window->shown().starLevel(), -2);
    EXPECT_EQ(window->tree()->currentPosition(), 4);

    // Closing may delete the window, which would leave the plain pointer dangling; a QPointer
    // turns null instead.
    const QPointer<RelationLevelWindow> open = levels;
    // The answer must be queued before openDatabase() asks for a file. It names the database
    // already open, so even reopening the same file has to close the level window.
    dialogs.fileAnswers.enqueue(database.path());
    window->openDatabase();
    // Either outcome counts as closed: the window deleted, or still existing but hidden. The null
    // test comes first so that a deleted window is never dereferenced.
    EXPECT_TRUE(open.isNull() || !open->isVisible());
}

} // namespace
