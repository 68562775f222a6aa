// SPDX-License-Identifier: GPL-3.0-or-later
#include "WindowFixture.h"

#include "exchange/ExportPage.h"
#include "exchange/SheetReader.h"
#include "platform/TextCodec.h"
#include "store/ContactSchema.h"
#include "tree/SelectionTreeView.h"
#include "tree/TreeEditing.h"

#include <QListWidget>
#include <QMenu>
#include <QPushButton>

namespace {

class ExchangeWindowTest : public WindowFixture {
protected:
    void SetUp() override { startWindow(); }

    void trigger(const QString& text) {
        for (QAction* a : window->fileMenu()->actions())
            if (a->text() == text) {
                a->trigger();
                return;
            }
        ADD_FAILURE() << text.toStdString();
    }
};

// 导入CSV通讯簿 from the File menu: a chooser without a database; the new group as the last
// top-level item, open, with its persons; a refused file says why and changes nothing.
TEST_F(ExchangeWindowTest, ImportFromTheFileMenu) {
    trigger("导入CSV通讯簿");
    ASSERT_NE(window->chooseActionWindow(), nullptr);
    EXPECT_TRUE(window->chooseActionWindow()->isVisible());
    for (const auto& shown : dialogs.shown)
        EXPECT_NE(shown.kind, "open"); // no file dialog
    createPlainDatabase("窗口导入.edb");

    const QString csv = testfiles::homePath("通讯簿.csv");
    testfiles::writeAll(
        csv, "\xEF\xBB\xBF\"名\",\"姓\",\"电子邮件地址\"\r\n\"明\",\"李\",\"l@x.cn\"\r\n");
    dialogs.fileAnswers.enqueue(csv);
    trigger("导入CSV通讯簿");
    EXPECT_EQ(dialogs.shown.last().text, "导入CSV通讯簿");
    EXPECT_EQ(treeTexts(), QStringList({"我", "亲人", "朋友", "同事", "新导入通讯簿", "李明"}));
    EXPECT_EQ(window->treeModel()->parentPosition(4), -1);
    EXPECT_TRUE(window->tree()->isExpandedAt(4));

    testfiles::writeAll(csv, "姓名,电子邮件\r\n");
    dialogs.fileAnswers.enqueue(csv);
    trigger("导入CSV通讯簿");
    EXPECT_EQ(messages().last(), "您要导入的CSV文件仅含有表头而没有人员名单，不能导入。|提示");
    EXPECT_EQ(treeTexts().size(), 6);

    // A value too long to be an address book's: the line is named and nothing comes in.
    testfiles::writeAll(csv, "姓名\r\n张三\r\n" + QByteArray(100000, '\0'));
    dialogs.fileAnswers.enqueue(csv);
    trigger("导入CSV通讯簿");
    EXPECT_TRUE(messages().last().startsWith("第3行有一个值超过 64 KB"))
        << messages().last().toStdString();
    EXPECT_EQ(treeTexts().size(), 6);

    // Lines whose quotes do not pair up come in bare, and the user is told how many.
    testfiles::writeAll(csv, "姓名,昵称,电话\r\n张三,\"小张,1\r\n李四,小李,2\r\n王五,小王\",3\r\n");
    dialogs.fileAnswers.enqueue(csv);
    trigger("导入CSV通讯簿");
    EXPECT_EQ(treeTexts().size(), 10);
    EXPECT_TRUE(messages().last().startsWith("有 1 行的双引号不成对"))
        << messages().last().toStdString();
}

// Page 导出: the persons chosen in 树型框2, the ticked items in list order, to CSV and to a
// workbook, the extension added when the name has none.
TEST_F(ExchangeWindowTest, ExportPageWritesTheChosenPersons) {
    createPlainDatabase("窗口导出.edb");
    const treeedit::Placement place = treeedit::lastChildOf(database, 2);
    const int number = treeedit::insertItemRecord(database, "王芳", place.position, place.parent,
                                                  contact::FemaleIcon);
    ASSERT_TRUE(database.goToPerson(number));
    ASSERT_TRUE(store.writeFields({{"姓名", "王芳"}, {"性别", 2}, {"个人电邮1", "w@x.cn"}}));
    window->treeController()->buildTree();

    trigger("导出EXCEL 、CSV文件");
    auto* exportPage = static_cast<ExportPage*>(window->page(PageId::Export));
    QListWidget* list = control<QListWidget>("导出项目选择列表框");
    ASSERT_EQ(list->count(), 54);
    for (int i = 0; i < list->count(); ++i)
        if (list->item(i)->text() == "个人电邮1" || list->item(i)->text() == "姓名" ||
            list->item(i)->text() == "性别")
            list->item(i)->setCheckState(Qt::Checked);
    SelectionTreeView* tree = window->selectionTree();
    tree->selectPosition(3);
    tree->openMenu(tree->mapToGlobal(QPoint(10, 10)));
    for (QAction* a : tree->menu()->actions())
        if (a->text() == "仅选择此人")
            a->trigger();
    tree->menu()->close();
    EXPECT_EQ(exportPage->scope(), std::vector<int>({number}));

    const QString base = testfiles::homePath("名单");
    dialogs.fileAnswers.enqueue(base);
    control<QPushButton>("导出CSV按钮")->click();
    EXPECT_EQ(dialogs.shown.last().text, "导出CSV通讯薄");
    EXPECT_EQ(testfiles::readAll(base + ".csv"),
              textcodec::encodeGbk(u"姓名,性别,个人电邮1\r\n王芳,女,w@x.cn"));

    dialogs.fileAnswers.enqueue(base + ".xlsx");
    control<QPushButton>("导出EXCEL按钮")->click();
    EXPECT_EQ(dialogs.shown.last().text, "导出EXCEL");
    const std::optional<sheetreader::Cells> cells = sheetreader::readFirstSheet(base + ".xlsx");
    ASSERT_TRUE(cells.has_value());
    EXPECT_EQ(*cells,
              sheetreader::Cells({{"姓名", "性别", "个人电邮1"}, {"王芳", "女", "w@x.cn"}}));

    // A folder that is not there: the real reason, nothing reported as written.
    const QString missing = testfiles::homePath("没有此目录/名单.xls");
    dialogs.fileAnswers.enqueue(missing);
    control<QPushButton>("导出EXCEL按钮")->click();
    EXPECT_EQ(messages().last(), "导出失败：无法写入文件“" + missing + "”：文件夹不存在。|提示：");
}

// 导入vCard名片 from the File menu: the cards as a new open group and the report; a damaged
// file is said and changes nothing. 导出vCard on page 导出 writes the chosen persons, 3.0 when
// that type is chosen; 导出iCalendar日历 writes the calendar.
TEST_F(ExchangeWindowTest, VcardsAndTheCalendarFromTheWindow) {
    createPlainDatabase("窗口名片.edb");
    const QString vcf = testfiles::homePath("名片.vcf");
    testfiles::writeAll(vcf, "BEGIN:VCARD\r\nVERSION:3.0\r\nFN:周杰\r\nTEL;TYPE=CELL:1390000\r\n"
                             "X-WECHAT:zj\r\nEND:VCARD\r\n");
    dialogs.fileAnswers.enqueue(vcf);
    trigger("导入vCard名片");
    ASSERT_GE(dialogs.shown.size(), 2);
    EXPECT_EQ(dialogs.shown[dialogs.shown.size() - 2].text, "导入vCard名片");
    EXPECT_EQ(messages().last(), "导入1人，1项无法对应：\n周杰：X-WECHAT zj（已记入备注）|提示");
    EXPECT_EQ(treeTexts(), QStringList({"我", "亲人", "朋友", "同事", "新导入vCard名片", "周杰"}));
    EXPECT_TRUE(window->tree()->isExpandedAt(4));

    testfiles::writeAll(vcf, "BEGIN:VCARD\r\nVERSION:3.0\r\nFN:半张\r\n");
    dialogs.fileAnswers.enqueue(vcf);
    trigger("导入vCard名片");
    EXPECT_EQ(messages().last(), "文件不完整：第1行开始的名片没有 END:VCARD。|提示");
    EXPECT_EQ(treeTexts().size(), 6);

    trigger("导出EXCEL 、CSV文件");
    auto* exportPage = static_cast<ExportPage*>(window->page(PageId::Export));
    exportPage->setScope({6}); // 周杰, after the group's 5
    const QString base = testfiles::homePath("导出名片");
    dialogs.fileAnswers.enqueue(base);
    dialogs.saveTypeAnswers.enqueue(1);
    control<QPushButton>("导出vCard按钮")->click();
    EXPECT_EQ(dialogs.shown.last().text, "导出vCard");
    const QByteArray card = testfiles::readAll(base + ".vcf");
    EXPECT_TRUE(card.startsWith("BEGIN:VCARD\r\nVERSION:3.0\r\n")) << card.toStdString();
    EXPECT_TRUE(card.contains("FN:周杰\r\nN:周;杰;;;\r\nTEL;TYPE=CELL:1390000\r\n"))
        << card.toStdString();

    const QString ics = testfiles::homePath("日历.ics");
    dialogs.fileAnswers.enqueue(ics);
    trigger("导出iCalendar日历");
    EXPECT_TRUE(testfiles::readAll(ics).startsWith("BEGIN:VCALENDAR\r\nVERSION:2.0\r\n"));
}

} // namespace
