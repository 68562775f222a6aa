// SPDX-License-Identifier: GPL-3.0-or-later
#include "printing/PrintingPage.h"
#include "PicturedPerson.h"
#include "platform/ProgramDirectory.h"
#include "store/ContactDatabase.h"
#include "store/ContactSchema.h"
#include "store/RecordStore.h"
#include "support/ScriptedDialogs.h"
#include "support/TestFiles.h"
#include "tree/TreeEditing.h"
#include "ui/ShownPerson.h"

#include <QFile>
#include <QHeaderView>
#include <QImage>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QTableWidget>
#include <gtest/gtest.h>
#include <memory>

namespace {

// Page 打印 on its own, showing a person with ten pictures; its dialogs answered by the test.
class PrintingPageTest : public testing::Test {
protected:
    ScriptedDialogs dialogs;
    RecordStore store;
    ContactDatabase database{store, programDirectory()};
    ShownPerson shown;
    std::unique_ptr<PrintingPage> page;

    void SetUp() override {
        ASSERT_TRUE(
            treeedit::createDatabase(database, testfiles::homePath("打印页.edb"), {"朋友"}));
        const PicturedPerson person = addPicturedPerson(database, store, 1);
        ASSERT_FALSE(testing::Test::HasFailure());
        shown.show(person.place.position, person.number, "王芳", 0);
        page = std::make_unique<PrintingPage>(database, shown);
        page->resize(1000, 700);
        page->show();
        page->opened();
    }

    // A control of the page by its object name; a missing one fails the test.
    template <typename T> T* control(const char* name) const {
        T* found = page->findChild<T*>(QString::fromUtf8(name));
        EXPECT_NE(found, nullptr) << name;
        return found;
    }

    QStringList messages() const { return dialogs.messages(); }
};

// The picture grid in perRow by its width; nothing and nine ticked are refused with their
// messages; in the mode 我不打印图片 the buttons do nothing at all.
TEST_F(PrintingPageTest, PictureGridAndItsRefusals) {
    QSignalSpy requests(page.get(), &PrintingPage::printRequested);
    control<QPushButton>("打印图片按钮")->click();
    EXPECT_TRUE(messages().isEmpty());
    EXPECT_EQ(requests.size(), 0);

    control<QRadioButton>("打印图片单选框")->click();
    QTableWidget* grid = page->pictureGrid();
    const int perRow = (grid->columnCount() + 1) / 3;
    ASSERT_GE(perRow, 1);
    EXPECT_EQ(perRow, (grid->viewport()->width() + 25) / 165);
    EXPECT_EQ(grid->rowCount(), (10 + perRow - 1) / perRow);
    EXPECT_EQ(grid->horizontalHeaderItem(0)->text(), "图片");
    EXPECT_EQ(grid->horizontalHeaderItem(1)->text(), "选择");

    control<QPushButton>("图片打印预览按钮")->click();
    EXPECT_EQ(messages().last(), "没有图片被选择，请选择要打印的图片。|提示");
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
    EXPECT_TRUE(sheet.cells.front().text.endsWith("图1.png"));
    EXPECT_TRUE(requests.at(0).at(1).toBool());

    // The slots are 165 apart (picture 100, check box 40, spacer 25).
    if (perRow > 1) {
        EXPECT_EQ(grid->columnWidth(2), 25);
        EXPECT_EQ(grid->columnViewportPosition(3), 165);
    }

    // A picture gone missing is named before printing; 否 prints nothing, 是 prints anyway.
    const QString missing = testfiles::homePath("图2.png");
    ASSERT_TRUE(QFile::remove(missing));
    dialogs.shown.clear();
    dialogs.questionAnswers.enqueue(false);
    control<QPushButton>("打印图片按钮")->click();
    ASSERT_EQ(dialogs.shown.size(), 1);
    EXPECT_EQ(dialogs.shown[0].kind, "question");
    EXPECT_TRUE(dialogs.shown[0].text.contains(missing)) << dialogs.shown[0].text.toStdString();
    EXPECT_FALSE(dialogs.shown[0].text.contains("图3.png"));
    EXPECT_EQ(requests.size(), 1);
    dialogs.questionAnswers.enqueue(true);
    control<QPushButton>("打印图片按钮")->click();
    EXPECT_EQ(requests.size(), 2);
}

} // namespace
