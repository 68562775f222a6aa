// SPDX-License-Identifier: GPL-3.0-or-later
#include "WindowFixture.h"

#include "app/ChooseActionWindow.h"
#include "app/SettingsPage.h"
#include "store/TableFiles.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QToolBar>

namespace {

// Checks the settings page in both directions: what stands in SET.INI is applied to the controls
// and the window at start, and a click on a control is written back at once. Files that the start
// should see, such as SET.INI or desktop entries, are laid out before startWindow(). Results are
// then read from the disk, the window, the messages and the fixture's shell object, which stands
// for the desktop with its favourites and autostart folder.
class SettingsPageTest : public WindowFixture {
protected:
    void writeIni(const QByteArray& text) {
        // Has to be called before startWindow(), because the settings are applied during the
        // start.
        testfiles::writeAll(testfiles::homePath("SET.INI"), text);
    }
    QString stored(const char* section) {
        // Opens the settings file anew on each call, so the value comes from the disk and not from
        // the window's own store. A missing entry and an empty one both read as "".
        return SettingsStore(programDirectory()).file().value(section, "setup");
    }
    // Hides the fixture's control() and searches the settings page alone, so tool bars and other
    // parts of the main window have to be found in another way.
    template <typename T> T* control(const char* name) {
        T* found = static_cast<SettingsPage*>(window->page(PageId::Settings))
                       ->findChild<T*>(QString::fromUtf8(name));
        EXPECT_NE(found, nullptr) << name;
        return found;
    }
};

TEST_F(SettingsPageTest, StoredSettingsAreAppliedAtStart) {
    writeIni("[color]\r\nsetup=0\r\n[Login]\r\nsetup=1\r\n[REMIND]\r\nsetup=1\r\n[interpersonal]"
             "\r\nsetup=0\r\n"
             "[customers]\r\nsetup=2\r\n[search]\r\nsetup=1\r\n[print]\r\nsetup=1\r\n[name]"
             "\r\nsetup=人脉宝\r\n"
             "[group]\r\nsetup=、客户、、伙伴 \r\n");
    startWindow();
    EXPECT_TRUE(control<QRadioButton>("默认底色单选框")->isChecked()); // 0 is traditional
    EXPECT_EQ(window->chooseActionWindow(), nullptr);                  // Login = 1
    EXPECT_FALSE(control<QCheckBox>("选择框_弹出窗口")->isChecked());
    EXPECT_FALSE(control<QCheckBox>("选择框_显示提醒")->isChecked());
    EXPECT_EQ(window->windowTitle(), "人脉宝");
    // The sense of a value differs from page to page. 人际 is hidden by 0 here and by 1 in the next
    // test, 搜索 and 打印 are shown by 1, and 设置 and 工具, which have no section in this file, are
    // hidden.
    const bool hidden[] = {true, false, false, true, false, true}; // pages 4..9
    const char* boxes[] = {"选择框_隐藏人际", "选择框_隐藏客户", "选择框_隐藏搜索",
                           "选择框_隐藏设置", "选择框_隐藏打印", "选择框_隐藏工具"};
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(window->tabs()->isTabVisible(4 + i), !hidden[i]) << 4 + i;
        EXPECT_EQ(control<QCheckBox>(boxes[i])->isChecked(), hidden[i]) << boxes[i];
    }
    EXPECT_TRUE(control<QCheckBox>("选择框_自定义分组")->isChecked());
    // The stored "、客户、、伙伴 " is tidied when it is read: empty names and outer blanks go, and two
    // groups remain.
    EXPECT_EQ(control<QLineEdit>("自定分组编辑框")->text(), "客户、伙伴");
    // The documents folder gets the marker file of Linux file managers, not the one of Windows.
    EXPECT_TRUE(QFile::exists(testfiles::homePath("文档/Quelmora/.directory")));
    EXPECT_FALSE(QFile::exists(testfiles::homePath("文档/Quelmora/desktop.ini")));
    EXPECT_EQ(control<QLabel>("数据库初始目录标签")->text(), testfiles::homePath("文档/Quelmora/"));
}

TEST_F(SettingsPageTest, ControlsWriteSetIniAtOnce) {
    startWindow();
    window->showOptionalPage(PageId::Settings);
    control<QCheckBox>("选择框_隐藏人际")->click();
    EXPECT_EQ(stored("interpersonal"), "1");
    EXPECT_FALSE(window->tabs()->isTabVisible(4));
    control<QCheckBox>("选择框_隐藏打印")->click(); // hidden at start: unchecking shows it
    EXPECT_EQ(stored("print"), "1");
    EXPECT_TRUE(window->tabs()->isTabVisible(8));
    control<QCheckBox>("选择框_隐藏打印")->click();
    EXPECT_EQ(stored("Print"), "");

    control<QCheckBox>("选择框_弹出窗口")->click();
    // Login = 1 means that the window does not pop up. The two boxes show this one setting in
    // opposite senses, so each click on one has to turn the other.
    EXPECT_EQ(stored("Login"), "1");
    EXPECT_TRUE(window->chooseActionWindow()->dontShowBox()->isChecked());
    window->chooseActionWindow()->dontShowBox()->click();
    EXPECT_EQ(stored("Login"), "");
    EXPECT_TRUE(control<QCheckBox>("选择框_弹出窗口")->isChecked());
    control<QCheckBox>("选择框_显示提醒")->click();
    EXPECT_EQ(stored("Remind"), "1");

    // Blanks inside the name are removed as well as those at the ends: " 我的 人脉 " becomes 我的人脉.
    control<QLineEdit>("软件名称编辑框")->setText(" 我的 人脉 ");
    control<QPushButton>("软件名称按钮")->click();
    EXPECT_EQ(window->windowTitle(), "我的人脉");
    EXPECT_EQ(stored("name"), "我的人脉");
    // The successful change has emptied the edit box, so this second click submits an empty name.
    control<QPushButton>("软件名称按钮")->click(); // empty box: back to the default
    EXPECT_EQ(window->windowTitle(), "Quelmora V2.2");
    EXPECT_EQ(messages(), QStringList({"软件名更新成功|提示", "软件名称：Quelmora V2.2|提示"}));
}

// Only the box that says the program starts at login puts it into the autostart folder; the
// menu, quick-launch and desktop boxes never do.
TEST_F(SettingsPageTest, OnlyTheLoginBoxStartsTheProgramAtLogin) {
    // An empty list stands for a desktop that has favourites but none chosen, which differs from
    // the reset value used for a desktop without favourites.
    shell.favouriteIds = QStringList();
    startWindow();
    window->showOptionalPage(PageId::Settings);
    const QString autostart = shell.autostartFolder();
    for (const char* name : {"选择框_程序菜单", "选择框_快速启动", "选择框_桌面图标"}) {
        control<QCheckBox>(name)->click();
        EXPECT_TRUE(control<QCheckBox>(name)->isChecked()) << name;
        // Checked after each box, so a failure names the one that wrote into the autostart folder.
        EXPECT_TRUE(QDir(autostart).entryList(QDir::Files).isEmpty()) << name;
    }
    auto* login = control<QCheckBox>("选择框_登录启动");
    EXPECT_EQ(login->text(), "登录时自动启动");
    login->click();
    EXPECT_EQ(QDir(autostart).entryList(QDir::Files).size(), 1);
    login->click();
    EXPECT_TRUE(QDir(autostart).entryList(QDir::Files).isEmpty());
}

// 添加快速启动 puts the program among the desktop's favourites by its desktop-file id. Where
// the desktop knows no entry of that id, the box adds one to the user's programs folder
// (XDG_DATA_HOME) and unticking takes back both; an entry the desktop already has (the
// installed one, or the menu box's) stays. A desktop without favourites is not offered the box.
TEST_F(SettingsPageTest, QuickLaunchIsTheDesktopsFavourites) {
    const QString id = "org.quelmora.Quelmora.desktop";
    const QString ownEntry = qEnvironmentVariable("XDG_DATA_HOME") + "/applications/" + id;
    // The foreign favourite is there to show that adding and removing the program leaves other
    // entries alone.
    shell.favouriteIds = QStringList{"firefox-esr.desktop"};
    startWindow();
    window->showOptionalPage(PageId::Settings);
    auto* quick = control<QCheckBox>("选择框_快速启动");
    auto* menu = control<QCheckBox>("选择框_程序菜单");
    EXPECT_EQ(quick->text(), "添加快速启动");
    EXPECT_TRUE(quick->isVisible());
    EXPECT_FALSE(quick->isChecked());

    quick->click();
    EXPECT_EQ(shell.favouriteIds, QStringList({"firefox-esr.desktop", id}));
    ASSERT_TRUE(QFile::exists(ownEntry));
    // The path in Exec is quoted, which a program path containing blanks needs.
    EXPECT_TRUE(QString::fromUtf8(testfiles::readAll(ownEntry))
                    .contains("Exec=\"" + QCoreApplication::applicationFilePath() + "\""));
    EXPECT_TRUE(quick->isChecked());
    EXPECT_TRUE(menu->isChecked()); // the entry is in the menu as long as it is there
    quick->click();
    EXPECT_EQ(shell.favouriteIds, QStringList({"firefox-esr.desktop"}));
    EXPECT_FALSE(QFile::exists(ownEntry));
    EXPECT_FALSE(quick->isChecked());
    EXPECT_FALSE(menu->isChecked());

    // The menu's entry (the same id) serves the favourites and outlives them.
    menu->click();
    ASSERT_TRUE(QFile::exists(ownEntry));
    quick->click();
    // Ticked and unticked again: the box must not remove an entry that it did not create itself.
    quick->click();
    EXPECT_TRUE(QFile::exists(ownEntry));
    EXPECT_TRUE(menu->isChecked());
    // Takes the user's own entry away, so that the next step starts with only the installed one.
    menu->click();
    // So does the installed entry: nothing of the user's is made for it.
    ASSERT_TRUE(QDir().mkpath(testfiles::homePath("系统程序")));
    // Has the same id but lies in a folder of its own, standing for an entry installed
    // system-wide.
    testfiles::writeAll(testfiles::homePath("系统程序/" + id), "[Desktop Entry]\nExec=quelmora\n");
    quick->click();
    EXPECT_TRUE(quick->isChecked());
    EXPECT_FALSE(QFile::exists(ownEntry));
    quick->click();
    EXPECT_FALSE(quick->isChecked());

    // Favourites that cannot be written: said, and nothing left behind.
    QFile::remove(testfiles::homePath("系统程序/" + id));
    // With the installed entry gone, the click first needs an entry of the user's own, and that
    // entry has to disappear again when the favourites refuse the change.
    shell.favouritesWritable = false;
    quick->click();
    EXPECT_FALSE(quick->isChecked());
    EXPECT_FALSE(QFile::exists(ownEntry));
    EXPECT_EQ(messages(), QStringList({"无法更改桌面的收藏夹（快速启动）。|提示"}));

    shell.favouriteIds.reset();
    // Leaving the page and coming back makes it look at the desktop again; the box was already
    // visible when the favourites went away.
    window->showOptionalPage(PageId::Search);
    window->showOptionalPage(PageId::Settings);
    EXPECT_FALSE(quick->isVisible());
}

TEST_F(SettingsPageTest, GroupsAreNormalisedOrRefused) {
    startWindow();
    control<QCheckBox>("选择框_自定义分组")->click();
    EXPECT_FALSE(control<QCheckBox>("选择框_系统默认分组")->isChecked());
    auto* edit = control<QLineEdit>("自定分组编辑框");
    // Covers separators at both ends, runs of them, and blanks inside a name: 客 户 becomes 客户.
    edit->setText(" 、、客 户、、、伙伴、 ");
    control<QPushButton>("确定分组按钮")->click();
    EXPECT_EQ(stored("group"), "客户、伙伴");
    EXPECT_EQ(edit->text(), "客户、伙伴");
    // Nothing but separators and blanks leaves no group at all. The input is refused and the box
    // cleared, while the stored groups stay as they were.
    edit->setText("、 、、");
    control<QPushButton>("确定分组按钮")->click();
    EXPECT_EQ(messages(), QStringList({"通用分阻填写格式有误。|提示"}));
    EXPECT_EQ(edit->text(), "");
    EXPECT_EQ(stored("group"), "客户、伙伴");
    control<QCheckBox>("选择框_系统默认分组")->click();
    // Going back to the default groups empties the stored entry, so the custom ones have to be
    // entered again below.
    EXPECT_EQ(stored("group"), "");
    // A new database takes the groups of the setting.
    control<QCheckBox>("选择框_自定义分组")->click();
    edit->setText("客户");
    control<QPushButton>("确定分组按钮")->click();
    createDatabase("客户.edb");
    // 客户 alone stands under 我, in place of the default groups.
    EXPECT_EQ(treeTexts(), QStringList({"我", "客户"}));
}

TEST_F(SettingsPageTest, ColourChoice) {
    startWindow();
    auto* bar = control<QLabel>("彩条标签");
    // The position within the strip picks the colour, and x = 5 lies close to its left end.
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(5, 9), bar->mapToGlobal(QPointF(5, 9)),
                      Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(bar, &press);
    EXPECT_TRUE(control<QRadioButton>("自定义色单选框")->isChecked());
    const int colour = stored("color").toInt();
    EXPECT_NE(colour, 0);
    // Red is in the lowest byte and blue in the third, so a larger low byte means more red than
    // blue.
    EXPECT_GT(colour & 0xff, (colour >> 16) & 0xff); // the left end of the strip is red
    // Both tool bars take the colour too (the style would paint its own over the palette).
    const QColor chosen(colour & 0xff, (colour >> 8) & 0xff, (colour >> 16) & 0xff);
    for (const char* name : {"菜单工具条", "工具条1"}) {
        auto* bar = window->findChild<QToolBar*>(name);
        ASSERT_NE(bar, nullptr) << name;
        // The bar is really painted and a pixel near its right end read, because the palette alone
        // would not show what the style draws.
        const QImage image = bar->grab().toImage();
        EXPECT_EQ(image.pixelColor(image.width() - 3, image.height() / 2), chosen) << name;
    }
    control<QRadioButton>("默认底色单选框")->click();
    // The default is stored as an empty entry, not as a colour number.
    EXPECT_EQ(stored("color"), "");
}

TEST_F(SettingsPageTest, ChangePasswordMessages) {
    startWindow();
    const QString path = createDatabase("密码.edb");
    auto* oldBox = control<QLineEdit>("原密码编辑框");
    auto* newBox = control<QLineEdit>("新密码编辑框");
    auto* repeatBox = control<QLineEdit>("确认密码编辑框");
    auto* ok = control<QPushButton>("确定密码按钮");
    // The new database has no password, so an old password that is not empty is already wrong. The
    // box is cleared after the refusal.
    oldBox->setText("乱填");
    ok->click();
    EXPECT_EQ(oldBox->text(), "");
    oldBox->setText("");
    newBox->setText("甲");
    repeatBox->setText("乙");
    ok->click();
    EXPECT_EQ(newBox->text(), "");
    // Both boxes are filled again, as the mismatch has cleared the new password.
    newBox->setText("甲");
    repeatBox->setText("甲");
    ok->click();
    EXPECT_TRUE(RecordStore::isEncrypted(path));
    // Relies on the successful change having emptied the new and the repeated password, so only
    // the old one is filled in here.
    oldBox->setText("甲");
    ok->click(); // empty new password: removed
    EXPECT_FALSE(RecordStore::isEncrypted(path));
    EXPECT_EQ(messages(), QStringList({"您输入的数据库原密码不正确。|提示",
                                       "您输入的新密码前后不同，请重新输入|提示",
                                       "数据库密码设置成功。|提示", "数据库密码设置成功。|提示"}));
}

TEST_F(SettingsPageTest, UncheckingTheDesktopBoxRemovesAShortcutOfAnyName) {
    const QString desktop = testfiles::homePath("桌面");
    QDir().mkpath(desktop);
    // The shortcut has a foreign file name and title and an extra argument; what ties it to the
    // program is the path in its Exec line.
    testfiles::writeAll(desktop + "/别的名字.desktop",
                        ("[Desktop Entry]\nType=Application\nName=X\nExec=\"" +
                         QCoreApplication::applicationFilePath() + "\" --flag\n")
                            .toUtf8());
    // Starts another program, and so has to survive the unticking.
    testfiles::writeAll(desktop + "/别的程序.desktop", "[Desktop Entry]\nExec=/usr/bin/true\n");
    startWindow();
    window->showOptionalPage(PageId::Settings);
    auto* box = control<QCheckBox>("选择框_桌面图标");
    // Ticked from the start, although the program did not create this shortcut in the test.
    EXPECT_TRUE(box->isChecked());
    EXPECT_FALSE(control<QCheckBox>("选择框_程序菜单")->isChecked());
    box->click();
    EXPECT_FALSE(QFile::exists(desktop + "/别的名字.desktop"));
    EXPECT_TRUE(QFile::exists(desktop + "/别的程序.desktop"));
    control<QCheckBox>("选择框_程序菜单")->click();
    const QString created = shell.programsMenuFolder() + "/org.quelmora.Quelmora.desktop";
    ASSERT_TRUE(QFile::exists(created));
    EXPECT_TRUE(QString::fromUtf8(testfiles::readAll(created))
                    .contains(QCoreApplication::applicationFilePath()));
}

} // namespace

// A SET.INI that cannot be replaced (a folder stands in its place, which stops root too): the
// user hears so, and never that the title was stored.
TEST_F(SettingsPageTest, AFailedWriteOfTheSettingsFileIsReported) {
    // The folder has to be there before the start, so that every later write of the settings
    // fails.
    ASSERT_TRUE(QDir().mkpath(testfiles::homePath("SET.INI")));
    startWindow();
    control<QLineEdit>("软件名称编辑框")->setText("人脉宝");
    control<QPushButton>("软件名称按钮")->click();
    control<QCheckBox>("选择框_显示提醒")->click();
    const QString unsaved = "设置未能保存：无法写入 " +
                            QDir::toNativeSeparators(testfiles::homePath("SET.INI")) + "。|提示";
    // One message for each failed write, the name first and then the reminder box, and no word of
    // success between them.
    EXPECT_EQ(messages(), QStringList({unsaved, unsaved}));
    EXPECT_EQ(window->windowTitle(), "Quelmora V2.2");
}

// A password change whose pair cannot be replaced (one file made immutable with chattr +i,
// which stops root too) leaves both files as they were: the old password opens the database,
// as the message says.
TEST_F(SettingsPageTest, AFailedPasswordChangeLeavesThePairUnderTheOldPassword) {
    startWindow();
    const QString path = createDatabase("不变.edb");
    // Fills in all three boxes each time, so a round does not depend on what the one before left
    // in them.
    auto set = [&](const QString& oldPassword, const QString& newPassword) {
        control<QLineEdit>("原密码编辑框")->setText(oldPassword);
        control<QLineEdit>("新密码编辑框")->setText(newPassword);
        control<QLineEdit>("确认密码编辑框")->setText(newPassword);
        control<QPushButton>("确定密码按钮")->click();
    };
    set("", "甲");
    const TablePaths paths = TablePaths::of(path);
    // Each file of the pair is locked in turn, so the failure is tried on either side and the
    // other file has to be kept or put back too.
    for (const QString& locked : {paths.edb, paths.edt}) {
        SCOPED_TRACE(locked.toStdString());
        auto chattr = [&](const char* flag) {
            // The exit code is 0 only when the flag was really changed. A chattr that cannot be
            // started gives a negative result and leads to the skip as well.
            return QProcess::execute("chattr", {flag, locked}) == 0;
        };
        if (!chattr("+i"))
            GTEST_SKIP() << "chattr +i is not supported on this file system";
        // The digests are taken while the file is locked and right before the attempt, so a change
        // to either file shows.
        const QByteArray before = testfiles::digest(paths.edb) + testfiles::digest(paths.edt);
        // Drops the messages of the first password change and of the previous round.
        dialogs.shown.clear();
        set("甲", "乙");
        // Messages, digests and leftovers are all collected before the lock is lifted and checked
        // only afterwards. A failed check in between could leave the file immutable, and the test
        // folder could then not be removed.
        const QStringList shown = messages();
        const QByteArray after = testfiles::digest(paths.edb) + testfiles::digest(paths.edt);
        // The pattern catches temporary or backup copies beside the pair, with a tilde in the name
        // behind .ed.
        const QStringList leftovers =
            QDir(QFileInfo(path).absolutePath()).entryList({"不变.ed*~*"}, QDir::Files);
        ASSERT_TRUE(chattr("-i"));
        EXPECT_EQ(shown, QStringList({"数据库密码设置失败，原密码仍然有效。|提示"}));
        EXPECT_EQ(after, before);
        EXPECT_TRUE(leftovers.isEmpty()) << leftovers.join(' ').toStdString();
        // The running program has to keep the old password too, or its next access would not match
        // the files.
        EXPECT_EQ(database.password(), "甲");
    }
    // The window works on the store, so it goes first and the tables are closed after it. The
    // files are then opened afresh by a separate reader, which proves the password on the disk and
    // not the one in memory.
    window.reset();
    store.closeAllTables();
    RecordStore reader;
    EXPECT_TRUE(reader.openTable(path, "r", "甲"));
}
