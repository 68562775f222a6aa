#include "WindowFixture.h"

#include "planning/InterpersonalPage.h"
#include "planning/RelationLevelWindow.h"
#include "store/ContactSchema.h"
#include "tree/TreeEditing.h"

#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QTabWidget>
#include <QTextEdit>
#include <QTreeWidget>
#include <QWheelEvent>

namespace {

// 我 with six persons under 朋友 (positions 3…8), each rated 县处级正职 and 互有来往.
class InterpersonalPageTest : public WindowFixture {
protected:
    void SetUp() override {
        startWindow();
        createPlainDatabase("人际.edb");
        for (int i = 0; i < 6; ++i) {
            const treeedit::Placement place = treeedit::lastChildOf(database, 2);
            const int number =
                treeedit::insertItemRecord(database, QStringLiteral("人%1").arg(i + 1),
                                           place.position, place.parent, contact::MaleIcon);
            ASSERT_TRUE(database.goToPerson(number));
            ASSERT_TRUE(store.writeFields({{"姓名", QStringLiteral("人%1").arg(i + 1)},
                                           {"职权级别", "县处级正职"},
                                           {"关系级别", "互有来往"}}));
        }
        window->treeController()->buildTree();
        page = static_cast<InterpersonalPage*>(window->page(PageId::Interpersonal));
    }

    void show(int position) {
        window->tree()->selectPosition(position);
        window->showRecord(position);
        window->tabs()->setCurrentIndex(pageIndex(PageId::Interpersonal));
    }
    template <typename T> T* find(const char* name) {
        T* found = window->findChild<T*>(QString::fromUtf8(name));
        EXPECT_NE(found, nullptr) << name;
        return found;
    }
    QString label(const char* name) { return find<QLabel>(name)->text(); }
    void choose(const char* box, const QString& text) {
        QComboBox* combo = find<QComboBox>(box);
        const int index = combo->findText(text);
        ASSERT_GE(index, 0) << text.toStdString();
        combo->setCurrentIndex(index);
        emit combo->activated(index);
    }
    QString stored(const QString& field, int position) {
        store.selectTable(ContactDatabase::alias());
        EXPECT_TRUE(contact::goToIndex(store, position));
        return store.readText(field);
    }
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
    EXPECT_EQ(find<QComboBox>("诚信级别组合框")->currentIndex(), -1);
    EXPECT_EQ(label("此人能量级别透明标签"), "此人能量级别：强人1000");

    QComboBox* power = find<QComboBox>("职权级别组合框");
    QWheelEvent wheel(QPointF(5, 5), power->mapToGlobal(QPointF(5, 5)), QPoint(), QPoint(0, -120),
                      Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(power, &wheel);
    EXPECT_EQ(power->currentText(), "县处级正职"); // view mode: the wheel is caught

    find<QPushButton>("开始修改4")->click();
    const std::pair<const char*, const char*> worked[] = {
        {"商业收入组合框", "无商业收入"}, {"技术级别组合框", "中级"},
        {"人际能量组合框", "活跃分子"},   {"诚信级别组合框", "基本守信"},
        {"助人级别组合框", "乐于助人"},   {"债务级别组合框", "负债1万～5万元"},
        {"违法风险组合框", "无违法风险"}, {"关系级别组合框", "联系密切"}};
    for (const auto& [box, text] : worked)
        choose(box, text);
    EXPECT_EQ(label("此人能量级别透明标签"), "此人能量级别：强人1150");
    EXPECT_EQ(label("目前交往受益透明标签"), "目前交往受益：有益"); // myEnergy 0
    find<QPushButton>("开始修改4")->click();                        // 保存
    EXPECT_FALSE(window->shown().editing());
    EXPECT_EQ(stored("债务级别", 3), "负债1万～5万元");
    EXPECT_EQ(stored("关系级别", 3), "联系密切");

    find<QPushButton>("开始修改4")->click();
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
    EXPECT_EQ(label("目前交往受益透明标签"), "目前交往受益：13%"); // 1000 / (6 × 4 × 320)
}

} // namespace
