// SPDX-License-Identifier: GPL-3.0-or-later
#include "WindowFixture.h"

#include "reference/ReferencePages.h"
#include "reference/ToolsPage.h"

#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QRadioButton>
#include <QScrollBar>
#include <QTextBrowser>

namespace {

class ToolsPageTest : public WindowFixture {
protected:
    QString folder() const { return referencepages::folderOf(programDirectory()); }
    ToolsPage* tools() const { return static_cast<ToolsPage*>(window->page(PageId::Tools)); }
};

// A start without the folder writes all 35 pages and shows the capitals; a deleted province page
// is written again when chosen; an edited page is shown as edited; "请选择省巿" covers the browser
// and another tool uncovers it.
TEST_F(ToolsPageTest, PagesWrittenChosenAndCovered) {
    QDir(folder()).removeRecursively();
    startWindow();
    EXPECT_EQ(QDir(folder()).entryList(QDir::Files).size(), 35);
    window->showOptionalPage(PageId::Tools);
    QTextBrowser* browser = control<QTextBrowser>("工具超文本浏览框");
    EXPECT_TRUE(browser->toPlainText().contains("东京 Tokyo"));

    ASSERT_TRUE(QFile::remove(QDir(folder()).filePath("北京.htm")));
    control<QRadioButton>("邮编区号单选框")->click();
    auto* provinces = control<QComboBox>("省巿组合框");
    EXPECT_TRUE(provinces->isVisible());
    EXPECT_EQ(provinces->count(), 32);
    EXPECT_EQ(provinces->currentText(), "请选择省巿");
    EXPECT_TRUE(tools()->browserCovered());
    EXPECT_TRUE(control<QLabel>("超文本掩盖标签")->isVisible());
    provinces->setCurrentIndex(1);
    emit provinces->activated(1);
    EXPECT_FALSE(tools()->browserCovered());
    EXPECT_TRUE(QFile::exists(QDir(folder()).filePath("北京.htm")));
    EXPECT_TRUE(browser->toPlainText().contains("东城区"));

    testfiles::writeAll(QDir(folder()).filePath("天津.htm"),
                        "<html><body>我自己的笔记</body></html>");
    provinces->setCurrentIndex(2);
    emit provinces->activated(2);
    EXPECT_EQ(browser->toPlainText(), "我自己的笔记");
    provinces->setCurrentIndex(0);
    emit provinces->activated(0);
    EXPECT_TRUE(tools()->browserCovered());

    control<QRadioButton>("求助电话单选框")->click();
    EXPECT_FALSE(tools()->browserCovered());
    EXPECT_FALSE(provinces->isVisible());
    EXPECT_TRUE(browser->toPlainText().contains("火警"));
    // Page 9 shown again: back to the capitals.
    window->showOptionalPage(PageId::Tools);
    EXPECT_TRUE(control<QRadioButton>("各国首都单选框")->isChecked());
    EXPECT_TRUE(browser->toPlainText().contains("首都名称"));
}

// At 1024 × 768 every reference page fits the browser's width: no horizontal scroll bar.
TEST_F(ToolsPageTest, PagesFitTheWindowAt1024) {
    startWindow();
    window->resize(1024, 768);
    window->show();
    window->showOptionalPage(PageId::Tools);
    QTextBrowser* browser = control<QTextBrowser>("工具超文本浏览框");
    for (const char* tool :
         {"各国首都单选框", "国际区号单选框", "省巿简称单选框", "求助电话单选框"}) {
        control<QRadioButton>(tool)->click();
        QApplication::processEvents();
        EXPECT_GT(browser->width(), 300) << tool;
        EXPECT_EQ(browser->horizontalScrollBar()->maximum(), 0) << tool;
    }
}

} // namespace
