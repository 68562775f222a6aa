// SPDX-License-Identifier: GPL-3.0-or-later
#include "WindowFixture.h"

#include "editor/RelatedFiles.h"
#include "editor/RelatedFilesPage.h"
#include "store/ContactSchema.h"
#include "store/ListText.h"
#include "support/Settle.h"
#include "tree/SubtreeClipboard.h"
#include "tree/TreeEditing.h"

#include <QComboBox>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QTest>

namespace {

class RelatedFilesPageTest : public WindowFixture {
protected:
    void SetUp() override {
        startWindow();
        createPlainDatabase("资料.edb");
        // 张三 under 朋友 and a copy of him under 亲人 (same 项目编号); 李四 under 同事.
        treeedit::Placement place = treeedit::lastChildOf(database, 2);
        EXPECT_TRUE(treeedit::insertItemRecord(database, "张三", place.position, place.parent,
                                               contact::MaleIcon));
        SubtreeClipboard clipboard(database);
        EXPECT_TRUE(clipboard.copyBranch(3));
        EXPECT_TRUE(
            clipboard.pasteBranch(SubtreeClipboard::Mode::Child, 1)); // the copy at 2, 张三 at 4
        place = treeedit::lastChildOf(database, 5);
        EXPECT_TRUE(treeedit::insertItemRecord(database, "李四", place.position, place.parent,
                                               contact::FemaleIcon));
        window->treeController()->buildTree();
        show(4);
        page = static_cast<RelatedFilesPage*>(window->page(PageId::Related));
        list = window->findChild<QListWidget*>("影音超级列表框");
        ASSERT_NE(list, nullptr);
    }
    void show(int position) {
        window->tree()->selectPosition(position);
        window->showRecord(position);
    }
    void openPage() {
        window->tabs()->setCurrentIndex(3);
        ASSERT_TRUE(settle::until([this] { return !page->isLoading(); }));
    }
    QString picture(const QString& name, const QColor& colour, QSize size = {40, 30}) {
        QImage image(size, QImage::Format_RGB32);
        image.fill(colour);
        const QString path = testfiles::homePath(name);
        EXPECT_TRUE(image.save(path));
        return path;
    }
    int numberAt(int position) {
        store.selectTable(ContactDatabase::alias());
        store.goToFirst();
        store.findRecord(
            [position](const RecordView& r) { return r.integer(contact::itemIndex) == position; });
        return store.readInt(contact::itemNumber);
    }
    // The field as stored in every record of 张三 (rows 3 and 5 of the table).
    QStringList storedForBoth(const char* field) {
        QStringList texts;
        store.selectTable(ContactDatabase::alias());
        for (int record : {3, 5}) {
            store.goToRecord(record);
            texts << store.readText(QString::fromUtf8(field));
        }
        return texts;
    }
    // A program file the chooser can answer with (the recording shell starts nothing).
    QString executable(const QString& name) {
        const QString path = testfiles::homePath(name);
        testfiles::writeAll(path, "#!/bin/sh\n");
        EXPECT_TRUE(QFile::setPermissions(path, QFile::ReadOwner | QFile::ExeOwner));
        return path;
    }
    void doubleClickRow(int row) {
        const QPoint centre = list->visualItemRect(list->item(row)).center();
        // As the desktop delivers it: a click, then the second press as a double click.
        QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::NoModifier, centre);
        QTest::mouseDClick(list->viewport(), Qt::LeftButton, Qt::NoModifier, centre);
    }
    QStringList rowTexts() const {
        QStringList texts;
        for (int row = 0; row < list->count(); ++row)
            texts << list->item(row)->text();
        return texts;
    }
    void selectRows(const QList<int>& rows) {
        list->clearSelection();
        for (int row : rows)
            list->item(row)->setSelected(true);
    }

    // Both pointers are borrowed from the window and are valid only as long as it lives.
    RelatedFilesPage* page = nullptr;
    QListWidget* list = nullptr;
};

TEST_F(RelatedFilesPageTest, AddAndRemovePicturesWritesTheListToEveryItemOfThePerson) {
    openPage();
    EXPECT_EQ(list->count(), 0);
    const QString red = picture("红.png", Qt::red);
    const QString blue = picture("蓝 图.jpg", Qt::blue);
    const QString missing = testfiles::homePath("已删除.jpg");
    dialogs.multiFileAnswers.enqueue({red, blue});
    window->findChild<QPushButton*>("添加资料文件按钮")->click();
    EXPECT_EQ(dialogs.shown.last().text, "添加图片资料：");
    EXPECT_EQ(storedForBoth("图片资料"), QStringList(2, red + "◆" + blue));
    ASSERT_TRUE(settle::until([this] { return list->count() == 2 && !page->isLoading(); }));
    EXPECT_EQ(rowTexts(), QStringList({"红.png", "蓝 图.jpg"}));
    const QImage thumb = list->item(0)->icon().pixmap(64, 64).toImage();
    EXPECT_EQ(thumb.size(), QSize(64, 64));
    EXPECT_EQ(QColor(thumb.pixel(32, 32)), QColor(Qt::red));
    // The copy of 张三 elsewhere in the tree: same person, page 3 stays and reloads.
    show(2);
    ASSERT_EQ(window->tabs()->currentIndex(), 3);
    ASSERT_TRUE(settle::until([this] { return !page->isLoading(); }));
    EXPECT_EQ(rowTexts(), QStringList({"红.png", "蓝 图.jpg"}));

    // A missing file still gets its row; the duplicate stays.
    dialogs.multiFileAnswers.enqueue({missing, red});
    window->findChild<QPushButton*>("添加资料文件按钮")->click();
    ASSERT_TRUE(settle::until([this] { return list->count() == 4 && !page->isLoading(); }));
    EXPECT_EQ(rowTexts(), QStringList({"红.png", "蓝 图.jpg", "已删除.jpg", "红.png"}));

    selectRows({0, 2}); // several rows at once, no question
    window->findChild<QPushButton*>("删除资料文件按钮")->click();
    EXPECT_EQ(rowTexts(), QStringList({"蓝 图.jpg", "红.png"}));
    EXPECT_EQ(storedForBoth("图片资料"), QStringList(2, blue + "◆" + red));
    selectRows({1});
    window->findChild<QPushButton*>("删除资料文件按钮")->click();
    EXPECT_EQ(storedForBoth("图片资料"), QStringList(2, blue)); // one path: no mark
    selectRows({0});
    window->findChild<QPushButton*>("删除资料文件按钮")->click();
    EXPECT_EQ(storedForBoth("图片资料"), QStringList(2, QString()));
    EXPECT_EQ(list->count(), 0);
    EXPECT_TRUE(messages().isEmpty());
}

// Each kind has its own field, so adding sounds must leave the picture list empty. The two paths
// name no real files; the rows and their icons are expected all the same.
TEST_F(RelatedFilesPageTest, OtherKindsUseTheirFieldDialogAndTypeIcons) {
    openPage();
    auto* kinds = window->findChild<QComboBox*>("相关资料组合框");
    ASSERT_EQ(kinds->count(), 4);
    kinds->setCurrentIndex(1);
    // setCurrentIndex alone does not send activated, so the user's choice is completed by hand.
    emit kinds->activated(1);
    dialogs.multiFileAnswers.enqueue({"/音乐/歌.MP3", "/音乐/曲.wav"});
    window->findChild<QPushButton*>("添加资料文件按钮")->click();
    EXPECT_EQ(dialogs.shown.last().text, "添加音频资料：");
    EXPECT_EQ(storedForBoth("声音资料"), QStringList(2, "/音乐/歌.MP3◆/音乐/曲.wav"));
    EXPECT_EQ(storedForBoth("图片资料"), QStringList(2, QString()));
    EXPECT_EQ(rowTexts(), QStringList({"歌.MP3", "曲.wav"}));
    EXPECT_FALSE(list->item(0)->icon().isNull());
    // Opening the page again starts with the pictures.
    window->tabs()->setCurrentIndex(0);
    openPage();
    EXPECT_EQ(kinds->currentIndex(), 0);
    EXPECT_EQ(list->count(), 0);
}

TEST_F(RelatedFilesPageTest, RowsShowTheirPathAndOpenWithTheDesktopOrAChosenProgram) {
    const QString red = picture("红.png", Qt::red);
    const QString other = picture("另 一张.png", Qt::green);
    // Stored before the page is opened, so the rows come from the database and not from the add
    // button.
    relatedfiles::writePaths(database, numberAt(4), relatedfiles::Pictures, {red, other});
    openPage();
    ASSERT_EQ(list->count(), 2);
    list->setCurrentRow(1);
    EXPECT_EQ(window->statusText(0), " 文件地址：" + other);
    // The signal is sent directly; here only the path handed to the desktop matters, not the mouse
    // handling.
    emit list->itemDoubleClicked(list->item(1));
    EXPECT_EQ(shell.opened, QStringList({other}));

    QMenu* menu = page->operationsMenu();
    QStringList items;
    for (QAction* action : menu->actions())
        items << (action->isSeparator() ? "—" : action->text());
    EXPECT_EQ(items, QStringList({"打开", "打开方式", "—", "删除"}));
    const QString viewer = executable("看图");
    dialogs.fileAnswers.enqueue(viewer);
    menu->actions().at(1)->trigger();
    EXPECT_EQ(dialogs.shown.last().text, "选择程序");
    // The file name itself contains a space, so the recorded call shows that the path was not cut
    // in two.
    EXPECT_EQ(shell.started, QStringList({viewer + " " + other})); // path as one argument
    menu->actions().at(1)->trigger(); // chooser cancelled: nothing started
    EXPECT_EQ(shell.started.size(), 1);

    // Without a current row the status bar goes back from the file's path to that of the person.
    list->setCurrentRow(-1);
    EXPECT_EQ(window->statusText(0), " 当前资料人物路径：" + window->shown().path());

    // The list never keeps the keyboard focus.
    QApplication::setActiveWindow(window.get());
    list->setFocus();
    EXPECT_EQ(QApplication::focusWidget()->objectName(), "焦点框");
    EXPECT_EQ(list->currentRow(), -1); // focus alone picks no file
}

// Double-clicking a file no program opens says so and offers 打开方式: 是 lets the user pick a
// program, started with the file as its one argument; 否 leaves it. A missing file is named, a
// file the desktop can open goes to it.
TEST_F(RelatedFilesPageTest, AFileNoProgramOpensOffersToChooseOne) {
    const QString odd = testfiles::homePath("测量 数据.qzx");
    testfiles::writeAll(odd, "x");
    const QString text = testfiles::homePath("说明.txt");
    testfiles::writeAll(text, "x");
    const QString gone = testfiles::homePath("不在了.txt");
    shell.unopenableSuffixes = {"qzx"};
    relatedfiles::writePaths(database, numberAt(4), relatedfiles::Others, {odd, text, gone});
    openPage();
    auto* kinds = window->findChild<QComboBox*>("相关资料组合框");
    kinds->setCurrentIndex(relatedfiles::Others);
    emit kinds->activated(relatedfiles::Others);
    ASSERT_TRUE(settle::until([this] { return !page->isLoading(); }));
    ASSERT_EQ(rowTexts(), QStringList({"测量 数据.qzx", "说明.txt", "不在了.txt"}));

    const QString program = executable("测量工具");
    dialogs.shown.clear();
    dialogs.questionAnswers << true << false;
    dialogs.fileAnswers.enqueue(program);
    doubleClickRow(0);
    ASSERT_GE(dialogs.shown.size(), 2);
    EXPECT_EQ(dialogs.shown[0].kind, "question");
    EXPECT_EQ(dialogs.shown[0].text, "没有程序可以打开“测量 数据.qzx”。\n是否选择打开方式？");
    EXPECT_EQ(dialogs.shown[1].text, "选择程序");
    EXPECT_EQ(shell.started, QStringList({program + " " + odd}));
    EXPECT_TRUE(shell.opened.isEmpty());
    dialogs.shown.clear();
    doubleClickRow(0); // 否: no chooser, nothing started
    EXPECT_EQ(dialogs.shown.size(), 1);
    EXPECT_EQ(shell.started.size(), 1);

    // A chosen file that is no program is refused with a word.
    dialogs.shown.clear();
    dialogs.questionAnswers << true;
    dialogs.fileAnswers.enqueue(text);
    doubleClickRow(0);
    EXPECT_EQ(messages(), QStringList({"无法用“" + text + "”打开文件。|提示"}));
    EXPECT_EQ(shell.started.size(), 1);

    dialogs.shown.clear();
    doubleClickRow(1);
    EXPECT_EQ(shell.opened, QStringList({text}));
    EXPECT_TRUE(dialogs.shown.isEmpty());
    doubleClickRow(2);
    EXPECT_EQ(messages(), QStringList({"找不到文件：" + gone + "|提示"}));
    EXPECT_EQ(shell.opened.size(), 1);
}

TEST_F(RelatedFilesPageTest, ShowingAnotherPersonStopsALongThumbnailLoad) {
    // A few hundred large pictures: far more than can load before the switch.
    QImage noise(1200, 1200, QImage::Format_RGB32);
    for (int y = 0; y < noise.height(); ++y)
        for (int x = 0; x < noise.width(); ++x)
            noise.setPixel(x, y, qRgb((x * 7 + y * 13) % 256, (x * y) % 256, (x ^ y) % 256));
    const QString big = testfiles::homePath("大.png");
    ASSERT_TRUE(noise.save(big));
    const QStringList many(300, big);
    relatedfiles::writePaths(database, numberAt(4), relatedfiles::Pictures, many);
    relatedfiles::writePaths(database, numberAt(6), relatedfiles::Pictures,
                             {picture("李.png", Qt::red)});

    window->tabs()->setCurrentIndex(3);
    ASSERT_TRUE(page->isLoading());
    ASSERT_TRUE(settle::until([this] { return list->count() > 0; }));
    EXPECT_TRUE(window->findChild<QLabel*>("等候透明标签")->isVisibleTo(list));
    show(6); // 李四
    EXPECT_FALSE(page->isLoading());
    const int built = list->count();
    // What the stopped worker made before it saw the stop comes in and is left out.
    ASSERT_TRUE(settle::until([this] { return page->isWorkerIdle(); }));
    QCoreApplication::processEvents();
    EXPECT_EQ(list->count(), built); // the list stays partly built
    EXPECT_LT(built, many.size());
    EXPECT_FALSE(window->findChild<QLabel*>("等候透明标签")->isVisibleTo(list));
    EXPECT_EQ(window->tabs()->currentIndex(), 0);
    openPage();
    EXPECT_EQ(rowTexts(), QStringList({"李.png"}));
}

} // namespace
