// SPDX-License-Identifier: GPL-3.0-or-later
#include "WindowFixture.h"

#include "store/ContactSchema.h"
#include "store/Sqlite.h"
#include "tree/ContactTreeController.h"
#include "tree/StarLevelWidget.h"
#include "tree/SubtreeClipboard.h"
#include "tree/TreeEditing.h"
#include "tree/TreeTable.h"

#include <QAbstractItemModelTester>
#include <QComboBox>
#include <QDir>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QProcess>
#include <QPushButton>
#include <QTest>
#include <algorithm>

namespace {

class TreeWidgetTest : public WindowFixture {
protected:
    void SetUp() override {
        startWindow();
        createPlainDatabase("树.edb");
    }

    ContactTreeView* tree() { return window->tree(); }
    ContactTreeModel* model() { return window->treeModel(); }

    void select(int position) {
        tree()->selectPosition(position);
        window->showRecord(position);
    }

    // Triggers the menu item reached through `path` ("添加子级项目", "男性").
    static void trigger(QMenu* menu, const QStringList& path) {
        for (qsizetype i = 0; i < path.size(); ++i) {
            QAction* found = nullptr;
            for (QAction* action : menu->actions())
                if (action->text() == path[i])
                    found = action;
            ASSERT_NE(found, nullptr) << path[i].toStdString();
            if (i + 1 == path.size())
                found->trigger();
            else
                menu = found->menu();
        }
    }

    // Types into the open label editor and ends the edit with Return or Escape.
    void typeLabel(const QString& text, Qt::Key key = Qt::Key_Return) {
        QLineEdit* editor = nullptr; // closed editors linger until deleted later
        for (QLineEdit* candidate : tree()->viewport()->findChildren<QLineEdit*>())
            if (candidate->isVisible())
                editor = candidate;
        ASSERT_NE(editor, nullptr);
        editor->setText(text);
        QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
        QApplication::sendEvent(editor, &press);
        QApplication::processEvents();
    }

    void expectSound() { EXPECT_EQ(treeedit::checkInvariants(database), ""); }

    QStringList described() {
        store.selectTable(ContactDatabase::alias());
        return treetable::describeTree(store);
    }
};

TEST_F(TreeWidgetTest, AddChildWithATypedNameAndAnEmptyOne) {
    select(2); // 朋友
    trigger(window->itemMenu(), {"添加子级项目", "女性"});
    EXPECT_EQ(window->treeController()->pendingEdit(), "B2");
    typeLabel(" 李 四 ");
    EXPECT_EQ(window->treeController()->pendingEdit(), "");
    EXPECT_EQ(treeTexts(), QStringList({"我", "亲人", "朋友", "李四", "同事"}));
    EXPECT_EQ(window->statusText(0), " 当前资料人物路径：我\\朋友\\李四");
    select(0);
    trigger(window->itemMenu(), {"添加同级项目", "分组"}); // beside 我: a new top-level item
    typeLabel("ignored", Qt::Key_Escape);
    EXPECT_EQ(treeTexts().last(), "未命名");
    // The child add opened 朋友 (icons 6 / 7).
    EXPECT_EQ(described(), QStringList({"0 1 0 我", "  1 2 4 亲人", "  2 3 6 朋友",
                                        "    3 5 2 李四", "  4 4 4 同事", "5 6 4 未命名"}));
    store.goToRecord(4);
    EXPECT_EQ(store.readInt(contact::gender), 2);
    EXPECT_EQ(store.readText(contact::name), "李四"); // 姓名 is the name given in the tree
    store.goToRecord(6);
    EXPECT_EQ(store.readText(contact::name), ""); // a group has none
    expectSound();
}

// Delete in the tree asks, naming what goes, before a person or a branch goes; Ctrl+Z puts the
// last deleted branch back at its place, records and all, kept meanwhile under the database's
// key; any other change of the tree's shape forgets it.
TEST_F(TreeWidgetTest, DeleteAsksAndCtrlZPutsTheBranchBack) {
    ASSERT_TRUE(database.setPassword("口令"));
    select(2);
    trigger(window->itemMenu(), {"添加子级项目", "男性"});
    typeLabel("张三");
    select(3);
    trigger(window->itemMenu(), {"添加子级项目", "女性"});
    typeLabel("李四");
    const QStringList before = described();
    const QStringList texts = treeTexts();

    // The delete items stand apart from 粘贴到此项后.
    const QList<QAction*> actions = window->itemMenu()->actions();
    const auto removeAt = std::find_if(actions.begin(), actions.end(),
                                       [](QAction* a) { return a->text() == "删除此项及子项"; });
    ASSERT_NE(removeAt, actions.end());
    EXPECT_TRUE((*(removeAt - 1))->isSeparator());
    EXPECT_EQ((*(removeAt + 1))->text(), "撤销删除");
    EXPECT_EQ((*(removeAt + 1))->shortcut(), QKeySequence("Ctrl+Z"));

    struct Case {
        int item;
        const char* question; // nullptr: none asked
        QStringList after;
    };
    const Case cases[] = {
        {2, "确定删除“朋友”及其下2项？", {"我", "亲人", "同事"}},
        {3, "确定删除“张三”及其下1项？", {"我", "亲人", "朋友", "同事"}},
        {4, "确定删除“李四”？", {"我", "亲人", "朋友", "张三", "同事"}},
        {5, nullptr, {"我", "亲人", "朋友", "张三", "李四"}}, // an empty group goes at once
        {0, "确定删除“我”及其下5项？", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.item);
        select(c.item);
        tree()->setFocus();
        dialogs.shown.clear();
        if (c.question) { // 否 first: nothing goes
            QTest::keyClick(tree(), Qt::Key_Delete);
            ASSERT_EQ(dialogs.shown.size(), 1);
            EXPECT_EQ(dialogs.shown.first().text, QString::fromUtf8(c.question));
            EXPECT_EQ(treeTexts(), texts);
            dialogs.questionAnswers.enqueue(true);
        }
        QTest::keyClick(tree(), Qt::Key_Delete);
        EXPECT_EQ(dialogs.shown.size(), c.question ? 2 : 0);
        EXPECT_EQ(treeTexts(), c.after);
        EXPECT_TRUE(RecordStore::isEncrypted(database.undoTablePath()));
        tree()->setFocus();
        QTest::keyClick(tree(), Qt::Key_Z, Qt::ControlModifier);
        EXPECT_EQ(described(), before);
        EXPECT_EQ(treeTexts(), texts);
        EXPECT_EQ(tree()->currentPosition(), c.item);
        EXPECT_EQ(model()->textAt(c.item), texts[c.item]);
        expectSound();
        EXPECT_FALSE(QFile::exists(database.undoTablePath())); // put back once
        QTest::keyClick(tree(), Qt::Key_Z, Qt::ControlModifier);
        EXPECT_EQ(described(), before);
    }

    // An add after the delete: the place is no longer known, nothing is put back.
    select(5);
    QTest::keyClick(tree(), Qt::Key_Delete);
    select(1);
    trigger(window->itemMenu(), {"添加子级项目", "男性"});
    typeLabel("王五");
    tree()->setFocus();
    QTest::keyClick(tree(), Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(treeTexts(), QStringList({"我", "亲人", "王五", "朋友", "张三", "李四"}));
    EXPECT_FALSE(window->itemMenu()->actions().last()->isEnabled());
    expectSound();

    // Closing the database forgets the deleted branch and its file.
    select(5);
    dialogs.questionAnswers.enqueue(true);
    QTest::keyClick(tree(), Qt::Key_Delete);
    const QString kept = database.undoTablePath();
    EXPECT_TRUE(QFile::exists(kept));
    window->close();
    EXPECT_FALSE(QFile::exists(kept));
}

// The keyboard reaches the tree's commands: the shown record follows the cursor once it rests,
// Enter shows it at once, F2 renames, the Menu key and Shift+F10 open the item's menu.
TEST_F(TreeWidgetTest, TheKeyboardDrivesTheTree) {
    select(2);
    trigger(window->itemMenu(), {"添加子级项目", "男性"});
    typeLabel("张三");
    select(0);
    window->showRecord(0);
    tree()->setFocus();
    QTest::keyClick(tree(), Qt::Key_Down);
    QTest::keyClick(tree(), Qt::Key_Down);
    QTest::keyClick(tree(), Qt::Key_Down);
    EXPECT_EQ(tree()->currentPosition(), 3);
    EXPECT_TRUE(QTest::qWaitFor([&] { return window->shown().name() == "张三"; }));
    QTest::keyClick(tree(), Qt::Key_Up);
    QTest::keyClick(tree(), Qt::Key_Up);
    QTest::keyClick(tree(), Qt::Key_Up);
    QTest::keyClick(tree(), Qt::Key_Return);
    EXPECT_EQ(window->shown().name(), "我"); // at once
    EXPECT_EQ(window->shown().path(), "我");

    QTest::keyClick(tree(), Qt::Key_Down);
    QTest::keyClick(tree(), Qt::Key_Down);
    QTest::keyClick(tree(), Qt::Key_Down);
    QTest::keyClick(tree(), Qt::Key_F2);
    EXPECT_EQ(window->treeController()->pendingEdit(), "C1");
    typeLabel("张三丰");
    EXPECT_EQ(model()->textAt(3), "张三丰");

    for (const auto& [key, modifiers] :
         {std::pair{Qt::Key_Menu, Qt::KeyboardModifiers()},
          std::pair{Qt::Key_F10, Qt::KeyboardModifiers(Qt::ShiftModifier)}}) {
        tree()->setFocus();
        QTest::keyClick(tree(), key, modifiers);
        EXPECT_TRUE(window->itemMenu()->isVisible());
        window->itemMenu()->hide();
    }
}

TEST_F(TreeWidgetTest, RenameKeepsBlanksAndReachesEveryCopyOfThePerson) {
    select(2);
    trigger(window->itemMenu(), {"添加子级项目", "男性"});
    typeLabel("张三");
    select(3);
    trigger(window->itemMenu(), {"复制此项及子项"});
    select(1);
    trigger(window->itemMenu(), {"粘贴到子项"});
    EXPECT_EQ(treeTexts(), QStringList({"我", "亲人", "张三", "朋友", "张三", "同事"}));
    select(2);
    trigger(window->itemMenu(), {"重命名"});
    typeLabel("张 三 丰");
    EXPECT_EQ(treeTexts(), QStringList({"我", "亲人", "张 三 丰", "朋友", "张 三 丰", "同事"}));
    trigger(window->itemMenu(), {"重命名"});
    typeLabel("   "); // blanks only: refused
    EXPECT_EQ(model()->textAt(2), "张 三 丰");
    expectSound();
}

TEST_F(TreeWidgetTest, DeleteCutAndPasteMirrorTheTable) {
    select(2);
    trigger(window->itemMenu(), {"添加子级项目", "男性"});
    typeLabel("张三");
    EXPECT_TRUE(tree()->isExpandedAt(2));
    EXPECT_EQ(model()->iconAt(2), 6); // the expand handler opened the group
    select(3);
    dialogs.questionAnswers.enqueue(true); // a person: asked first
    trigger(window->itemMenu(), {"删除此项及子项"});
    EXPECT_EQ(treeTexts(), QStringList({"我", "亲人", "朋友", "同事"}));
    EXPECT_EQ(model()->iconAt(2), 4); // an opened group closes when an item of it is deleted
    EXPECT_EQ(tree()->currentPosition(), 2);
    EXPECT_EQ(window->shown().path(), "无");

    select(3); // 同事 → cut, then paste as a child of 亲人
    trigger(window->itemMenu(), {"剪切此项及子项"});
    EXPECT_EQ(treeTexts(), QStringList({"我", "亲人", "朋友"}));
    select(1);
    trigger(window->itemMenu(), {"粘贴到子项"});
    trigger(window->itemMenu(), {"粘贴到子项"}); // a cut pastes once
    EXPECT_EQ(described(),
              QStringList({"0 1 0 我", "  1 2 6 亲人", "    2 4 4 同事", "  3 3 4 朋友"}));
    expectSound();

    select(0);
    dialogs.questionAnswers.enqueue(true);
    trigger(window->itemMenu(), {"删除此项及子项"});
    EXPECT_EQ(tree()->itemCount(), 0);
    EXPECT_EQ(store.recordCount(), 0);
    trigger(window->emptyTreeMenu(), {"添加项目", "男性"});
    typeLabel("新的我");
    EXPECT_EQ(described(),
              QStringList({"0 1 0 新的我"})); // numbering starts again in an empty table
}

// A window that ends between 剪切 and 粘贴 (here: gone without its exit clean-up, as after a
// crash) loses nothing: the reopened database says what waits and pastes it.
TEST_F(TreeWidgetTest, ABranchCutBeforeTheWindowEndedIsOfferedAfterReopening) {
    select(2);
    trigger(window->itemMenu(), {"剪切此项及子项"});
    EXPECT_EQ(treeTexts(), QStringList({"我", "亲人", "同事"}));
    window.reset();
    store.closeAllTables();

    startWindow();
    dialogs.fileAnswers.enqueue(testfiles::homePath("树.edb"));
    window->openDatabase();
    ASSERT_FALSE(messages().isEmpty());
    EXPECT_TRUE(messages().last().startsWith("上次剪切的“朋友”（共 1 项）还没有粘贴"))
        << messages().last().toStdString();
    select(1);
    trigger(window->itemMenu(), {"粘贴到此项后"});
    EXPECT_EQ(treeTexts(), QStringList({"我", "亲人", "朋友", "同事"}));
    expectSound();
}

// The clipboard belongs to its database: what was copied in one is pasted into another under
// numbers of that other one, never under its own, which could name unrelated persons there.
TEST_F(TreeWidgetTest, WhatWasCopiedInOneDatabaseIsPastedIntoAnotherUnderItsNumbers) {
    select(2);
    trigger(window->itemMenu(), {"复制此项及子项"});
    createPlainDatabase("别的.edb");
    select(1);
    trigger(window->itemMenu(), {"粘贴到子项"});
    EXPECT_EQ(described(), (QStringList{"0 1 0 我", "  1 2 6 亲人", "    2 5 4 朋友",
                                        "  3 3 4 朋友", "  4 4 4 同事"}));
    expectSound();
}

// 改性别 shows the new gender in both gender boxes, so the next save keeps it.
TEST_F(TreeWidgetTest, AGenderChangeFromTheTreeSurvivesTheNextSave) {
    select(2);
    trigger(window->itemMenu(), {"添加子级项目", "男性"});
    typeLabel("王五");
    select(3);
    trigger(window->itemMenu(), {"改性别", "设为女性"});
    for (const char* box : {"性别组合框1", "性别组合框2"})
        EXPECT_EQ(window->findChild<QComboBox*>(box)->currentIndex(), 2) << box;
    window->findChild<QPushButton*>("开始修改1")->click();
    window->findChild<QPushButton*>("开始修改1")->click(); // 保存
    store.selectTable(ContactDatabase::alias());
    store.goToRecord(4);
    EXPECT_EQ(store.readInt(contact::gender), 2);
    EXPECT_EQ(model()->iconAt(3), contact::FemaleIcon);
}

// When the shown person leaves the table (a deleted group holding them, or 我 with everything)
// the pages are cleared and the path says "无"; a cut refused for the only top item keeps them.
TEST_F(TreeWidgetTest, PagesFollowTheShownPersonOutOfTheTable) {
    select(2);
    trigger(window->itemMenu(), {"添加子级项目", "男性"});
    typeLabel("王五");
    select(0);
    ASSERT_EQ(window->shown().name(), "我");
    trigger(window->itemMenu(), {"剪切此项及子项"}); // the only top item: refused
    EXPECT_EQ(window->shown().name(), "我");
    EXPECT_EQ(window->shown().path(), "我");
    EXPECT_EQ(treeTexts(), QStringList({"我", "亲人", "朋友", "王五", "同事"}));

    select(3);
    ASSERT_EQ(window->shown().name(), "王五");
    for (int deleted : {2, 0}) { // 朋友 holding 王五, then 我 with everything
        SCOPED_TRACE(deleted);
        select(deleted);
        dialogs.questionAnswers.enqueue(true);
        trigger(window->itemMenu(), {"删除此项及子项"});
        EXPECT_FALSE(window->shown().isShown());
        EXPECT_EQ(window->shown().path(), "无");
        EXPECT_EQ(window->statusText(0), " 当前资料人物路径：无");
    }
}

// A program folder where the clipboard cannot be made (immutable, which stops root too): said
// when the database opens, and copy and paste refuse instead of touching the contacts table.
TEST_F(WindowFixture, WithoutAClipboardCopyAndPasteRefuse) {
    startWindow();
    const QString folder = programDirectory();
    ASSERT_TRUE(QDir().mkpath(folder + "/数据")); // a folder of its own stays writable
    struct Immutable {
        QString path;
        bool set = QProcess::execute("chattr", {"+i", path}) == 0;
        ~Immutable() {
            if (set)
                QProcess::execute("chattr", {"-i", path});
        }
    } immutable{folder};
    if (!immutable.set)
        GTEST_SKIP() << "chattr +i is not supported on this file system";
    dialogs.fileAnswers.enqueue(folder + "/数据/无剪贴板.edb");
    window->newDatabase();
    ASSERT_TRUE(database.isOpen());
    for (QWidget* top : QApplication::topLevelWidgets())
        if (top->objectName() == "NewPasswordWindow")
            top->close();
    EXPECT_EQ(messages().size(), 1);
    EXPECT_TRUE(messages().value(0).startsWith("无法在程序目录中建立工作表“临时库”"));
    store.selectTable(ContactDatabase::alias());
    const QStringList before = treetable::describeTree(store);
    window->tree()->selectPosition(2);
    window->treeController()->copySelected();
    window->tree()->selectPosition(1);
    window->treeController()->paste(SubtreeClipboard::Mode::Child);
    store.selectTable(ContactDatabase::alias());
    EXPECT_EQ(treetable::describeTree(store), before);
    EXPECT_EQ(messages().value(1), "复制失败：数据库文件没有改变。|提示");
    EXPECT_EQ(messages().value(2), "剪贴板工作表不可用，无法粘贴。|提示");
}

// A new name loses its blanks, the full-width one "　" too.
TEST_F(TreeWidgetTest, NewNamesLoseEveryKindOfBlank) {
    select(2);
    trigger(window->itemMenu(), {"添加子级项目", "女性"});
    typeLabel("　李　四 ");
    EXPECT_EQ(model()->textAt(3), "李四");
}

// While editing, opening 个人信息 puts the cursor in its name box, not in a hidden box where
// typed text would vanish.
TEST_F(TreeWidgetTest, APageOpenedWhileEditingFocusesItsNameBox) {
    select(2);
    trigger(window->itemMenu(), {"添加子级项目", "男性"});
    typeLabel("王五");
    select(3);
    QApplication::setActiveWindow(window.get());
    window->findChild<QPushButton*>("开始修改1")->click();
    window->tabs()->setCurrentIndex(1);
    ASSERT_NE(QApplication::focusWidget(), nullptr);
    EXPECT_EQ(QApplication::focusWidget()->objectName(), "姓名编辑框2");
    window->findChild<QPushButton*>("开始修改1")->click();
}

TEST_F(TreeWidgetTest, ExpandCollapseWriteTheTableAndArrowKeysShowNothing) {
    select(2);
    trigger(window->itemMenu(), {"添加子级项目", "男性"});
    typeLabel("张三");
    select(3);
    const QString shown = window->statusText(0);
    tree()->setExpanded(model()->indexAt(2), false);
    store.selectTable(ContactDatabase::alias());
    store.goToRecord(3);
    EXPECT_FALSE(store.readBool(contact::expanded));
    EXPECT_EQ(store.readInt(contact::iconIndex), 4);
    EXPECT_EQ(window->statusText(0), shown); // a group is not shown: the person stays
    tree()->setFocus();
    tree()->selectPosition(0);
    QKeyEvent down(QEvent::KeyPress, Qt::Key_Down, Qt::NoModifier);
    QApplication::sendEvent(tree(), &down);
    EXPECT_EQ(tree()->currentPosition(), 1);
    EXPECT_EQ(window->statusText(0), shown);
}

TEST_F(TreeWidgetTest, CollapsingAroundTheSelectionShowsTheCollapsedPerson) {
    select(2);
    trigger(window->itemMenu(), {"添加子级项目", "男性"});
    typeLabel("张三");
    select(3);
    trigger(window->itemMenu(), {"添加子级项目", "男性"});
    typeLabel("小张");
    select(4);
    EXPECT_EQ(window->statusText(0), " 当前资料人物路径：我\\朋友\\张三\\小张");
    tree()->setExpanded(model()->indexAt(3), false);
    EXPECT_EQ(window->statusText(0), " 当前资料人物路径：我\\朋友\\张三");
    EXPECT_EQ(window->shown().name(), "张三");
}

TEST_F(TreeWidgetTest, RightClickMenuHidesPersonCommandsOnGroups) {
    const QRect groupRow = tree()->visualRect(model()->indexAt(1));
    QMouseEvent press(QEvent::MouseButtonPress, groupRow.center(),
                      tree()->viewport()->mapToGlobal(groupRow.center()), Qt::RightButton,
                      Qt::RightButton, Qt::NoModifier);
    QApplication::sendEvent(tree()->viewport(), &press);
    QMenu* menu = window->itemMenu();
    EXPECT_TRUE(menu->isVisible());
    for (QAction* action : menu->actions()) {
        if (action->text() == "改性别") {
            EXPECT_FALSE(action->isVisible());
        }
    }
    menu->hide();
    const QRect meRow = tree()->visualRect(model()->indexAt(0));
    QMouseEvent pressMe(QEvent::MouseButtonPress, meRow.center(),
                        tree()->viewport()->mapToGlobal(meRow.center()), Qt::RightButton,
                        Qt::RightButton, Qt::NoModifier);
    QApplication::sendEvent(tree()->viewport(), &pressMe);
    for (QAction* action : menu->actions()) {
        if (action->text() == "改性别") {
            EXPECT_TRUE(action->isVisible());
        }
    }
    menu->hide();
}

TEST_F(TreeWidgetTest, StarLevelStopsAtThreeAndIsWrittenAtOnce) {
    auto* star = window->findChild<QLabel*>("星级图片框2");
    ASSERT_NE(star, nullptr);
    for (int i = 0; i < 5; ++i) {
        QMouseEvent dbl(QEvent::MouseButtonDblClick, QPointF(5, 5),
                        star->mapToGlobal(QPointF(5, 5)), Qt::LeftButton, Qt::LeftButton,
                        Qt::NoModifier);
        QApplication::sendEvent(star, &dbl);
    }
    store.selectTable(ContactDatabase::alias());
    store.goToRecord(1);
    EXPECT_EQ(store.readInt(contact::starLevel), 3);
    auto* other = window->findChild<QLabel*>("星级图片框5");
    for (int i = 0; i < 8; ++i) {
        QMouseEvent release(QEvent::MouseButtonRelease, QPointF(5, 5),
                            other->mapToGlobal(QPointF(5, 5)), Qt::RightButton, Qt::NoButton,
                            Qt::NoModifier);
        QApplication::sendEvent(other, &release);
    }
    store.goToRecord(1);
    EXPECT_EQ(store.readInt(contact::starLevel), -3);
    EXPECT_EQ(window->findChild<StarLevelWidget*>()->level(), -3);
}

} // namespace

namespace {

// The model as a freshly loaded one would be: parent, text and icon of every position.
QStringList modelShape(const ContactTreeModel& model) {
    QStringList lines;
    for (int k = 0; k < model.count(); ++k)
        lines << QStringLiteral("%1<%2 %3 %4")
                     .arg(k)
                     .arg(model.parentPosition(k))
                     .arg(model.textAt(k))
                     .arg(model.iconAt(k));
    return lines;
}

class TreeModelInPlaceTest : public TreeWidgetTest {
protected:
    // What the edits made of the model equals a model loaded from the table now.
    void expectSameAsReloaded() {
        const QStringList edited = modelShape(*model());
        window->treeController()->buildTree();
        EXPECT_EQ(edited, modelShape(*model()));
        expectSound();
    }
};

} // namespace

// Structural edits change the model in place; the result is the tree the table holds.
TEST_F(TreeModelInPlaceTest, PasteCutDeleteAndGroupsLeaveTheModelAsTheTableSaysIt) {
    select(2); // 朋友
    trigger(window->itemMenu(), {"添加子级项目", "男性"});
    typeLabel("甲");
    select(2);
    trigger(window->itemMenu(), {"添加子级项目", "分组"});
    typeLabel("小组");
    expectSameAsReloaded();
    const struct {
        const char* copy;
        int from;
        const char* paste;
        int to;
    } steps[] = {
        {"复制此项及子项", 2, "粘贴到此项前", 1},
        {"复制此项及子项", 1, "粘贴到子项", 5},
        {"剪切此项及子项", 3, "粘贴到此项后", 0},
        {"复制此项及子项", 4, "粘贴到子项", 0},
    };
    for (const auto& step : steps) {
        select(step.from);
        trigger(window->itemMenu(), {QString::fromUtf8(step.copy)});
        select(step.to);
        trigger(window->itemMenu(), {QString::fromUtf8(step.paste)});
        SCOPED_TRACE(step.paste);
        expectSameAsReloaded();
    }
    select(1);
    trigger(window->itemMenu(), {"添加子级项目", "通用组"});
    expectSameAsReloaded();
    select(model()->count() - 1);
    dialogs.questionAnswers.enqueue(true);
    trigger(window->itemMenu(), {"删除此项及子项"});
    select(2);
    dialogs.questionAnswers.enqueue(true);
    trigger(window->itemMenu(), {"删除此项及子项"});
    expectSameAsReloaded();
    EXPECT_GT(model()->count(), 10);
}

// What QAbstractItemModelTester reports about the tree model while it is watched.
class ModelComplaints {
public:
    ModelComplaints() {
        complaints_ = &found_;
        previous_ = qInstallMessageHandler(&ModelComplaints::handle);
    }
    ~ModelComplaints() {
        qInstallMessageHandler(previous_);
        complaints_ = nullptr;
    }
    const QStringList& found() const { return found_; }

private:
    static void handle(QtMsgType type, const QMessageLogContext& context, const QString& text) {
        if (complaints_ && context.category && qstrcmp(context.category, "qt.modeltest") == 0 &&
            type != QtDebugMsg)
            complaints_->append(text);
        else if (previous_)
            previous_(type, context, text);
    }
    static inline QStringList* complaints_ = nullptr;
    static inline QtMessageHandler previous_ = nullptr;
    QStringList found_;
};

// Every edit through the window tells the views what changed as Qt's item views need it:
// inserted, removed and moved rows where they are, parents and row counts consistent, data
// in range. Adds, groups, copies, moves, deletes, the undo, expand and collapse, a rebuild.
TEST_F(TreeModelInPlaceTest, EveryEditKeepsTheModelConsistentForItsViews) {
    ModelComplaints complaints;
    QAbstractItemModelTester tester(model(),
                                    QAbstractItemModelTester::FailureReportingMode::Warning);
    select(2); // 朋友
    trigger(window->itemMenu(), {"添加子级项目", "男性"});
    typeLabel("甲");
    select(3);
    trigger(window->itemMenu(), {"添加子级项目", "女性"});
    typeLabel("乙");
    select(2);
    trigger(window->itemMenu(), {"添加子级项目", "分组"});
    typeLabel("小组");
    tree()->setExpanded(model()->indexAt(2), false);
    tree()->setExpanded(model()->indexAt(2), true);
    tree()->setExpanded(model()->indexAt(3), false);
    const struct {
        const char* copy;
        int from;
        const char* paste;
        int to;
    } steps[] = {
        {"复制此项及子项", 3, "粘贴到此项前", 1},
        {"剪切此项及子项", 1, "粘贴到子项", 5},
        {"剪切此项及子项", 2, "粘贴到此项后", 0},
        {"复制此项及子项", 1, "粘贴到子项", 0},
    };
    for (const auto& step : steps) {
        select(step.from);
        trigger(window->itemMenu(), {QString::fromUtf8(step.copy)});
        select(step.to);
        trigger(window->itemMenu(), {QString::fromUtf8(step.paste)});
    }
    select(model()->count() - 1);
    dialogs.questionAnswers.enqueue(true);
    trigger(window->itemMenu(), {"删除此项及子项"});
    select(2);
    dialogs.questionAnswers.enqueue(true);
    trigger(window->itemMenu(), {"删除此项及子项"});
    const int afterDelete = model()->count();
    trigger(window->itemMenu(), {"撤销删除"});
    EXPECT_GT(model()->count(), afterDelete); // the branch is back
    for (int k = 0; k < model()->count(); ++k)
        tree()->setExpanded(model()->indexAt(k), k % 2 == 0);
    expectSameAsReloaded(); // a rebuild is a reset
    EXPECT_EQ(complaints.found(), QStringList());
}

// A paste with nothing copied changes nothing, in the table or the tree, and says why.
TEST_F(TreeModelInPlaceTest, PasteWithAnEmptyClipboardChangesNothing) {
    const QStringList before = modelShape(*model());
    select(2);
    trigger(window->itemMenu(), {"粘贴到子项"});
    EXPECT_EQ(modelShape(*model()), before);
    // Said, never a silent nothing.
    EXPECT_EQ(messages(),
              QStringList{"剪贴板中没有可粘贴的项目：请先用“复制此项及子项”或“剪切此项及子项”"
                          "。|提示"});
    expectSameAsReloaded();
}

namespace {

// The database's connections give up quickly when another connection holds the file.
class BusyDatabaseTest : public TreeWidgetTest {
protected:
    void SetUp() override {
        SqlConnection::setBusyTimeout(100);
        TreeWidgetTest::SetUp();
    }
    void TearDown() override {
        TreeWidgetTest::TearDown();
        SqlConnection::setBusyTimeout(5000);
    }
};

} // namespace

// Another connection holds the file: each tree edit fails as a whole, says so once, and the
// tree shows the table as it is; when the file is free again the same edit goes through.
TEST_F(BusyDatabaseTest, AFailedEditSaysSoAndTheTreeShowsTheTableAsItIs) {
    const QStringList before = treeTexts();
    SqlConnection other;
    ASSERT_TRUE(other.open(database.path(), false, QByteArray()));
    ASSERT_TRUE(other.exec("BEGIN EXCLUSIVE"));
    select(2);
    trigger(window->itemMenu(), {"添加子级项目", "男性"}); // opening 朋友 fails already
    select(2);
    trigger(window->itemMenu(), {"添加同级项目", "男性"});
    typeLabel("王五");
    select(1);
    trigger(window->itemMenu(), {"删除此项及子项"});
    select(3);
    trigger(window->itemMenu(), {"重命名"});
    typeLabel("新名");
    EXPECT_EQ(messages(), QStringList({"添加项目失败：数据库文件没有改变。|提示",
                                       "添加项目失败：数据库文件没有改变。|提示",
                                       "删除失败：数据库文件没有改变。|提示",
                                       "重命名失败：数据库文件没有改变。|提示"}));
    EXPECT_EQ(treeTexts(), before);
    EXPECT_TRUE(other.exec("ROLLBACK"));
    other.close();
    select(2);
    trigger(window->itemMenu(), {"添加子级项目", "男性"});
    typeLabel("王五");
    EXPECT_TRUE(treeTexts().contains("王五"));
    expectSound();
}
