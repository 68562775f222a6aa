// SPDX-License-Identifier: GPL-3.0-or-later
#include "WindowFixture.h"

#include "printing/PrintingPage.h"
#include "store/ContactSchema.h"
#include "tree/TreeEditing.h"

#include <QCheckBox>
#include <QDir>
#include <QImage>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QTableWidget>

namespace {

// Checks the printing page by its two grids and by the sheets it builds, without printing. The
// set-up saves ten small pictures, enters them with a few other fields for one person at position
// 3, and cuts the page's print signal off from the window. One test then reads the sheet straight
// from the page, and the other catches the requests with a signal spy. The grids are addressed by
// row and column, so their column layout is part of what the tests rely on.
class PrintingPageTest : public WindowFixture {
protected:
    PrintingPage* page = nullptr;

    void SetUp() override {
        startWindow();
        createPlainDatabase("打印页.edb");
        QStringList pictures;
        for (int i = 0; i < 10; ++i) {
            QImage image(40, 30, QImage::Format_RGB32);
            image.fill(QColor::fromHsv(i * 36, 200, 200));
            pictures << testfiles::homePath(QStringLiteral("图%1.png").arg(i));
            ASSERT_TRUE(image.save(pictures.last()));
        }
        const treeedit::Placement place = treeedit::lastChildOf(database, 2);
        const int number = treeedit::insertItemRecord(database, "王芳", place.position,
                                                      place.parent, contact::FemaleIcon);
        // writeFields() works on the current record, so the new person has to be made current
        // first. The picture paths go into a single field, joined by ◆.
        ASSERT_TRUE(database.goToPerson(number));
        ASSERT_TRUE(store.writeFields({{"姓名", "王芳"},
                                       {"性别", 2},
                                       {"爱好", "书法"},
                                       {"图片资料", pictures.join(QStringLiteral("◆"))}}));
        window->treeController()->buildTree();
        page = static_cast<PrintingPage*>(window->page(PageId::Printing));
        // The sheets are looked at here, not sent to a printer.
        QObject::disconnect(page, &PrintingPage::printRequested, window.get(), nullptr);
        showOn(3, PageId::Printing);
    }
    // A grid row holds two items, four columns apart: label, mark and check box in columns 0 to 2
    // and again in 4 to 6. The labels are read row by row, and a place without an item is skipped.
    QStringList gridLabels() const {
        QStringList out;
        QTableWidget* grid = page->dataGrid();
        for (int r = 0; r < grid->rowCount(); ++r)
            for (int c : {0, 4})
                if (grid->item(r, c))
                    out << grid->item(r, c)->text();
        return out;
    }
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
    // Row 1, column 6 is the box of 星级. Unticking it must clear 勾选全部 without taking the other
    // ticks along.
    box(1, 6)->setCheckState(Qt::Unchecked);
    EXPECT_FALSE(tickAll->isChecked());
    const sheet::Layout sheet = page->personSheet();
    EXPECT_NE(sheet::cellAt(sheet, 1, 0), nullptr);
    // With 星级 unticked the sheet leaves no gap for it: 婚姻 and 爱好 share row 1, each label followed
    // by its value.
    EXPECT_EQ(sheet::cellAt(sheet, 1, 0)->text, "婚姻");
    EXPECT_EQ(sheet::cellAt(sheet, 1, 2)->text, "爱好");
    EXPECT_EQ(sheet::cellAt(sheet, 1, 3)->text, "书法");

    // Coming back to the page keeps the selection by position.
    window->tabs()->setCurrentIndex(0);
    window->tabs()->setCurrentIndex(pageIndex(PageId::Printing));
    EXPECT_EQ(box(1, 6)->checkState(), Qt::Unchecked);
    EXPECT_EQ(box(2, 6)->checkState(), Qt::Checked);

    control<QRadioButton>("所有资料单选框")->click();
    EXPECT_EQ(page->dataGrid()->rowCount(), 31);
    EXPECT_EQ(page->dataGrid()->item(3, 0)->text(), "年龄");
    EXPECT_EQ(page->dataGrid()->item(3, 1)->text(), "没数据");
    int ticked = 0;
    for (int r = 0; r < 31; ++r)
        for (int c : {2, 6})
            ticked += box(r, c) && box(r, c)->checkState() == Qt::Checked;
    // The three left are the locked default items; the ticks set by hand went with the change of
    // mode.
    EXPECT_EQ(ticked, 3);
}

// The picture grid in perRow by its width; nothing and nine ticked are refused with their
// messages; in the mode 我不打印图片 the buttons do nothing at all.
TEST_F(PrintingPageTest, PictureGridAndItsRefusals) {
    QSignalSpy requests(page, &PrintingPage::printRequested);
    control<QPushButton>("打印图片按钮")->click();
    EXPECT_TRUE(messages().isEmpty());
    EXPECT_EQ(requests.size(), 0);

    control<QRadioButton>("打印图片单选框")->click();
    QTableWidget* grid = page->pictureGrid();
    // A slot takes three columns, picture, check box and spacer, but the last slot has no spacer.
    // Four slots make 11 columns, and (11 + 1) / 3 gives 4 again.
    const int perRow = (grid->columnCount() + 1) / 3;
    ASSERT_GE(perRow, 1);
    // For the same reason n slots need 165n - 25 pixels: a viewport of 640 gives 665 / 165, so 4
    // slots. Ten pictures then fill (10 + 3) / 4 = 3 rows.
    EXPECT_EQ(perRow, (grid->viewport()->width() + 25) / 165);
    EXPECT_EQ(grid->rowCount(), (10 + perRow - 1) / perRow);
    EXPECT_EQ(grid->horizontalHeaderItem(0)->text(), "图片");
    EXPECT_EQ(grid->horizontalHeaderItem(1)->text(), "选择");

    control<QPushButton>("图片打印预览按钮")->click();
    EXPECT_EQ(messages().last(), "没有图片被选择，请选择要打印的图片。|提示");
    // Ticks 图0 to 图8, one more than the limit. With four slots a row, picture 5 is in row 1 and
    // its box in column 3 * 1 + 1 = 4.
    for (int i = 0; i < 9; ++i)
        grid->item(i / perRow, 3 * (i % perRow) + 1)->setCheckState(Qt::Checked);
    control<QPushButton>("打印图片按钮")->click();
    EXPECT_EQ(messages().last(), "每次最多可选择8张图片打印，请您重新选择。|提示");
    EXPECT_EQ(dialogs.shown.last().kind, "plain message"); // no icon
    EXPECT_EQ(requests.size(), 0);
    grid->item(0, 1)->setCheckState(Qt::Unchecked);
    control<QPushButton>("图片打印预览按钮")->click();
    ASSERT_EQ(requests.size(), 1);
    const auto sheet = requests.at(0).at(0).value<sheet::Layout>();
    EXPECT_EQ(sheet.cells.size(), 8u);
    // The box of 图0 was unticked to get down to eight, so the sheet begins with 图1.
    EXPECT_TRUE(sheet.cells.front().text.endsWith("图1.png"));
    EXPECT_TRUE(requests.at(0).at(1).toBool());

    // The slots are 165 apart (picture 100, check box 40, spacer 25).
    if (perRow > 1) {
        // Column 2 is a spacer and column 3 the second slot only if a row has two slots or more;
        // with one slot the grid ends at column 1.
        EXPECT_EQ(grid->columnWidth(2), 25);
        EXPECT_EQ(grid->columnViewportPosition(3), 165);
    }

    // A picture gone missing is named before printing; 否 prints nothing, 是 prints anyway.
    const QString missing = testfiles::homePath("图2.png");
    // 图2 is still ticked when its file goes, while 图3 is ticked and present, so the question must
    // name the first and not the second.
    ASSERT_TRUE(QFile::remove(missing));
    dialogs.shown.clear();
    dialogs.questionAnswers.enqueue(false);
    control<QPushButton>("打印图片按钮")->click();
    ASSERT_EQ(dialogs.shown.size(), 1);
    EXPECT_EQ(dialogs.shown[0].kind, "question");
    EXPECT_TRUE(dialogs.shown[0].text.contains(missing)) << dialogs.shown[0].text.toStdString();
    EXPECT_FALSE(dialogs.shown[0].text.contains("图3.png"));
    // The spy keeps counting: the preview was request 1, 否 adds none, and 是 makes it 2.
    EXPECT_EQ(requests.size(), 1);
    dialogs.questionAnswers.enqueue(true);
    control<QPushButton>("打印图片按钮")->click();
    EXPECT_EQ(requests.size(), 2);
}

} // namespace
