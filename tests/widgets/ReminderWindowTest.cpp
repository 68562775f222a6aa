// SPDX-License-Identifier: GPL-3.0-or-later
#include "WindowFixture.h"

#include "editor/RecordPages.h"
#include "platform/Clock.h"
#include "reminders/PlanList.h"
#include "reminders/ReminderWindow.h"
#include "store/ContactSchema.h"
#include "store/OleDate.h"
#include "tree/TreeEditing.h"

#include <QAction>
#include <QCheckBox>
#include <QDateEdit>
#include <QEnterEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPushButton>
#include <QTabWidget>
#include <QTextEdit>
#include <QTreeWidget>

namespace {

// Drives the main window over databases whose plans and birthdays are due or not due against a
// fixed date, and checks the reminder window, the mark in the status bar and the plans picture on
// the general page. The person helpers write records straight through the database and store,
// beneath the window. A test therefore has to call reopen(), rebuild the tree or trigger the menu
// action before the window can be expected to show them. Tree positions follow the order of
// insertion, so the order of the helper calls decides who sits at 3 and who at 4.
plans::PlanEntry plan(const QDate& date, const QString& subject, const char* advance,
                      const char* delay, bool anniversary = false) {
    plans::PlanFields f;
    f.date = date;
    f.subject = subject;
    // An entry without a subject still gets a content, and the details pane shows this 纪念 for the
    // anniversary of 甲.
    f.content = subject.isEmpty() ? QStringLiteral("纪念") : subject + QStringLiteral("的内容");
    f.strategy = QStringLiteral("电话约");
    f.advance = advance;
    f.delay = delay;
    f.anniversary = anniversary;
    f.status = 0;
    return plans::buildEntry(f);
}

// Today 5 March 2024. Under 朋友: 甲 (positions 3) with three plans that remind, 乙 (4), three
// stars, born 8 March 1980; 我 with a plan two days overdue.
class ReminderWindowTest : public WindowFixture {
protected:
    // Set by SetUp and used by reopen() as the answer to the file dialog.
    QString path;

    void SetUp() override {
        // The date has to be fixed before the window starts and the database is created, so that a
        // scan at either point already counts from 5 March.
        Clock::setFixed(QDateTime(QDate(2024, 3, 5), QTime(9, 0)));
        startWindow();
        path = createPlainDatabase("提醒.edb");
    }
    void TearDown() override {
        // The base class takes the window down while the date is still fixed. The null date-time
        // comes last, so that 5 March does not carry over into the next test.
        WindowFixture::TearDown();
        Clock::setFixed(QDateTime());
    }

    // Appends a person as the last child of position 2, which is 朋友, and makes the new record
    // current because writeFields() takes no record number. The new person stays current on
    // return.
    int person(const QString& name, int icon, const QList<std::pair<QString, QVariant>>& fields) {
        const treeedit::Placement place = treeedit::lastChildOf(database, 2);
        const int number =
            treeedit::insertItemRecord(database, name, place.position, place.parent, icon);
        EXPECT_TRUE(database.goToPerson(number));
        QList<std::pair<QString, QVariant>> all = fields;
        all.append({QStringLiteral("姓名"), name});
        EXPECT_TRUE(store.writeFields(all));
        return number;
    }
    void addPlans() {
        // Written out by hand with six fields and no subject, unlike the entries of plan(). The
        // list shows it as 无标题 and the details leave out the subject line altogether.
        const plans::PlanEntry old{{"2024年3月4日", "旧的内容", "旧策略", "0", "1", "0"}};
        // All three are due on 5 March: 聚会 is dated today, the old entry yesterday, and the
        // anniversary falls on 7 March, two days ahead and within its advance of 3. They are
        // stored in exactly the reverse of the order the list has to show, so an unsorted list
        // would fail.
        person("甲", contact::MaleIcon,
               {{"性别", 1},
                {"事件提醒", plans::formatPlanList({plan(QDate(2024, 3, 5), "聚会", "0", ""), old,
                                                    plan(QDate(1990, 3, 7), "", "3", "", true)})}});
        // person() left 甲 current. Without this step the plan of 我 would overwrite the three just
        // written.
        store.goToFirst(); // 我
        ASSERT_TRUE(store.writeFields(
            {{"姓名", "我"},
             {"事件提醒", plans::formatPlanList({plan(QDate(2024, 3, 3), "总结", "", "5")})}}));
    }
    // From 5 to 8 March the list counts today as well and says 再过四天; the age is 2024 − 1980 = 44.
    void addBirthday() {
        person("乙", contact::FemaleIcon,
               {{"性别", 2},
                {contact::starLevel, 3},
                {"生日准确", true},
                {contact::birthday, QVariant::fromValue(OleDate::fromDate(QDate(1980, 3, 8)))}});
    }
    void reopen() {
        // The answer has to be queued before openDatabase(), which asks for the file while it
        // runs.
        dialogs.fileAnswers.enqueue(path);
        window->openDatabase();
    }
    QAction* todayReminders() {
        for (QAction* action : window->fileMenu()->actions())
            if (action->text() == "今日提醒")
                return action;
        // A fatal assertion cannot be used in a function that returns a value, hence the recorded
        // failure and the null result.
        ADD_FAILURE() << "今日提醒";
        return nullptr;
    }
    // Looks only inside the reminder window, so that window has to exist before the call.
    template <typename T> T* part(const char* name) {
        T* found = window->reminderWindow()->findChild<T*>(QString::fromUtf8(name));
        EXPECT_NE(found, nullptr) << name;
        return found;
    }
    static QStringList rows(QTreeWidget* list) {
        QStringList texts;
        for (int i = 0; i < list->topLevelItemCount(); ++i) {
            QStringList cells;
            for (int c = 0; c < list->columnCount(); ++c)
                cells << list->topLevelItem(i)->text(c);
            // An empty last cell leaves a trailing bar: a row without the mark ends in "|", a
            // marked one in "|√".
            texts << cells.join('|');
        }
        return texts;
    }
    static void select(QTreeWidget* list, int row) {
        // Changing the current item is what moves the √ and refills the details, so no mouse event
        // is needed.
        list->setCurrentItem(list->topLevelItem(row));
    }
};

// After the open the window shows itself with all three lists sorted and marked, the details of
// the first plan, and a double-click brings the person up in the main window.
TEST_F(ReminderWindowTest, ShowsTheThreeListsAfterTheOpen) {
    // The plans come first so that 甲 gets position 3 and 乙 position 4, which the double-click
    // below relies on.
    addPlans();
    addBirthday();
    reopen();
    ReminderWindow* reminders = window->reminderWindow();
    ASSERT_NE(reminders, nullptr);
    EXPECT_TRUE(reminders->isVisible());
    EXPECT_EQ(reminders->windowTitle(), "提醒");
    EXPECT_EQ(reminders->size(), QSize(598, 340));
    EXPECT_EQ(window->statusText(1), "有提醒");
    EXPECT_FALSE(reminders->autoRemindOffBox()->isChecked());

    auto* tabs = part<QTabWidget>("提醒高级选择夹");
    ASSERT_EQ(tabs->count(), 3);
    EXPECT_EQ(tabs->tabText(0), " 交往提醒 ");
    EXPECT_EQ(tabs->tabText(1), " 事务提醒 ");
    EXPECT_EQ(tabs->tabText(2), " 生日提醒 ");
    for (int i = 0; i < 3; ++i)
        EXPECT_TRUE(tabs->isTabVisible(i)) << i;

    auto* persons = part<QTreeWidget>("交往提醒超级列表框");
    EXPECT_EQ(rows(persons),
              QStringList({"甲|纪念日|提前提醒|1990年3月7日|√", "甲|无标题|延误提醒|2024年3月4日|",
                           "甲|聚会|今日任务|2024年3月5日|"}));
    EXPECT_FALSE(persons->topLevelItem(0)->icon(0).isNull());
    auto* details = part<QTextEdit>("交往超级编辑框");
    EXPECT_EQ(details->font().family(), "宋体");
    EXPECT_EQ(details->font().pointSize(), 12);
    // The anniversary has a subject field that is empty, so its label appears with nothing behind
    // it; compare the old entry further down, which has no such line.
    EXPECT_EQ(details->toPlainText(), "[交往主题]：\n[交往内容]：纪念\n[策略方法]：电话约");
    select(persons, 1);
    EXPECT_EQ(rows(persons).at(1), "甲|无标题|延误提醒|2024年3月4日|√");
    EXPECT_EQ(rows(persons).at(0), "甲|纪念日|提前提醒|1990年3月7日|");
    EXPECT_EQ(details->toPlainText(), "[交往内容]：旧的内容\n[策略方法]：旧策略");

    // The plans of 我 go to the second list, with 计划 in the labels of the details, while those of
    // other people go to the first.
    EXPECT_EQ(rows(part<QTreeWidget>("事务提醒超级列表框")),
              QStringList({"我|总结|延误提醒|2024年3月3日|√"}));
    EXPECT_EQ(part<QTextEdit>("事务超级编辑框")->toPlainText(),
              "[计划主题]：总结\n[计划内容]：总结的内容\n[策略方法]：电话约");

    auto* birthdays = part<QTreeWidget>("生日提醒超级列表框");
    // Unlike the two plan lists, this one starts with no row marked; the √ comes with the first
    // selection.
    EXPECT_EQ(rows(birthdays), QStringList({"乙|×3|再过四天44岁公历生日|"}));
    EXPECT_FALSE(birthdays->topLevelItem(0)->icon(1).isNull());
    select(birthdays, 0);
    EXPECT_EQ(rows(birthdays), QStringList({"乙|×3|再过四天44岁公历生日|√"}));
    emit birthdays->itemDoubleClicked(birthdays->topLevelItem(0), 0);
    EXPECT_EQ(window->shown().name(), "乙");
    EXPECT_EQ(window->tree()->currentPosition(), 4);
    EXPECT_TRUE(reminders->isVisible());

    // A new database: the window of the old one goes.
    const QPointer<ReminderWindow> old = reminders;
    createPlainDatabase("另一个.edb");
    // No event loop runs here, so a window released with deleteLater() would live on until its
    // deferred deletion is delivered by hand.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(old.isNull());
    EXPECT_EQ(window->statusText(1), "无提醒");
}

// Reminding switched off: the mark in the status bar, no window until asked for; the two check
// boxes show the one setting the opposite way.
TEST_F(ReminderWindowTest, AutoRemindOffWaitsForTheMenu) {
    addBirthday();
    auto* settingsBox = control<QCheckBox>("选择框_显示提醒");
    ASSERT_TRUE(settingsBox->isChecked());
    // Switched off before the reopening, since the setting is consulted when a database is opened.
    settingsBox->click();
    reopen();
    // The scan takes place even with reminding off; only the window is held back.
    EXPECT_EQ(window->statusText(1), "有提醒");
    EXPECT_EQ(window->reminderWindow(), nullptr);

    todayReminders()->trigger();
    ReminderWindow* reminders = window->reminderWindow();
    ASSERT_NE(reminders, nullptr);
    EXPECT_TRUE(reminders->isVisible());
    EXPECT_TRUE(reminders->autoRemindOffBox()->isChecked());
    auto* tabs = part<QTabWidget>("提醒高级选择夹");
    // With a birthday and no plans, the tabs of the two plan lists are hidden.
    EXPECT_FALSE(tabs->isTabVisible(0));
    EXPECT_FALSE(tabs->isTabVisible(1));
    EXPECT_TRUE(tabs->isTabVisible(2));

    reminders->autoRemindOffBox()->click();
    // A new SettingsStore reads the file again, which shows that the click reached the disk and
    // not just the running window.
    EXPECT_TRUE(SettingsStore(programDirectory()).remindAfterOpen());
    EXPECT_TRUE(settingsBox->isChecked());
    settingsBox->click();
    EXPECT_FALSE(SettingsStore(programDirectory()).remindAfterOpen());
    EXPECT_TRUE(reminders->autoRemindOffBox()->isChecked());
}

TEST_F(ReminderWindowTest, NothingToRemindOf) {
    todayReminders()->trigger(); // the new database was scanned: nothing
    EXPECT_EQ(window->statusText(1), "无提醒");
    EXPECT_EQ(window->reminderWindow(), nullptr);
    EXPECT_EQ(messages(), QStringList({"今日没有提醒内容。|提示"}));
}

// A birthday entered while the program runs is found by 今日提醒 at once, and a save that
// changes what is due sets 有提醒/无提醒 again.
TEST_F(ReminderWindowTest, WhatIsEnteredWhileRunningIsFoundAtOnce) {
    EXPECT_EQ(window->statusText(1), "无提醒");
    person("丙", contact::MaleIcon,
           {{"星级", 3}, {"生日准确", true}, {"出生日", QDate(1980, 3, 6)}});
    // 丙 was written behind the window's back, so the tree is rebuilt for showOn(3) to find the
    // person there.
    window->treeController()->buildTree();
    todayReminders()->trigger();
    // An empty message list means that the scan found the birthday of 6 March, one day ahead, and
    // did not answer that there is nothing to remind of.
    EXPECT_TRUE(messages().isEmpty());
    ASSERT_NE(window->reminderWindow(), nullptr);
    EXPECT_EQ(window->statusText(1), "有提醒");
    window->reminderWindow()->close();

    showOn(3, PageId::General);
    // The same button starts the editing and, on the second click, saves.
    control<QPushButton>("开始修改1")->click();
    control<QDateEdit>("生日日期框")->setDate(QDate(1980, 9, 6)); // not soon any more
    control<QPushButton>("开始修改1")->click();                   // saves
    EXPECT_FALSE(window->shown().editing());
    EXPECT_EQ(window->statusText(1), "无提醒");
}

// Page 一般信息 shows whether a current plan of the person needs attention; its picture leads
// to page 人际处理, hidden or not.
TEST_F(ReminderWindowTest, PlansPictureOnTheGeneralPage) {
    addPlans();
    addBirthday();
    window->treeController()->buildTree();
    auto* general = static_cast<GeneralPage*>(window->page(PageId::General));
    showOn(3, PageId::General);
    EXPECT_TRUE(general->plansDueShown());
    showOn(4, PageId::General);
    // 乙 has a birthday coming up but no plan, and the picture stands for plans alone.
    EXPECT_FALSE(general->plansDueShown());

    QWidget* picture = control<QWidget>("联系图片框");
    // The enter event is built and sent by hand, so the test does not depend on where the real
    // pointer is.
    QEnterEvent enter(QPointF(2, 2), QPointF(2, 2), picture->mapToGlobal(QPointF(2, 2)));
    QApplication::sendEvent(picture, &enter);
    EXPECT_EQ(window->statusText(0), " 注：双击此图标可显示人际处理子选择夹");
    // Hidden first, so that the double-click has to bring the tab back as well as select it.
    window->tabs()->setTabVisible(pageIndex(PageId::Interpersonal), false);
    QMouseEvent twice(QEvent::MouseButtonDblClick, QPointF(2, 2),
                      picture->mapToGlobal(QPointF(2, 2)), Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    QApplication::sendEvent(picture, &twice);
    EXPECT_EQ(window->tabs()->currentIndex(), pageIndex(PageId::Interpersonal));
    EXPECT_TRUE(window->tabs()->isTabVisible(pageIndex(PageId::Interpersonal)));
}

} // namespace
