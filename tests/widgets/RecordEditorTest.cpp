// SPDX-License-Identifier: GPL-3.0-or-later
#include "WindowFixture.h"

#include "editor/ListBuffer.h"
#include "editor/RecordEditor.h"
#include "editor/RecordSection.h"
#include "platform/Clock.h"
#include "store/ContactSchema.h"
#include "store/ListText.h"
#include "store/Sqlite.h"
#include "tree/StarLevelWidget.h"
#include "tree/SubtreeClipboard.h"
#include "tree/TreeEditing.h"

#include <QComboBox>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTest>
#include <QToolButton>
#include <functional>

namespace {

// Drives the main window through its own widgets and checks how an edit of one person travels:
// from the boxes into the editor's buffers, on a save into the database and the tree, and on a
// cancel back to the stored values. SetUp gives one person two items in the tree, so that a save
// can be checked in both of his records. The tests find widgets by object name, queue the dialog
// answers before the click or key that raises the dialog, and then read the fields back from the
// store. The later tests cover leaving an edit by other routes, the keyboard, and a save that
// fails on a locked file.
class RecordEditorTest : public WindowFixture {
protected:
    // Tree positions count from 0 and records from 1, so the item inserted at position 3 is record
    // 4. Pasting the copy at position 2 pushes it down to position 4, which leaves the person's
    // two items at positions 2 and 4, in records 3 and 5. The tests use these numbers directly, so
    // changing the order of the steps here changes what they check.
    void SetUp() override {
        startWindow();
        createPlainDatabase("人.edb");
        // 张三 under 朋友, and a copy of him under 亲人 (same 项目编号).
        const treeedit::Placement place = treeedit::lastChildOf(database, 2);
        EXPECT_TRUE(treeedit::insertItemRecord(database, "张三", place.position, place.parent,
                                               contact::MaleIcon));
        store.selectTable(ContactDatabase::alias());
        store.goToRecord(4); // 张三
        // Written before the branch is copied, so the copy is taken from a filled record. The
        // choice of fields matters later: both mobile slots hold a number, 单位主页 stays empty beside
        // 单位主页2, 昵称 is the one alternative name given, and 姓名 is not written at all.
        EXPECT_TRUE(store.writeFields({{"移动电话1", "13800000001"},
                                       {"移动电话2", "13900000002"},
                                       {"MSN", "zs@msn"},
                                       {"单位主页2", "http://old.example"},
                                       {"昵称", "小三"}}));
        SubtreeClipboard clipboard(database);
        EXPECT_TRUE(clipboard.copyBranch(3));
        EXPECT_TRUE(clipboard.pasteBranch(SubtreeClipboard::Mode::Child,
                                          1)); // the copy at 2, 张三 now at 4
        // The items went straight into the database, so the tree is built again before a position
        // in it can be selected.
        window->treeController()->buildTree();
        person = 4;
        show(person);
    }

    // Calls showRecord explicitly after the selection, so the pages are read again even if that
    // row was already selected. Tests count on this after changing a record behind the window.
    void show(int position) {
        window->tree()->selectPosition(position);
        window->showRecord(position);
    }
    // A missing widget is reported by name and null is returned. The ASSERT macros need a void
    // function, so a function with a result has to use EXPECT here.
    template <typename T> T* find(const char* name) {
        T* found = window->findChild<T*>(QString::fromUtf8(name));
        EXPECT_NE(found, nullptr) << name;
        return found;
    }
    QLineEdit* box(const char* name) { return find<QLineEdit>(name); }
    // Types as the user does: the box has the focus, then its text changes.
    void type(QLineEdit* edit, const QString& text) {
        QApplication::setActiveWindow(window.get()); // focus needs an active window offscreen
        edit->setFocus();
        // A failed ASSERT leaves only this helper, not the test that called it. The focus has to
        // be there because a slot box ignores text that arrives without it, as the slot test
        // shows.
        ASSERT_TRUE(edit->hasFocus());
        edit->setText(text);
    }
    // Looks for the field name kept in the action's data, not for the text on display, which can
    // change with the occupation. When nothing matches, nothing is triggered and the box stays on
    // its slot.
    void chooseSlot(const char* menu, const char* caption) {
        for (QAction* action : window->recordEditor()->slotMenu(QString::fromUtf8(menu))->actions())
            if (action->data().toString() == QString::fromUtf8(caption))
                action->trigger();
    }
    // Reads the field from the database rather than from a widget; record 5 is the item at
    // position 4. The call moves the store's current record, also in the middle of an edit, so a
    // save that follows must not depend on where the store was left.
    QString stored(const char* field, int record = 5) {
        store.selectTable(ContactDatabase::alias());
        store.goToRecord(record);
        return store.readText(QString::fromUtf8(field));
    }

    // Tree position of the person's original item, one less than its record number. SetUp sets it
    // to 4 once the copy has been pasted above it.
    int person = 3;
};

// One edit starts on page 0 and is saved from page 2, which shows that the pages share a single
// edit and a single save.
TEST_F(RecordEditorTest, ShowEditSaveReachesTheRecordAndTheTree) {
    // The item was created with a tree label only. The box shows the field 姓名, which is still
    // empty, and does not fall back on the label.
    EXPECT_EQ(box("姓名编辑框1")->text(), "");
    EXPECT_EQ(box("移电编辑框1")->text(), "13800000001");
    EXPECT_EQ(find<QToolButton>("网讯按钮1")->text(),
              "MSN"); // the first messenger that holds something
    EXPECT_EQ(box("网讯编辑框2")->text(), "zs@msn");
    EXPECT_EQ(find<QLabel>("英文名标签")->text(), "昵称");
    EXPECT_TRUE(box("称呼称谓编辑框")->isReadOnly());
    EXPECT_EQ(box("生肖编辑框")->text(), "未知"); // no birthday
    EXPECT_TRUE(find<QLabel>("未知岁标签")->isVisibleTo(window.get()));

    // The same button starts the edit and later saves it. The first page's button is clicked and
    // the second page's is read, to see that they change together.
    find<QPushButton>("开始修改1")->click();
    EXPECT_EQ(find<QPushButton>("开始修改2")->text(), "保存");
    // With the tree disabled, no other record can be picked there while changes are pending.
    EXPECT_FALSE(window->tree()->isEnabled());
    type(box("姓名编辑框1"), "张三丰");
    EXPECT_EQ(box("姓名编辑框2")->text(), "张三丰"); // mirrored on page 1
    // The index itself is what gets stored, as the text 2. It also decides the icon: both items
    // were created with MaleIcon and have FemaleIcon after the save.
    find<QComboBox>("性别组合框1")->setCurrentIndex(2);
    type(box("称呼称谓编辑框"), "三哥");
    find<QPlainTextEdit>("常规备注编辑框")->setPlainText("第一行\n第二行");
    // Switching the slot during an edit shows the other number at once, and what is typed next
    // belongs to 移动电话2 alone. After the save the first slot still holds 13800000001.
    chooseSlot("个移", "移动电话2");
    EXPECT_EQ(box("移电编辑框1")->text(), "13900000002");
    type(box("移电编辑框1"), "13900000009");
    window->tabs()->setCurrentIndex(2);
    find<QComboBox>("职业类型组合框")->setCurrentIndex(7);
    // Qt sends activated only for a choice made by the user, not for setCurrentIndex, so the test
    // sends it. The relabelling of the 单位 fields checked below is expected after it.
    emit find<QComboBox>("职业类型组合框")->activated(7);
    EXPECT_EQ(find<QLabel>("单位名称标签")->text(), "学校名称");
    EXPECT_EQ(find<QToolButton>("单电按钮2")->text(), "学校电话");
    // The slot is still addressed as 单位电话2, and the value is saved in that field, while the button
    // reads 学校电话2. Occupation 7 changes captions, not field names.
    chooseSlot("单电", "单位电话2");
    EXPECT_EQ(find<QToolButton>("单电按钮2")->text(), "学校电话2");
    type(box("单电编辑框2"), "010-12345678");
    type(box("职位编辑框"), "班长");
    find<QPushButton>("开始修改3")->click(); // 保存

    EXPECT_FALSE(window->shown().editing());
    EXPECT_TRUE(window->tree()->isEnabled());
    for (int record : {3, 5}) { // both items of the person
        EXPECT_EQ(stored("姓名", record), "张三丰");
        EXPECT_EQ(stored("性别", record), "2");
        EXPECT_EQ(stored("称呼称谓", record), "三哥");
        EXPECT_EQ(stored("常规备注", record), "第一行\n第二行");
        EXPECT_EQ(stored("移动电话1", record), "13800000001");
        EXPECT_EQ(stored("移动电话2", record), "13900000009");
        EXPECT_EQ(stored("单位电话2", record), "010-12345678");
        EXPECT_EQ(stored("职位", record), "班长");
        EXPECT_EQ(stored("职业类型", record), "7");
        EXPECT_EQ(stored("MSN", record), "zs@msn");
        EXPECT_EQ(stored("出生日", record), "1899年12月30日"); // no birthday was given
    }
    // The icons are expected to follow from the save alone, for the shown item and for the copy at
    // position 2; the test does not rebuild the tree.
    EXPECT_EQ(window->treeModel()->iconAt(2), contact::FemaleIcon);
    EXPECT_EQ(window->treeModel()->iconAt(person), contact::FemaleIcon);
    EXPECT_EQ(stored("项目名称"), "张三"); // the tree label is not the name field
}

// Changes two pages and cancels from the second, so the one cancel has to undo both. The slot
// chosen during the edit survives it: only the text goes back.
TEST_F(RecordEditorTest, CancelRestoresFieldsAndViewModeReadsTheRecord) {
    find<QPushButton>("开始修改1")->click();
    type(box("称呼称谓编辑框"), "改了");
    window->tabs()->setCurrentIndex(2);
    chooseSlot("单主", "单位主页2");
    type(box("单主编辑框2"), "http://new.example");
    find<QPushButton>("取消3")->click();
    EXPECT_EQ(box("称呼称谓编辑框")->text(), "");
    EXPECT_EQ(stored("单位主页2"), "http://old.example");
    // View mode reads the stored record under the caption the button shows.
    EXPECT_EQ(find<QToolButton>("单主按钮2")->text(), "单位主页2");
    EXPECT_EQ(box("单主编辑框2")->text(), "http://old.example");
    chooseSlot("单主", "单位主页");
    chooseSlot("单主", "单位主页2");
    EXPECT_EQ(box("单主编辑框2")->text(), "http://old.example");
}

// The boxes on pages 0 and 1 are twins, but each has its own slot. Typing 111 with both on the
// first mobile slot fills both; after page 0 moves to the second slot, 222 goes to that buffer and
// page 1 keeps 111.
TEST_F(RecordEditorTest, SlotsOnPageZeroFollowTheirTwinOnlyUnderTheSameCaption) {
    find<QPushButton>("开始修改1")->click();
    window->tabs()->setCurrentIndex(0);
    type(box("移电编辑框1"), "111");
    EXPECT_EQ(box("移电编辑框2")->text(), "111"); // both on 移动电话
    chooseSlot("个移", "移动电话2");
    type(box("移电编辑框1"), "222");
    EXPECT_EQ(box("移电编辑框2")->text(), "111"); // page 1 still shows 移动电话
    EXPECT_EQ(window->recordEditor()->slotBuffer("移动电话2"), "222");
    EXPECT_EQ(window->recordEditor()->slotBuffer("移动电话1"), "111");
    window->tabs()->setCurrentIndex(2);
    chooseSlot("单邮", "单位电邮2");
    type(box("单邮编辑框2"), "a@b.c");
    EXPECT_EQ(window->recordEditor()->slotBuffer("单位电邮2"), "a@b.c");
    // Text put in by the program never reaches a buffer.
    box("家电编辑框1")->clearFocus();
    // The same setText call that the typing helper makes, but without the focus, so it changes
    // only what the box displays.
    box("家电编辑框1")->setText("不算");
    EXPECT_EQ(window->recordEditor()->slotBuffer("家庭电话"), "");
}

// A list family plugged into the cycle: the plans' field as a stand-in.
TEST_F(RecordEditorTest, SectionsFollowShowSaveAndCancel) {
    // The smallest useful section: it loads from the record shown, commits or reverts its buffer,
    // and hands over its field for the save. The working list is what the test edits, while revert
    // brings back the list as it was last loaded or committed.
    struct Plans : RecordSection {
        ListBuffer<QStringList> list;
        void load(const RecordView& r) override {
            // An entry has six fields. In the stored text each field ends with ■ and the entry
            // with ◎, so an empty third field appears as two marks in a row, as in 见面■■3.
            list.load(listtext::splitEntries(r.text("事件提醒"), 6));
        }
        void commit() override { list.commit(); }
        void revert() override { list.revert(); }
        // Encodes the working list, so the rows added during the edit are the ones that get saved.
        QList<Assignment> encode() const override {
            return {Assignment("事件提醒", QVariant(listtext::joinEntries(list.working())))};
        }
    } section;
    ListBuffer<QStringList>& plans = section.list;
    window->recordEditor()->addSection(&section);
    // The person was already on display when the section was added, so the record is shown once
    // more to have the section loaded. With no plans stored the position is 0.
    show(person);
    EXPECT_EQ(plans.position(), 0);
    find<QPushButton>("开始修改1")->click();
    plans.working().append({"2026年12月13日", "见面", "", "3", "0", "1"});
    // Moves the position along with the list, so the cancel has to restore both.
    plans.setPosition(1);
    find<QPushButton>("取消1")->click();
    EXPECT_TRUE(plans.working().isEmpty());
    EXPECT_EQ(plans.position(), 0);
    find<QPushButton>("开始修改1")->click();
    plans.working().append({"2026年12月13日", "见面", "", "3", "0", "1"});
    // Second click on the same button, now a save. The section's field goes to both records of the
    // person, like the fields of the built-in pages.
    find<QPushButton>("开始修改1")->click();
    EXPECT_EQ(stored("事件提醒", 3), "2026年12月13日■见面■■3■0■1■◎");
    EXPECT_EQ(stored("事件提醒", 5), "2026年12月13日■见面■■3■0■1■◎");
    EXPECT_EQ(plans.position(), 1); // read again from the saved record
}

// The page is kept or reset according to the person, not the tree item: the copy at position 2 has
// the same 项目编号, while position 0 belongs to someone else.
TEST_F(RecordEditorTest, AnotherItemOfThePersonKeepsThePageAndStarsWaitForTheSave) {
    window->tabs()->setCurrentIndex(2);
    show(2); // the copy: same 项目编号
    EXPECT_EQ(window->tabs()->currentIndex(), 2);
    find<QPushButton>("开始修改3")->click();
    // Sends the widget's signal directly in place of a click on a star. The item shown is record
    // 3, yet the new level must also arrive in record 5.
    emit window->page(PageId::General)->findChild<StarLevelWidget*>()->stepRequested(+1);
    EXPECT_EQ(stored("星级"), "0"); // while editing the level waits for the save
    find<QPushButton>("开始修改3")->click();
    EXPECT_EQ(stored("星级", 3), "1");
    EXPECT_EQ(stored("星级", 5), "1");
    show(0); // 我: another person, back to page 0
    EXPECT_EQ(window->tabs()->currentIndex(), 0);
}

TEST_F(RecordEditorTest, CoversLieOverTheChoicesInViewModeOnly) {
    // isVisible and childAt depend on widgets that are really shown, and the pending events let
    // the layout settle before geometries are compared.
    window->show();
    QApplication::processEvents();
    auto* cover = find<QLabel>("掩盖透明标签a");
    auto* gender = find<QComboBox>("性别组合框1");
    EXPECT_TRUE(cover->isVisible());
    EXPECT_TRUE(cover->geometry().contains(gender->geometry()));
    // childAt returns the topmost widget at a point, so this proves that a click on the combo box
    // would land on the cover.
    EXPECT_EQ(cover->parentWidget()->childAt(gender->geometry().center()), cover);
    // Between the two combo boxes it covers, the birthday switches stay reachable.
    QWidget* exact = find<QWidget>("准确生日选择框");
    // childAt expects coordinates of the cover's parent, so the centre is translated from the
    // check box's own coordinates first.
    const QPoint exactCentre = exact->mapTo(cover->parentWidget(), exact->rect().center());
    EXPECT_NE(cover->parentWidget()->childAt(exactCentre), cover);
    find<QPushButton>("开始修改1")->click();
    EXPECT_FALSE(cover->isVisible());
    EXPECT_FALSE(find<QLabel>("掩盖职业类型透明标签")->isVisible());
}

// Starts on page 1 with another person shown, so that the page, the tree selection and the person
// each have to change.
TEST_F(RecordEditorTest, SearchHandOffShowsPageZero) {
    window->tabs()->setCurrentIndex(1);
    show(0);
    window->showFromSearch(2);
    EXPECT_EQ(window->tabs()->currentIndex(), 0);
    EXPECT_EQ(window->tree()->currentPosition(), 2);
    // The field 姓名 is empty here, so this name comes from the item's label.
    EXPECT_EQ(window->shown().name(), "张三");
}

TEST_F(RecordEditorTest, AKnownBirthdayShowsItsSignsAndAge) {
    // Fixes today at 1 June 2024. Someone born on 8 March 1980 has had this year's birthday by
    // then, so the age is 2024 - 1980 = 44; without a fixed day the expected age would grow every
    // year.
    Clock::setFixed(QDateTime(QDate(2024, 6, 1), QTime(9, 0)));
    store.selectTable(ContactDatabase::alias());
    const int number = window->shown().itemNumber(); // both items of the person
    // Writes the birthday to every record with the person's number, bypassing the editor. The
    // pages know nothing of it until the record is shown again.
    EXPECT_TRUE(store.replaceWhere(
        [number](const RecordView& r) { return r.integer(contact::itemNumber) == number; },
        {Assignment("出生日", QVariant(QDate(1980, 3, 8)))}));
    show(person);
    EXPECT_EQ(box("生肖编辑框")->text(), "猴");
    EXPECT_EQ(box("星座编辑框")->text(), "双鱼座");
    EXPECT_EQ(box("年龄编辑框")->text(), "44");
    EXPECT_FALSE(find<QLabel>("未知岁标签")->isVisibleTo(window.get()));
    // The clock is set by a static call and would carry the fixed day into later tests, so it is
    // replaced before leaving.
    Clock::setFixed(QDateTime());
}

// The portrait button has three roles: export in view mode, import while editing with no portrait,
// and replace once there is one. The test takes one picture through all three and then removes it.
TEST_F(RecordEditorTest, PortraitImportExportAndRemoval) {
    QImage image(12, 8, QImage::Format_RGB32);
    image.fill(Qt::red);
    const QString jpeg = testfiles::homePath("头像.jpg");
    ASSERT_TRUE(image.save(jpeg, "JPG"));
    const QByteArray bytes = testfiles::readAll(jpeg);
    auto* button = find<QPushButton>("头像操作按钮");
    EXPECT_EQ(button->text(), "导出图片");
    button->click(); // nothing to export
    EXPECT_EQ(messages(), QStringList({"尚未加入图片。|提示"}));

    find<QPushButton>("开始修改1")->click();
    EXPECT_EQ(button->text(), "导入图片");
    // The answer has to be waiting before the click, because the click raises the file dialog and
    // uses the answer at once.
    dialogs.fileAnswers.enqueue(jpeg);
    button->click();
    EXPECT_EQ(button->text(), "更换图片");
    // Every format the program reads is offered, PNG too.
    const QStringList offered = dialogs.openFilters.last().section(u'|', 1).split(u';');
    for (const char* pattern : {"*.png", "*.jpg", "*.gif", "*.bmp"})
        EXPECT_TRUE(offered.contains(pattern)) << pattern;
    find<QPushButton>("开始修改1")->click(); // save
    for (int record : {3, 5}) {
        store.goToRecord(record);
        // Compared byte for byte with the file: the picture is stored as it was read, not encoded
        // again.
        EXPECT_EQ(store.readBytes("照片"), bytes) << record;
    }
    EXPECT_FALSE(find<QLabel>("头像图片框")->pixmap().isNull());

    const QString exported = testfiles::homePath("导出"); // no extension: .bmp is added
    dialogs.fileAnswers.enqueue(exported);
    button->click();
    EXPECT_EQ(testfiles::readAll(exported + ".bmp"), bytes); // the JPEG bytes, unchanged

    find<QPushButton>("开始修改1")->click();
    auto* box = find<QLabel>("头像图片框");
    // Built by hand and sent straight to the label. The double click removes the portrait, so the
    // button offers an import again; the record loses its bytes only with the save that follows.
    QMouseEvent twice(QEvent::MouseButtonDblClick, QPointF(5, 5), box->mapToGlobal(QPointF(5, 5)),
                      Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(box, &twice);
    EXPECT_EQ(button->text(), "导入图片");
    find<QPushButton>("开始修改1")->click();
    store.goToRecord(5);
    EXPECT_TRUE(store.readBytes("照片").isEmpty());
}

// The sign boxes are derived from the birthday and stay read-only even in an edit, so a press
// there explains where to change them. The one event object can be sent twice because sendEvent
// does not take ownership.
TEST_F(RecordEditorTest, ZodiacBoxesExplainThemselvesWhileEditing) {
    QLineEdit* zodiac = box("生肖编辑框");
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(3, 3), zodiac->mapToGlobal(QPointF(3, 3)),
                      Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(zodiac, &press);
    EXPECT_TRUE(messages().isEmpty()); // view mode: nothing to explain
    find<QPushButton>("开始修改1")->click();
    QApplication::sendEvent(zodiac, &press);
    EXPECT_EQ(messages(), QStringList({"请通过修改出生日来设置生肖和星座。|提示"}));
    EXPECT_TRUE(zodiac->isReadOnly());
    find<QPushButton>("开始修改1")->click(); // saves
    find<QPushButton>("取消1")->click();     // not editing: nothing
    EXPECT_FALSE(window->shown().editing());
}

// Browsing needs no edit. The label starts at 昵称 and three steps lead through 网名 and 英文名 back to
// it, so the list wraps around.
TEST_F(RecordEditorTest, AlternativeNamesAndGroupsKeepTheShownPerson) {
    auto* spinner = find<QSpinBox>("英文名调节器");
    QStringList seen;
    for (int i = 0; i < 3; ++i) {
        spinner->stepUp();
        seen << find<QLabel>("英文名标签")->text();
    }
    EXPECT_EQ(seen, QStringList({"网名", "英文名", "昵称"}));
    EXPECT_EQ(box("英文名编辑框")->text(), "小三");
    // A group has no person of its own, so the pages keep the one shown before.
    show(1); // a group
    EXPECT_EQ(window->shown().name(), "张三");
    EXPECT_EQ(box("移电编辑框1")->text(), "13800000001");
}

} // namespace

namespace {

// Opening or creating another database, 退出 and closing the window each ask before the edits
// of the shown person could be lost: Yes saves them, No drops them, and the window is back in
// view mode either way.
TEST_F(RecordEditorTest, EditsAreNeverDroppedWithoutAQuestion) {
    const QString other = testfiles::homePath("另一个.edb");
    {
        // The inner scope ends this second store before the window is asked to open the file.
        RecordStore otherStore;
        ContactDatabase otherDatabase(otherStore, programDirectory());
        ASSERT_TRUE(treeedit::createDatabase(otherDatabase, other, {}));
    }
    enum class Path { Open, New, Exit, Close };
    const std::pair<const char*, Path> paths[] = {
        {"打开", Path::Open}, {"新建", Path::New}, {"退出", Path::Exit}, {"关闭窗口", Path::Close}};
    // Copied now, because the routes below can leave the database object on another file or
    // closed.
    const QString path = database.path();
    int round = 0;
    for (const auto& [name, route] : paths) {
        // Four routes with two answers make eight rounds. Each one reopens the first file, so the
        // text saved in a Yes round is what the following No round must find untouched.
        for (const bool save : {true, false}) {
            SCOPED_TRACE(std::string(name) + (save ? " 是" : " 否"));
            // The first round uses the window from SetUp. Each round destroys its window at the
            // end, so the later ones start a new one and open the file again.
            if (!window) {
                startWindow();
                dialogs.fileAnswers.enqueue(path);
                window->openDatabase();
                show(person);
            }
            // Reopening may have recorded dialogs of its own; they are cleared so that the first
            // entry below belongs to the route under test.
            dialogs.shown.clear();
            const QString typed = QStringLiteral("第%1次").arg(++round);
            find<QPushButton>("开始修改1")->click();
            box("称呼称谓编辑框")->setText(typed);
            dialogs.questionAnswers.enqueue(save);
            switch (route) {
            case Path::Open:
                dialogs.fileAnswers.enqueue(other);
                window->openDatabase();
                break;
            case Path::New:
                // The round number keeps the names apart: the two rounds of this route create
                // 新3.edb and 新4.edb.
                dialogs.fileAnswers.enqueue(
                    testfiles::homePath(QStringLiteral("新%1.edb").arg(round)));
                window->newDatabase();
                break;
            case Path::Exit:
                window->exitProgram();
                break;
            case Path::Close:
                window->close();
                break;
            }
            ASSERT_FALSE(dialogs.shown.isEmpty());
            // The question has to come first, ahead of any file chooser, so that the edit is
            // settled before another file is picked.
            EXPECT_EQ(dialogs.shown.first().kind, "question");
            EXPECT_EQ(dialogs.shown.first().text, "是否保存对当前资料的修改？");
            EXPECT_FALSE(window->shown().editing());
            EXPECT_TRUE(window->tree()->isEnabled());
            EXPECT_EQ(find<QPushButton>("开始修改1")->text(), "开始修改");
            // Window and store let go of the file first; a separate store then reads what is
            // really on disk.
            window.reset();
            store.closeAllTables();
            RecordStore reader;
            ASSERT_TRUE(reader.openTable(path));
            reader.goToRecord(5);
            // Rounds alternate Yes and No: after a No the text of the round before stays.
            EXPECT_EQ(reader.readText("称呼称谓"),
                      save ? typed : QStringLiteral("第%1次").arg(round - 1));
            reader.closeAllTables();
        }
    }
}

// 取消 on the save question stays in the edit on every path that asks: nothing is saved,
// dropped, opened or closed, and the edit can still be saved afterwards.
TEST_F(RecordEditorTest, CancelOnTheSaveQuestionGoesOnEditing) {
    const QString path = database.path();
    find<QPushButton>("开始修改1")->click();
    box("称呼称谓编辑框")->setText("老张");
    // Shown so that the visibility check after each route means something.
    window->show();
    const std::pair<const char*, std::function<void()>> paths[] = {
        {"打开",
         [&] {
             dialogs.fileAnswers.enqueue(path);
             window->openDatabase();
         }},
        {"新建",
         [&] {
             dialogs.fileAnswers.enqueue(testfiles::homePath("新.edb"));
             window->newDatabase();
         }},
        {"退出",
         [&] {
             window->exitProgram();
         }},
        {"关闭窗口",
         [&] {
             window->close();
         }},
    };
    for (const auto& [name, route] : paths) {
        SCOPED_TRACE(name);
        dialogs.shown.clear();
        // Queued as a choice because the yes-or-no queue holds plain bools, which cannot express a
        // third answer.
        dialogs.choiceAnswers.enqueue(Dialogs::Answer::Cancel);
        route();
        // Exactly one dialog: after the cancel no file chooser may follow. The file answer queued
        // by the first two routes is therefore left over and is cleared at the end of the pass, or
        // the next route could take it.
        ASSERT_EQ(dialogs.shown.size(), 1);
        EXPECT_EQ(dialogs.shown.first().kind, "choice");
        EXPECT_EQ(dialogs.shown.first().text, "是否保存对当前资料的修改？");
        EXPECT_TRUE(window->shown().editing());
        EXPECT_TRUE(window->isVisible());
        EXPECT_TRUE(database.isOpen());
        EXPECT_EQ(box("称呼称谓编辑框")->text(), "老张");
        dialogs.fileAnswers.clear();
    }
    EXPECT_FALSE(QFile::exists(testfiles::homePath("新.edb")));
    find<QPushButton>("开始修改1")->click(); // saves
    EXPECT_FALSE(window->shown().editing());
    store.selectTable(ContactDatabase::alias());
    store.goToRecord(5);
    EXPECT_EQ(store.readText("称呼称谓"), "老张");
}

// While editing, Tab walks page 一般信息 in reading order past the derived signs to the phones,
// the note and 保存, never into the hidden focus box; in a note Tab moves on and Ctrl+Tab types
// a tab.
TEST_F(RecordEditorTest, TabReachesEveryControlOfThePage) {
    window->show();
    QApplication::setActiveWindow(window.get());
    find<QPushButton>("开始修改1")->click();
    box("年龄编辑框")->setFocus();
    QStringList walked;
    // Stops at the page's main button. The limit of 80 steps ends the loop if the focus circles
    // without ever reaching it, and the checks below then report the names walked.
    for (int i = 0; i < 80 && !walked.contains("开始修改1"); ++i) {
        ASSERT_NE(QApplication::focusWidget(), nullptr);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        ASSERT_NE(QApplication::focusWidget(), nullptr);
        walked << QApplication::focusWidget()->objectName();
    }
    for (const char* reached : {"家电编辑框1", "移电编辑框1", "常规备注编辑框", "开始修改1"})
        EXPECT_TRUE(walked.contains(reached)) << reached << walked.join(' ').toStdString();
    for (const char* passed : {"焦点框", "生肖编辑框", "星座编辑框"})
        EXPECT_FALSE(walked.contains(passed)) << passed;
    // indexOf gives -1 for a name that was not reached, so this comparison counts only together
    // with the checks above.
    EXPECT_LT(walked.indexOf("家电编辑框1"), walked.indexOf("常规备注编辑框"));

    auto* note = find<QPlainTextEdit>("常规备注编辑框");
    note->setFocus();
    note->setPlainText("甲");
    // setPlainText leaves the cursor at the start; without this move the tab would be typed before
    // 甲.
    note->moveCursor(QTextCursor::End);
    QTest::keyClick(note, Qt::Key_Tab, Qt::ControlModifier);
    EXPECT_EQ(note->toPlainText(), "甲\t");
    QTest::keyClick(note, Qt::Key_Tab);
    EXPECT_EQ(note->toPlainText(), "甲\t");
    EXPECT_NE(QApplication::focusWidget(), note);
}

// The window's keys: Ctrl+E edits, Ctrl+S saves, Esc asks (取消 stays, 否 drops), F1 opens the
// help, Ctrl+F the search page; the menus show their accelerators.
TEST_F(RecordEditorTest, TheWindowsKeys) {
    window->show();
    QApplication::setActiveWindow(window.get());
    // Keys go to the window itself, so they have to work as window shortcuts, whichever box has
    // the focus.
    auto key = [&](int k, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        QTest::keyClick(window.get(), Qt::Key(k), modifiers);
    };
    key(Qt::Key_E, Qt::ControlModifier);
    ASSERT_TRUE(window->shown().editing());
    box("称呼称谓编辑框")->setText("老李");
    key(Qt::Key_S, Qt::ControlModifier);
    EXPECT_FALSE(window->shown().editing());
    store.selectTable(ContactDatabase::alias());
    store.goToRecord(5);
    EXPECT_EQ(store.readText("称呼称谓"), "老李");

    // The second edit shows both answers: 取消 leaves 老王 in progress, and 否 brings back 老李, saved a
    // moment before with Ctrl+S.
    key(Qt::Key_E, Qt::ControlModifier);
    box("称呼称谓编辑框")->setText("老王");
    dialogs.choiceAnswers.enqueue(Dialogs::Answer::Cancel);
    key(Qt::Key_Escape);
    EXPECT_TRUE(window->shown().editing());
    dialogs.choiceAnswers.enqueue(Dialogs::Answer::No);
    key(Qt::Key_Escape);
    EXPECT_FALSE(window->shown().editing());
    EXPECT_EQ(box("称呼称谓编辑框")->text(), "老李");

    key(Qt::Key_F1);
    // The recording shell only notes what it was asked to open, so no help viewer starts.
    EXPECT_EQ(shell.opened.size(), 1);
    key(Qt::Key_F, Qt::ControlModifier);
    EXPECT_EQ(window->tabs()->currentIndex(), pageIndex(PageId::Search));
    EXPECT_EQ(window->fileMenu()->title(), "文件(&F)");
}

// Esc and every other path that would drop an edit ask only when something was changed: a
// change made through any part of the pages asks, an edit that changed nothing (or was typed
// back) just ends, and so does the exit.
TEST_F(RecordEditorTest, OnlyAChangedEditAsksToBeSaved) {
    window->show();
    QApplication::setActiveWindow(window.get());
    auto key = [&](QWidget* target, int k, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        QTest::keyClick(target, Qt::Key(k), modifiers);
    };
    // The page is chosen before the edit starts. Clearing the dialogs lets each case count only
    // its own; a failed ASSERT leaves just this lambda.
    auto startEditing = [&](PageId page) {
        window->tabs()->setCurrentIndex(pageIndex(page));
        key(window.get(), Qt::Key_E, Qt::ControlModifier);
        ASSERT_TRUE(window->shown().editing());
        dialogs.shown.clear();
    };
    const std::pair<const char*, PageId> changes[] = {
        {"称呼称谓编辑框", PageId::General},
        {"性别组合框1", PageId::General},
        {"生日日期框", PageId::General},
        {"关系级别组合框", PageId::Interpersonal}, // a section of its own
    };
    for (const auto& [name, page] : changes) {
        SCOPED_TRACE(name);
        startEditing(page);
        QWidget* control = window->findChild<QWidget*>(QString::fromUtf8(name));
        ASSERT_NE(control, nullptr);
        // A letter changes a line edit, while a combo box or date box steps to another value with
        // the Down key. The answer No then drops the change, so the next control starts from the
        // stored record.
        key(control, qobject_cast<QLineEdit*>(control) ? Qt::Key_A : Qt::Key_Down);
        dialogs.choiceAnswers.enqueue(Dialogs::Answer::No);
        key(window.get(), Qt::Key_Escape);
        ASSERT_EQ(dialogs.shown.size(), 1);
        EXPECT_EQ(dialogs.shown.first().kind, "choice");
        EXPECT_FALSE(window->shown().editing());
    }

    startEditing(PageId::General);
    key(window.get(), Qt::Key_Escape);
    EXPECT_TRUE(dialogs.shown.isEmpty());
    EXPECT_FALSE(window->shown().editing());

    startEditing(PageId::General);
    QLineEdit* title = box("称呼称谓编辑框");
    const QString before = title->text();
    title->setFocus();
    // Puts the cursor at the end with nothing selected, so Backspace removes exactly the letter
    // just typed. The text is then equal to the old one although it changed twice, so having been
    // touched is not enough to raise the question.
    title->end(false);
    key(title, Qt::Key_A);
    key(title, Qt::Key_Backspace);
    EXPECT_EQ(title->text(), before);
    key(window.get(), Qt::Key_Escape);
    EXPECT_TRUE(dialogs.shown.isEmpty());
    EXPECT_FALSE(window->shown().editing());

    startEditing(PageId::General);
    window->exitProgram();
    EXPECT_TRUE(dialogs.shown.isEmpty());
    EXPECT_FALSE(window->shown().editing());
    EXPECT_FALSE(window->isVisible());
}

// Shortens the wait for a locked database so that the failing save gives up quickly. The timeout
// is static: it is set before the base class opens the database and put back to 5000 after its
// clean-up, so other tests are not affected.
class BusyRecordTest : public RecordEditorTest {
protected:
    void SetUp() override {
        SqlConnection::setBusyTimeout(100);
        RecordEditorTest::SetUp();
    }
    void TearDown() override {
        RecordEditorTest::TearDown();
        SqlConnection::setBusyTimeout(5000);
    }
};

} // namespace

// A save that cannot be written says so, keeps the pages in editing with every change, and
// saves them when tried again with the file free.
TEST_F(BusyRecordTest, AFailedSaveKeepsTheEditsForAnotherTry) {
    find<QPushButton>("开始修改1")->click();
    box("称呼称谓编辑框")->setText("老张");
    SqlConnection other;
    ASSERT_TRUE(other.open(database.path(), false, QByteArray()));
    // In SQLite an exclusive transaction on a second connection keeps the window's connection from
    // writing, so the save runs into the busy timeout.
    ASSERT_TRUE(other.exec("BEGIN EXCLUSIVE"));
    find<QPushButton>("开始修改1")->click();
    EXPECT_EQ(messages(), QStringList({"保存资料失败：数据库文件没有改变。|提示"}));
    EXPECT_TRUE(window->shown().editing());
    EXPECT_EQ(box("称呼称谓编辑框")->text(), "老张");
    EXPECT_TRUE(other.exec("ROLLBACK"));
    other.close();
    // Read after the lock has been released: the failed save left nothing behind, so the text
    // written by the next click comes from the edit that was kept open.
    EXPECT_EQ(stored("称呼称谓"), "");
    find<QPushButton>("开始修改1")->click();
    EXPECT_FALSE(window->shown().editing());
    EXPECT_EQ(stored("称呼称谓"), "老张");
}
