// SPDX-License-Identifier: GPL-3.0-or-later
#include "WindowFixture.h"

#include "platform/Clock.h"
#include "store/ContactSchema.h"
#include "tree/TreeEditing.h"

#include <QCalendarWidget>
#include <QCheckBox>
#include <QDateEdit>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>

namespace {

// Drives the birthday part of the window and checks it against the labels shown and the record
// stored. SetUp fixes the clock at 1 June 2024, because ages and the notion of today depend on it,
// and adds 王五, the person the tests work on, at position 3. A test writes that person's fields
// straight into the store, has the window show the record again, then works the widgets found by
// object name. The store keeps a current table and record, so the helpers select both before they
// read or write.
class BirthdayAreaTest : public WindowFixture {
protected:
    void SetUp() override {
        Clock::setFixed(QDateTime(QDate(2024, 6, 1), QTime(9, 0)));
        startWindow();
        createPlainDatabase("生日.edb");
        const treeedit::Placement place = treeedit::lastChildOf(database, 2);
        EXPECT_TRUE(treeedit::insertItemRecord(database, "王五", place.position, place.parent,
                                               contact::MaleIcon));
        // The row was inserted through treeedit, not through the window, so the tree is rebuilt
        // before a test selects position 3.
        window->treeController()->buildTree();
    }
    void TearDown() override {
        WindowFixture::TearDown();
        Clock::setFixed(QDateTime());
    }
    void showWithBirthday(const QDate& date, bool lunarCalendar = false) {
        store.selectTable(ContactDatabase::alias());
        // Records count from 1 and positions from 0, so record 4 is position 3.
        store.goToRecord(4);
        EXPECT_TRUE(
            store.writeFields({{"出生日", date}, {"显示农历", lunarCalendar}, {"生日准确", true}}));
        window->tree()->selectPosition(3);
        window->showRecord(3);
    }
    template <typename T> T* find(const char* name) {
        T* found = window->findChild<T*>(QString::fromUtf8(name));
        // Logs the missing object name before the caller uses the pointer.
        EXPECT_NE(found, nullptr) << name;
        return found;
    }
    QString text(const char* label) { return find<QLabel>(label)->text(); }
    QStringList dateLabels() {
        return {text("公历农历标签"), text("年标签"), text("月标签"), text("日标签")};
    }
    // Reads the table itself, so it tells whether a change was written and not just displayed.
    bool stored(const char* field) {
        store.selectTable(ContactDatabase::alias());
        store.goToRecord(4);
        return store.readBool(QString::fromUtf8(field));
    }
};

TEST_F(BirthdayAreaTest, UnknownAndKnownBirthdays) {
    // 1899-12-30 stands for an unknown birthday. The record says 生日准确 is true, yet the box must be
    // disabled and unchecked.
    showWithBirthday(QDate(1899, 12, 30));
    EXPECT_EQ(dateLabels(), QStringList({"未知", "", "", ""}));
    EXPECT_FALSE(find<QSpinBox>("公历农历调节器")->isVisibleTo(window.get()));
    EXPECT_FALSE(find<QCheckBox>("准确生日选择框")->isEnabled());
    EXPECT_FALSE(find<QCheckBox>("准确生日选择框")->isChecked());
    EXPECT_EQ(find<QLineEdit>("生肖编辑框")->text(), "未知");
    EXPECT_EQ(find<QLineEdit>("星座编辑框")->text(), "未知");
    EXPECT_TRUE(find<QLabel>("未知岁标签")->isVisibleTo(window.get()));

    showWithBirthday(QDate(1980, 3, 8), true);
    EXPECT_EQ(dateLabels(), QStringList({"农历", "1980年", "1月", "22日"}));
    EXPECT_TRUE(find<QSpinBox>("公历农历调节器")->isVisibleTo(window.get()));
    EXPECT_TRUE(find<QCheckBox>("准确生日选择框")->isChecked());
    // 2024 - 1980 = 44, as 8 March is already past on the fixed 1 June.
    EXPECT_EQ(find<QLineEdit>("年龄编辑框")->text(), "44");
    EXPECT_EQ(find<QLineEdit>("生肖编辑框")->text(), "猴");
    EXPECT_EQ(find<QLineEdit>("星座编辑框")->text(), "双鱼座");
}

TEST_F(BirthdayAreaTest, SwitchesWriteAtOnceOutsideEditing) {
    showWithBirthday(QDate(1980, 3, 8));
    EXPECT_EQ(dateLabels(), QStringList({"公历", "1980年", "3月", "8日"}));
    // One step up shows the lunar date and one step down the solar one; each is stored without
    // entering editing.
    find<QSpinBox>("公历农历调节器")->stepUp();
    EXPECT_EQ(dateLabels(), QStringList({"农历", "1980年", "1月", "22日"}));
    EXPECT_TRUE(stored("显示农历"));
    EXPECT_FALSE(window->shown().editing());
    find<QSpinBox>("公历农历调节器")->stepDown();
    EXPECT_FALSE(stored("显示农历"));
    find<QCheckBox>("准确生日选择框")->click();
    EXPECT_FALSE(stored("生日准确"));
}

TEST_F(BirthdayAreaTest, AgeTypedOnPageZeroSetsTheBirthYear) {
    showWithBirthday(QDate(1980, 2, 29));
    find<QPushButton>("开始修改1")->click();
    EXPECT_EQ(find<QLabel>("农历标签")->text(), "农历 1980年1月14日");
    auto* age = find<QLineEdit>("年龄编辑框");
    age->setText("30");
    // 2024 - 30 = 1994, which has no 29 February, so the day drops to the 28th.
    EXPECT_EQ(find<QDateEdit>("生日日期框")->date(), QDate(1994, 2, 28));
    EXPECT_EQ(find<QLineEdit>("生肖编辑框")->text(), "狗");
    // Only digits reach the box.
    QApplication::setActiveWindow(window.get());
    age->setFocus();
    // Cursor at the end with nothing selected: a letter let through would give 30a.
    age->end(false);
    QKeyEvent letter(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, QStringLiteral("a"));
    QApplication::sendEvent(age, &letter);
    EXPECT_EQ(age->text(), "30");
    // The spinner stops at 999 and at 0.
    age->setText("999");
    find<QSpinBox>("年龄调节器")->stepUp();
    EXPECT_EQ(age->text(), "999");
    age->setText("0");
    find<QSpinBox>("年龄调节器")->stepDown();
    EXPECT_EQ(age->text(), "0");
    find<QSpinBox>("年龄调节器")->stepUp();
    EXPECT_EQ(age->text(), "1");
    find<QPushButton>("取消1")->click();
    EXPECT_EQ(find<QLineEdit>("年龄编辑框")->text(), "44"); // back to the stored birthday
}

// A birthday says what is true: today is a birthday, a typed full date is exact, an age alone
// knows no signs, the age follows the date, the popup of an unknown birthday opens on this
// month, and a line says why a birthday will not be reminded.
TEST_F(BirthdayAreaTest, BirthdaysSayWhatIsTrue) {
    auto* dateBox = find<QDateEdit>("生日日期框");
    auto* age = find<QLineEdit>("年龄编辑框");
    auto note = [&] {
        return text("生日提醒说明标签");
    };
    auto write = [&](const QList<std::pair<QString, QVariant>>& values) {
        store.selectTable(ContactDatabase::alias());
        store.goToRecord(4);
        EXPECT_TRUE(store.writeFields(values));
        window->showRecord(3);
    };
    // Selected once here, because write only shows the record again.
    window->tree()->selectPosition(3);
    write({{"出生日", QDate(1899, 12, 30)}, {"生日准确", false}, {"星级", 0}});
    // Unknown date, no star and not exact all apply at once; the unknown date is the reason shown.
    EXPECT_EQ(note(), "生日未知，不会提醒");

    find<QPushButton>("开始修改1")->click();
    QCalendarWidget* calendar = dateBox->calendarWidget();
    // Puts the popup on the placeholder's month first, so June 2024 can only come from showing it.
    calendar->setCurrentPage(1899, 12);
    calendar->window()->show();
    EXPECT_EQ(std::pair(calendar->yearShown(), calendar->monthShown()), std::pair(2024, 6));
    calendar->window()->hide();
    dateBox->setDate(QDate(2024, 6, 1)); // born today
    EXPECT_EQ(age->text(), "0");
    EXPECT_EQ(find<QLineEdit>("生肖编辑框")->text(), "龙");
    EXPECT_EQ(find<QLineEdit>("星座编辑框")->text(), "双子座");
    find<QPushButton>("开始修改1")->click(); // saves
    store.goToRecord(4);
    EXPECT_EQ(store.readDate("出生日").date(), QDate(2024, 6, 1));
    // Was stored as false above; saving a full date made it exact.
    EXPECT_TRUE(stored("生日准确"));
    EXPECT_EQ(dateLabels(), QStringList({"公历", "2024年", "6月", "1日"}));
    EXPECT_EQ(note(), "生日不会提醒：没有金星（提醒只看有金星的人）");

    write({{"星级", 2}});
    // With a star and an exact date nothing prevents the reminder, so the note is empty.
    EXPECT_EQ(note(), "");
    find<QCheckBox>("准确生日选择框")->click();
    EXPECT_FALSE(stored("生日准确"));
    EXPECT_EQ(note(), "生日不会提醒：未勾选“准确”");

    // The age follows a date changed on 一般信息.
    find<QPushButton>("开始修改1")->click();
    dateBox->setDate(QDate(1990, 5, 5));
    EXPECT_EQ(age->text(), "34");
    find<QPushButton>("取消1")->click();

    // An age alone: no signs, not exact.
    write({{"出生日", QDate(1899, 12, 30)}, {"生日准确", false}});
    find<QPushButton>("开始修改1")->click();
    age->setText("30");
    EXPECT_EQ(dateBox->date().year(), 1994);
    // The placeholder gives no real month or day, so 30 fixes just the year 1994. In the earlier
    // test the same age gave 狗 because the birthday was known.
    EXPECT_EQ(find<QLineEdit>("生肖编辑框")->text(), "未知");
    EXPECT_EQ(find<QLineEdit>("星座编辑框")->text(), "未知");
    // While editing, the same button saves; the typed age must not turn the birthday into an exact
    // one.
    find<QPushButton>("开始修改1")->click();
    EXPECT_FALSE(stored("生日准确"));
}

} // namespace
