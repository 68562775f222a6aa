// SPDX-License-Identifier: GPL-3.0-or-later
#include "WindowFixture.h"

#include "../printing/PicturedPerson.h"

#include "printing/PrintingPage.h"
#include "store/ContactSchema.h"
#include "tree/TreeEditing.h"

#include <QCheckBox>
#include <QDir>
#include <QImage>
#include <QRadioButton>
#include <QTableWidget>

namespace {

// Checks the printing page inside the running window, from the tick grid to the sheet built from
// it. The fixture opens a database, adds a person with a picture and shows that record on the
// page; the test then changes ticks and modes and reads back the grid and the sheet. Both helpers
// read the live grid through the page pointer, so they work only once the set-up has filled it.
class PrintingPageTest : public WindowFixture {
protected:
    PrintingPage* page = nullptr;

    // The person goes straight into the database, so the tree is rebuilt before position 3 can be
    // selected. A failed assertion inside a helper only leaves that helper, hence the HasFailure
    // check that ends the set-up here.
    void SetUp() override {
        startWindow();
        createPlainDatabase("打印页.edb");
        addPicturedPerson(database, store, 2);
        ASSERT_FALSE(testing::Test::HasFailure());
        window->treeController()->buildTree();
        page = static_cast<PrintingPage*>(window->page(PageId::Printing));
        // The sheets are looked at here, not sent to a printer.
        QObject::disconnect(page, &PrintingPage::printRequested, window.get(), nullptr);
        showOn(3, PageId::Printing);
    }
    // Each grid row holds two items side by side, labelled in columns 0 and 4, so the names come
    // out left to right, then down. Cells without an item are skipped.
    QStringList gridLabels() const {
        QStringList out;
        QTableWidget* grid = page->dataGrid();
        for (int r = 0; r < grid->rowCount(); ++r)
            for (int c : {0, 4})
                if (grid->item(r, c))
                    out << grid->item(r, c)->text();
        return out;
    }
    // Ticks sit two columns right of their label: column 2 belongs to the label in 0, column 6 to
    // the one in 4. The result is null where the cell has no item.
    QTableWidgetItem* box(int row, int column) const { return page->dataGrid()->item(row, column); }
};

// Page 8 lists the shown person's items with their data marks; the default items are ticked and
// locked; 勾选全部 and a single untick; the all mode drops the ticks; the sheet takes the ticked.
TEST_F(PrintingPageTest, SelectionGrid) {
    EXPECT_EQ(gridLabels(), QStringList({"姓名", "性别", "照片", "星级", "婚姻", "爱好"}));
    EXPECT_TRUE(control<QRadioButton>("非空资料单选框")->isChecked());
    EXPECT_TRUE(control<QRadioButton>("不印图片单选框")->isChecked());
    EXPECT_EQ(page->dataGrid()->item(2, 5)->text(), "有数据");
    EXPECT_EQ(page->dataGrid()->item(0, 1)->text(), "默认项目");
    EXPECT_EQ(box(0, 2)->checkState(), Qt::Checked);
    EXPECT_FALSE(box(0, 2)->flags() & Qt::ItemIsUserCheckable);
    EXPECT_TRUE(box(2, 6)->flags() & Qt::ItemIsUserCheckable);

    auto* tickAll = control<QCheckBox>("资料全选选择框");
    tickAll->setChecked(true);
    EXPECT_EQ(box(1, 6)->checkState(), Qt::Checked);
    EXPECT_EQ(box(2, 6)->checkState(), Qt::Checked);
    // Row 1, column 6 is 星级, the fourth label. Without it 婚姻 and 爱好 share row 1 of the sheet, as
    // checked below.
    box(1, 6)->setCheckState(Qt::Unchecked);
    EXPECT_FALSE(tickAll->isChecked());
    const sheet::Layout sheet = page->personSheet();
    EXPECT_NE(sheet::cellAt(sheet, 1, 0), nullptr);
    EXPECT_EQ(sheet::cellAt(sheet, 1, 0)->text, "婚姻");
    EXPECT_EQ(sheet::cellAt(sheet, 1, 2)->text, "爱好");
    EXPECT_EQ(sheet::cellAt(sheet, 1, 3)->text, "书法");

    // Coming back to the page keeps the selection by position.
    window->tabs()->setCurrentIndex(0);
    window->tabs()->setCurrentIndex(pageIndex(PageId::Printing));
    EXPECT_EQ(box(1, 6)->checkState(), Qt::Unchecked);
    EXPECT_EQ(box(2, 6)->checkState(), Qt::Checked);

    // click() also emits clicked(), as a user's press would, which setChecked() does not.
    control<QRadioButton>("所有资料单选框")->click();
    EXPECT_EQ(page->dataGrid()->rowCount(), 31);
    EXPECT_EQ(page->dataGrid()->item(3, 0)->text(), "年龄");
    EXPECT_EQ(page->dataGrid()->item(3, 1)->text(), "没数据");
    int ticked = 0;
    // Not every cell need hold an item in this mode, so box() is tested for null before its state
    // is read.
    for (int r = 0; r < 31; ++r)
        for (int c : {2, 6})
            ticked += box(r, c) && box(r, c)->checkState() == Qt::Checked;
    // 婚姻 and 爱好 were still ticked before the switch; three ticks remain from the default items.
    EXPECT_EQ(ticked, 3);
}

} // namespace
