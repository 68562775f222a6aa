// SPDX-License-Identifier: GPL-3.0-or-later
#include "WindowFixture.h"

#include "search/SearchPage.h"
#include "store/ContactSchema.h"
#include "tree/TreeEditing.h"

#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTreeWidget>

namespace {

// Searches from the search page as a user would, by keyword and scope button, and compares the
// rows of the result list and the messages shown. The people are written straight into the store,
// so the tree is rebuilt before the searches that should find them.
class SearchPageTest : public WindowFixture {
protected:
    void SetUp() override { startWindow(); }
    template <typename T> T* find(const char* name) { return control<T>(name); }
    void search(const QString& keyword) {
        find<QLineEdit>("搜索编辑框")->setText(keyword);
        find<QPushButton>("搜索按钮")->click();
    }
    QStringList rows() {
        QStringList texts;
        auto* list = find<QTreeWidget>("搜索超级列表框");
        for (int i = 0; i < list->topLevelItemCount(); ++i) {
            QTreeWidgetItem* item = list->topLevelItem(i);
            texts << QStringList{item->text(0), item->text(1), item->text(2), item->text(3)}.join(
                '|');
        }
        return texts;
    }
};

// The hits of the page, each row opening its person on page 一般信息; the messages for no
// database and no hit; 清空搜索结果.
TEST_F(SearchPageTest, FindsShowsAndOpens) {
    // Searched before any database exists, which must give a message and no hits.
    search("张");
    EXPECT_EQ(messages(), QStringList({"请先打开数据库|提示"}));
    createPlainDatabase("搜索页.edb");
    for (const char* name : {"张三", "李四"}) {
        const treeedit::Placement place = treeedit::lastChildOf(database, 2);
        const int number = treeedit::insertItemRecord(database, name, place.position, place.parent,
                                                      contact::FemaleIcon);
        // writeFields() fills the current record, so each new person is made current first.
        ASSERT_TRUE(database.goToPerson(number));
        ASSERT_TRUE(store.writeFields({{"姓名", name}, {"性别", 2}}));
    }
    window->treeController()->buildTree();
    window->showOptionalPage(PageId::Search);
    EXPECT_TRUE(find<QRadioButton>("所有记录单选框")->isChecked());

    // The blanks around the keyword are dropped: " 张 " finds 张三. The last column is the path
    // through the tree.
    search(" 张 ");
    EXPECT_EQ(rows(), QStringList({"张三|张三|女|我\\朋友\\张三"}));
    auto* list = find<QTreeWidget>("搜索超级列表框");
    EXPECT_FALSE(list->topLevelItem(0)->icon(0).isNull());
    list->setCurrentItem(list->topLevelItem(0));
    emit list->itemDoubleClicked(list->topLevelItem(0), 0);
    EXPECT_EQ(window->shown().name(), "张三");
    EXPECT_EQ(window->tabs()->currentIndex(), pageIndex(PageId::General));
    // 张三 was inserted first and so stands at 3, with 李四 behind.
    EXPECT_EQ(window->tree()->currentPosition(), 3);

    window->showOptionalPage(PageId::Search);
    find<QRadioButton>("职业信息单选框")->click();
    search("女");
    EXPECT_TRUE(rows().isEmpty());
    // Only the last message counts, as the one from the search without a database came earlier.
    EXPECT_EQ(messages().last(), "搜索“女”未找到相关人|提示");
    find<QRadioButton>("个人信息单选框")->click();
    // The sex is stored as the number 2 but is found by its word 女, so both people match.
    search("女");
    EXPECT_EQ(rows().size(), 2);
    find<QPushButton>("清空搜索按钮")->click();
    EXPECT_TRUE(rows().isEmpty());
}

} // namespace
