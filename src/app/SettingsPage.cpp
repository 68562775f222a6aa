// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/SettingsPage.h"

#include "app/QuickLaunch.h"
#include "app/Shortcuts.h"
#include "platform/Dialogs.h"
#include "platform/Shell.h"
#include "store/ContactDatabase.h"
#include "store/SettingsStore.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QDir>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QThread>
#include <QVBoxLayout>
#include <tuple>

namespace {

QPushButton* button(const QString& name, const QString& text, QWidget* parent) {
    auto* b = new QPushButton(text, parent);
    b->setObjectName(name);
    return b;
}

// Returns the widget with its own type, so that creating, naming and assigning a member fit in one
// expression.
template <typename T> T* named(T* widget, const QString& name) {
    widget->setObjectName(name);
    return widget;
}

// Any colour strip will do: the colour is read from the pixel that was clicked.
QPixmap colourStrip(int width, int height) {
    QPixmap pixmap(width, height);
    QPainter p(&pixmap);
    // Hues run from left to right, with red at both ends so that the circle closes.
    QLinearGradient hues(0, 0, width, 0);
    const QColor stops[] = {Qt::red,  Qt::yellow,  Qt::green, Qt::cyan,
                            Qt::blue, Qt::magenta, Qt::red};
    // The division must be in floating point: the seven stops lie at 0, 1/6, 2/6 and so on up to
    // 1, where integer division would put the first six at 0.
    for (int i = 0; i < 7; ++i)
        hues.setColorAt(i / 6.0, stops[i]);
    p.fillRect(pixmap.rect(), hues);
    // Painted over the hues: white fades out from the top to the middle and black grows from there
    // to the bottom, so a click's height picks a lighter or darker tone.
    QLinearGradient shade(0, 0, 0, height);
    shade.setColorAt(0, QColor(255, 255, 255, 160));
    shade.setColorAt(0.5, QColor(255, 255, 255, 0));
    shade.setColorAt(1, QColor(0, 0, 0, 120));
    p.fillRect(pixmap.rect(), shade);
    return pixmap;
}

// (page, section-independent box name, caption)
struct HideBox {
    // The number under which SettingsStore keeps the flag and which pageHiddenChanged carries. It
    // is not the index in the table.
    int page;
    const char16_t* name;
    const char16_t* text;
};
// The index in this table is also the index in hideBoxes_ and decides the place in the grid, three
// to a row. The loops in the constructor and in applyPageFlags() both count to six, so a new entry
// needs a change there and in the member array.
constexpr HideBox hideBoxes[6] = {
    {4, u"选择框_隐藏人际", u"隐藏人际子夹"}, {5, u"选择框_隐藏客户", u"隐藏客户子夹"},
    {6, u"选择框_隐藏搜索", u"隐藏搜索子夹"}, {7, u"选择框_隐藏设置", u"隐藏设置子夹"},
    {8, u"选择框_隐藏打印", u"隐藏打印子夹"}, {9, u"选择框_隐藏工具", u"隐藏工具子夹"},
};

// Both the target written into new desktop entries and the one refreshShortcutBoxes() searches
// for, so the two must stay the same path.
QString programFile() {
    return QCoreApplication::applicationFilePath();
}

} // namespace

// Builds the eight frames from top to bottom but reads no stored setting: the apply methods do
// that afterwards. The boxes and radio buttons are connected through clicked, which Qt emits for
// the user's action and not for setChecked(). So the apply methods can fill the controls without
// writing the settings back or sending the change signals. Connecting to toggled instead would
// break that.
SettingsPage::SettingsPage(SettingsStore& settings, ContactDatabase& database, QWidget* parent)
    : Page(PageId::Settings, parent), settings_(settings), database_(database) {
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* scroll = new QScrollArea(this);
    // The content follows the width of the view, which is what allows the horizontal bar to be
    // turned off below.
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    outer->addWidget(scroll);
    auto* content = new QWidget(scroll);
    content->setObjectName(QStringLiteral("设置内容"));
    scroll->setWidget(content);
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(24, 6, 55, 6);
    column->setSpacing(2);
    // Each call adds its box at the end of the column, so the order of the calls is the order on
    // the page.
    auto frame = [&](const QString& title) {
        auto* box = new QGroupBox(title, content);
        column->addWidget(box);
        return box;
    };
    // Compact frames: all eight fit on the page at 1024×768.
    auto compact = [](QLayout* layout) {
        layout->setContentsMargins(8, 2, 8, 4);
        layout->setSpacing(6);
        return layout;
    };

    // 1. Title
    auto* titleFrame = frame(QStringLiteral("软件名称"));
    auto* titleRow = new QHBoxLayout(titleFrame);
    compact(titleRow);
    titleEdit_ = named(new QLineEdit(titleFrame), QStringLiteral("软件名称编辑框"));
    titleEdit_->setPlaceholderText(QStringLiteral("输入新的软件名称，留空恢复默认"));
    titleRow->addWidget(titleEdit_, 1);
    auto* titleButton = button(QStringLiteral("软件名称按钮"), QStringLiteral("更改"), titleFrame);
    titleRow->addWidget(titleButton);
    connect(titleButton, &QPushButton::clicked, this, &SettingsPage::setTitle);

    // 2. Colours
    auto* colourFrame = frame(QStringLiteral("界面颜色"));
    auto* colourRow = new QHBoxLayout(colourFrame);
    compact(colourRow);
    traditional_ = named(new QRadioButton(QStringLiteral("传统颜色"), colourFrame),
                         QStringLiteral("默认底色单选框"));
    swatch_ = named(new QLabel(colourFrame), QStringLiteral("默认色外形框"));
    swatch_->setFixedSize(22, 18);
    swatch_->setFrameShape(QFrame::Box);
    swatch_->setAutoFillBackground(true);
    custom_ = named(new QRadioButton(QStringLiteral("点击彩条某点取色"), colourFrame),
                    QStringLiteral("自定义色单选框"));
    colourBar_ = named(new QLabel(colourFrame), QStringLiteral("彩条标签"));
    colourBar_->setPixmap(colourStrip(260, 18));
    // The label has exactly the size of its picture, so a click position in the label is also a
    // position in the strip.
    colourBar_->setFixedSize(260, 18);
    colourBar_->setCursor(Qt::CrossCursor);
    colourRow->addWidget(traditional_);
    colourRow->addWidget(swatch_);
    colourRow->addSpacing(16);
    colourRow->addWidget(custom_);
    colourRow->addWidget(colourBar_);
    colourRow->addStretch(1);
    // A QLabel has no clicked signal; eventFilter() turns presses on these two into colour
    // choices.
    swatch_->installEventFilter(this);
    colourBar_->installEventFilter(this);
    connect(traditional_, &QRadioButton::clicked, this, &SettingsPage::chooseTraditional);

    // 3. Default directory
    auto* dirFrame = frame(QStringLiteral("数据库默认存放目录"));
    auto* dirRow = new QHBoxLayout(dirFrame);
    compact(dirRow);
    directoryLabel_ = named(new QLabel(dirFrame), QStringLiteral("数据库初始目录标签"));
    directoryLabel_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    dirRow->addWidget(directoryLabel_, 1);
    auto* browse = button(QStringLiteral("浏览目录按钮"), QStringLiteral("更改"), dirFrame);
    dirRow->addWidget(browse);
    connect(browse, &QPushButton::clicked, this, &SettingsPage::chooseDefaultDirectory);

    // 4. Default groups
    auto* groupFrame = frame(QStringLiteral("新建数据库时的默认分组"));
    auto* groupGrid = new QGridLayout(groupFrame);
    compact(groupGrid);
    // Check boxes do not exclude each other by themselves. The two toggle handlers and
    // applyGroups() keep exactly one of this pair ticked.
    defaultGroups_ = named(new QCheckBox(QStringLiteral("亲人、朋友、同事"), groupFrame),
                           QStringLiteral("选择框_系统默认分组"));
    customGroups_ = named(new QCheckBox(QStringLiteral("自定义分组（用顿号分隔）"), groupFrame),
                          QStringLiteral("选择框_自定义分组"));
    groupEdit_ = named(new QLineEdit(groupFrame), QStringLiteral("自定分组编辑框"));
    auto* groupOk = button(QStringLiteral("确定分组按钮"), QStringLiteral("确定"), groupFrame);
    groupGrid->addWidget(defaultGroups_, 0, 0);
    groupGrid->addWidget(customGroups_, 0, 1);
    groupGrid->addWidget(groupEdit_, 0, 2);
    groupGrid->addWidget(groupOk, 0, 3);
    groupGrid->setColumnStretch(2, 1);
    // A child of the field itself, so it moves with it. No layout manages it, and eventFilter()
    // gives it the field's size.
    groupCover_ = named(new QLabel(groupEdit_), QStringLiteral("自定分组透明标签"));
    // The cover has to catch the mouse: while the default groups are in force, a click must not
    // reach the field below.
    groupCover_->setAttribute(Qt::WA_TransparentForMouseEvents, false);
    groupCover_->setStyleSheet(QStringLiteral("background: rgba(240, 240, 240, 170);"));
    connect(groupOk, &QPushButton::clicked, this, &SettingsPage::confirmGroups);
    connect(defaultGroups_, &QCheckBox::clicked, this, &SettingsPage::defaultGroupsToggled);
    connect(customGroups_, &QCheckBox::clicked, this, &SettingsPage::customGroupsToggled);

    // 5. Start and reminders
    auto* startFrame = frame(QStringLiteral("启动与提醒"));
    auto* startRow = new QHBoxLayout(startFrame);
    compact(startRow);
    loginBox_ =
        named(new QCheckBox(QStringLiteral("程序登录时弹出“请选择一项操作”窗口"), startFrame),
              QStringLiteral("选择框_弹出窗口"));
    remindBox_ = named(new QCheckBox(QStringLiteral("数据库打开后显示当天提醒"), startFrame),
                       QStringLiteral("选择框_显示提醒"));
    startRow->addWidget(loginBox_);
    startRow->addWidget(remindBox_);
    startRow->addStretch(1);
    // The signal goes out even when the setting could not be saved, so the choice still holds for
    // the running program.
    connect(loginBox_, &QCheckBox::clicked, this, [this](bool checked) {
        reportUnsaved(settings_.setShowChooseAction(checked));
        emit loginSettingChanged(checked);
    });
    connect(remindBox_, &QCheckBox::clicked, this, [this](bool checked) {
        reportUnsaved(settings_.setRemindAfterOpen(checked));
        emit remindSettingChanged(checked);
    });

    // 6. Shortcuts
    auto* shortcutFrame = frame(QStringLiteral("快捷方式"));
    auto* shortcutRow = new QHBoxLayout(shortcutFrame);
    compact(shortcutRow);
    programsBox_ = named(new QCheckBox(QStringLiteral("添加“程序”菜单"), shortcutFrame),
                         QStringLiteral("选择框_程序菜单"));
    // Quick launch is the desktop's favourites; a desktop without them is not offered the box.
    quickLaunchBox_ = named(new QCheckBox(QStringLiteral("添加快速启动"), shortcutFrame),
                            QStringLiteral("选择框_快速启动"));
    desktopBox_ = named(new QCheckBox(QStringLiteral("添加桌面图标"), shortcutFrame),
                        QStringLiteral("选择框_桌面图标"));
    // Starting at every login is a box of its own that says exactly that (and shows an entry
    // an older version put there).
    loginStartBox_ = named(new QCheckBox(QStringLiteral("登录时自动启动"), shortcutFrame),
                           QStringLiteral("选择框_登录启动"));
    // Member function pointers are kept instead of paths, so the folder is asked for at the moment
    // of the click and not once at construction.
    const std::tuple<QCheckBox*, QString (Shell::*)(), QString> shortcutBoxes[] = {
        {programsBox_, &Shell::programsMenuFolder, shortcuts::desktopFileId},
        {desktopBox_, &Shell::desktopFolder, QStringLiteral("Quelmora.desktop")},
        {loginStartBox_, &Shell::autostartFolder, QStringLiteral("Quelmora.desktop")}};
    for (const auto& [box, folder, fileName] : shortcutBoxes) {
        connect(box, &QCheckBox::clicked, this,
                [this, folder = folder, fileName = fileName](bool checked) {
                    shortcuts::setPresent((shell().*folder)(), fileName, programFile(), iconFile(),
                                          checked);
                    // The boxes are read back from the folders after each attempt. If the entry
                    // could not be written or removed, the tick returns to what is really there.
                    refreshShortcutBoxes();
                });
    }
    // Favourites belong to the desktop and not to a folder, so this box has its own handler. A
    // refusal is reported, and the refresh then undoes the tick.
    connect(quickLaunchBox_, &QCheckBox::clicked, this, [this](bool checked) {
        if (!quicklaunch::setPresent(checked, programFile(), iconFile()))
            dialogs().showMessage(QStringLiteral("无法更改桌面的收藏夹（快速启动）。"),
                                  infoCaption());
        refreshShortcutBoxes();
    });
    for (QCheckBox* box : {programsBox_, quickLaunchBox_, desktopBox_, loginStartBox_})
        shortcutRow->addWidget(box);
    shortcutRow->addStretch(1);

    // 7. Pages
    auto* pagesFrame = frame(QStringLiteral("子夹显示"));
    auto* pagesGrid = new QGridLayout(pagesFrame);
    compact(pagesGrid);
    for (int i = 0; i < 6; ++i) {
        const HideBox& h = hideBoxes[i];
        hideBoxes_[i] = named(new QCheckBox(QString::fromUtf16(h.text), pagesFrame),
                              QString::fromUtf16(h.name));
        pagesGrid->addWidget(hideBoxes_[i], i / 3, i % 3);
        // The page number is copied into the handler. With i = 4 the box lands in row 1, column 1,
        // and the handler stores page 8.
        connect(hideBoxes_[i], &QCheckBox::clicked, this, [this, page = h.page](bool checked) {
            reportUnsaved(settings_.setPageHidden(page, checked));
            emit pageHiddenChanged(page, checked);
        });
    }

    // 8. Password of the open database
    auto* passwordFrame = frame(QStringLiteral("数据库密码"));
    auto* passwordGrid = new QGridLayout(passwordFrame);
    compact(passwordGrid);
    passwordArea_ = passwordFrame;
    databasePath_ = named(new QLabel(passwordFrame), QStringLiteral("数据库全路径标签"));
    databasePath_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    oldPassword_ = named(new QLineEdit(passwordFrame), QStringLiteral("原密码编辑框"));
    newPassword_ = named(new QLineEdit(passwordFrame), QStringLiteral("新密码编辑框"));
    repeatPassword_ = named(new QLineEdit(passwordFrame), QStringLiteral("确认密码编辑框"));
    passwordGrid->addWidget(new QLabel(QStringLiteral("当前数据库："), passwordFrame), 0, 0);
    passwordGrid->addWidget(databasePath_, 0, 1, 1, 5);
    // Same order as the cells below: the two tables are walked together, and a new row needs a
    // cell of its own.
    const std::tuple<QLineEdit*, const char16_t*, const char16_t*> rows[] = {
        {oldPassword_, u"输入数据库原密码：", u"（尚未设密码则不填）"},
        {newPassword_, u"输入数据库新密码：", u"（不再设密码则不填）"},
        {repeatPassword_, u"再输入一遍新密码：", u""}};
    // 原密码 with the button on the first row, the new one and its repetition on the second.
    const std::pair<int, int> cells[] = {{1, 0}, {2, 0}, {2, 3}};
    int cell = 0;
    for (const auto& [edit, label, hint] : rows) {
        edit->setEchoMode(QLineEdit::Password);
        edit->setPlaceholderText(QString::fromUtf16(hint));
        // The cell is that of the label, and the field stands one column to the right. For the
        // repeated password, {2, 3} puts the label in column 3 and the field in column 4.
        const auto [r, c] = cells[cell++];
        passwordGrid->addWidget(new QLabel(QString::fromUtf16(label), passwordFrame), r, c);
        passwordGrid->addWidget(edit, r, c + 1);
    }
    auto* passwordOk =
        button(QStringLiteral("确定密码按钮"), QStringLiteral("确定"), passwordFrame);
    // Shares column 4 with the repetition field one row below, as the first row has no second
    // field.
    passwordGrid->addWidget(passwordOk, 1, 4);
    passwordGrid->setColumnStretch(1, 1);
    passwordGrid->setColumnStretch(4, 1);
    connect(passwordOk, &QPushButton::clicked, this, &SettingsPage::changePassword);
    // Lies over the whole frame without being part of its grid, and hides the password fields
    // while no database is open. Its size comes from eventFilter() and setPasswordCovered().
    passwordCover_ =
        named(new QLabel(QStringLiteral("尚未打开数据库（单击此处新建或打开）"), passwordFrame),
              QStringLiteral("数据库加密透明标签"));
    passwordCover_->setAlignment(Qt::AlignCenter);
    passwordCover_->setStyleSheet(
        QStringLiteral("background: rgba(245, 245, 245, 245); color: #555;"));
    passwordCover_->installEventFilter(this);
    // This filter and the next are there for the resize events that the two covers depend on.
    passwordFrame->installEventFilter(this);
    groupEdit_->installEventFilter(this);
    column->addStretch(1);
}

// Serves the watched child widgets in two ways: it keeps the covers as large as what they cover,
// and it makes labels clickable. Presses that are handled end here with true. Resize events are
// passed on, because the widgets still need them for their own layout.
bool SettingsPage::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::Resize) {
        if (watched == passwordArea_)
            passwordCover_->setGeometry(passwordArea_->rect());
        else if (watched == groupEdit_)
            groupCover_->setGeometry(groupEdit_->rect());
    }
    if (event->type() == QEvent::MouseButtonPress) {
        // The cast holds because the type was checked just above.
        const auto* mouse = static_cast<QMouseEvent*>(event);
        if (watched == swatch_) {
            chooseTraditional();
            return true;
        }
        if (watched == colourBar_) {
            pickColourAt(mouse->position().toPoint());
            return true;
        }
        if (watched == passwordCover_) {
            // The page opens no database itself; whoever listens to the signal offers the choice.
            emit chooseActionRequested();
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void SettingsPage::applyColourSetting() {
    // 0 stands for the traditional colours and selects that button; another value selects the
    // custom one. The signal is sent in both cases, so that the listeners take over the stored
    // colour at start-up.
    colour_ = settings_.interfaceColour();
    (colour_ != 0 ? custom_ : traditional_)->setChecked(true);
    emit colourChanged(colour_);
}

void SettingsPage::applyLoginAndRemind() {
    loginBox_->setChecked(settings_.showChooseAction());
    remindBox_->setChecked(settings_.remindAfterOpen());
}

void SettingsPage::applyPageFlags() {
    for (int i = 0; i < 6; ++i)
        hideBoxes_[i]->setChecked(settings_.isPageHidden(hideBoxes[i].page));
}

void SettingsPage::applyGroups() {
    // An empty list is how the store says that the default groups apply. Both boxes and the cover
    // are derived from that one value, so they cannot contradict each other.
    const QString groups = settings_.groups();
    customGroups_->setChecked(!groups.isEmpty());
    defaultGroups_->setChecked(groups.isEmpty());
    groupCover_->setVisible(groups.isEmpty());
    groupEdit_->setText(groups);
}

void SettingsPage::applyDefaultDirectory() {
    // The result holds two paths with separate uses: one is shown to the user with a separator at
    // the end, the other is handed to the database. The label must therefore not be read back as
    // the setting.
    const DataFolder folder = decorateDataFolder(
        settings_.defaultDirectory(), database_.programDirectory(), shell().documentsFolder());
    directoryLabel_->setText(QDir::toNativeSeparators(folder.directory) + QDir::separator());
    database_.setDefaultDirectory(folder.defaultDirectory);
}

void SettingsPage::opened() {
    // The desktop entries can change outside the program, so the boxes are read again each time
    // the page is opened.
    refreshShortcutBoxes();
    // Only ever covers the area. Uncovering it takes a call of setPasswordCovered(false).
    if (!database_.isOpen())
        setPasswordCovered(true);
}

// Takes the state from the desktop and not from SET.INI. For the three folders a box is ticked
// when the search finds an entry for this program's path, so a program run from another place can
// show other ticks.
void SettingsPage::refreshShortcutBoxes() {
    const QString target = programFile();
    desktopBox_->setChecked(!shortcuts::find(shell().desktopFolder(), target).isEmpty());
    loginStartBox_->setChecked(!shortcuts::find(shell().autostartFolder(), target).isEmpty());
    programsBox_->setChecked(!shortcuts::find(shell().programsMenuFolder(), target).isEmpty());
    // Asked on every refresh, so the box appears or goes with what the desktop offers at that
    // time.
    quickLaunchBox_->setVisible(quicklaunch::offered());
    quickLaunchBox_->setChecked(quicklaunch::isPresent());
}

QString SettingsPage::iconFile() const {
    return QDir(database_.programDirectory()).filePath(QStringLiteral("quelmora.png"));
}

void SettingsPage::setPasswordCovered(bool covered) {
    // Sized here too, so that the cover fits when it appears without waiting for the next resize
    // event.
    passwordCover_->setGeometry(passwordArea_->rect());
    passwordCover_->setVisible(covered);
    // Siblings are painted in stacking order, and the cover has to lie above the fields to hide
    // them and take their clicks.
    passwordCover_->raise();
}

void SettingsPage::setDatabasePath(const QString& path) {
    databasePath_->setText(path);
}

// Wraps the setters of SettingsStore, so that every failed write ends in the same message. Most
// callers ignore the result and apply the change anyway; setTitle() stops on false.
bool SettingsPage::reportUnsaved(bool saved) {
    if (!saved)
        dialogs().showMessage(unsavedSettingsMessage(settings_), infoCaption());
    return saved;
}

void SettingsPage::setLoginBoxChecked(bool checked) {
    loginBox_->setChecked(checked);
}

void SettingsPage::setRemindBoxChecked(bool checked) {
    remindBox_->setChecked(checked);
}

void SettingsPage::setTitle() {
    // All spaces are dropped, inner ones too: "My Book" becomes "MyBook". A text of nothing but
    // spaces counts as empty and so brings the default title back.
    const QString title = titleEdit_->text().remove(u' ');
    // Saved before anything is announced. If saving fails, the window title stays as it was and
    // the text remains in the field for another try.
    if (!reportUnsaved(settings_.setTitle(title)))
        return;
    if (!title.isEmpty()) {
        emit titleChanged(title);
        // Blocks the GUI thread for 200 ms between the change of the title and the message about
        // it.
        QThread::msleep(200);
        dialogs().showMessage(QStringLiteral("软件名更新成功"), infoCaption());
        titleEdit_->clear();
    } else {
        // The store receives the empty text, while the listeners get the default title in words,
        // so they need no rule for an empty one.
        emit titleChanged(SettingsStore::defaultTitle());
        dialogs().showMessage(QStringLiteral("软件名称：") + SettingsStore::defaultTitle(),
                              infoCaption());
    }
}

void SettingsPage::chooseTraditional() {
    // A press on the swatch arrives here without having touched the radio button, so both buttons
    // are set explicitly.
    traditional_->setChecked(true);
    custom_->setChecked(false);
    colour_ = 0;
    reportUnsaved(settings_.setInterfaceColour(0));
    emit colourChanged(0);
}

// The only place where a custom colour is chosen by the user. Selecting the radio button alone
// stores nothing and leaves colour_ as it is until the strip is clicked.
void SettingsPage::pickColourAt(const QPoint& point) {
    custom_->setChecked(true);
    const QImage image = colourBar_->grab().toImage();
    // Clamped because pixelColor() needs a position inside the image: on a width of 260, x = 260
    // becomes 259 and x = -1 becomes 0.
    const QPoint inside(qBound(0, point.x(), image.width() - 1),
                        qBound(0, point.y(), image.height() - 1));
    const QColor c = image.pixelColor(inside);
    // Red goes into the lowest byte and blue into the highest of the three, the reverse of QRgb.
    // Red 255, green 128, blue 0 gives 0x0080FF, or 33023. Code that turns the number back into a
    // colour must use the same order.
    colour_ = c.red() | (c.green() << 8) | (c.blue() << 16);
    if (colour_ == 0)
        colour_ = 0x010101; // pure black would read back as "traditional"
    reportUnsaved(settings_.setInterfaceColour(colour_));
    emit colourChanged(colour_);
}

void SettingsPage::chooseDefaultDirectory() {
    const QString chosen = dialogs().existingDirectory(QStringLiteral("设置数据库存放地址"),
                                                       database_.defaultDirectory());
    reportUnsaved(settings_.setDefaultDirectory(chosen));
    // Goes through the store again instead of using the chosen path directly, so the label and the
    // database follow what the settings now hold.
    applyDefaultDirectory();
}

void SettingsPage::storeCustomGroups() {
    // The normalised form is put back into the field, so the user sees the list as it is stored.
    const QString groups = SettingsStore::normaliseGroups(groupEdit_->text());
    groupEdit_->setText(groups);
    // An empty list is not written, since the store would take it for a return to the default
    // groups. The custom box may thus be ticked while the stored setting is still the default.
    if (!groups.isEmpty())
        reportUnsaved(settings_.setGroups(groups));
}

void SettingsPage::confirmGroups() {
    const QString groups = SettingsStore::normaliseGroups(groupEdit_->text());
    // The button accepts a list only with the custom box ticked and at least one group left after
    // normalising. Otherwise the message appears and the field is emptied, while the stored list
    // stays untouched.
    if (customGroups_->isChecked() && !groups.isEmpty()) {
        groupEdit_->setText(groups);
        reportUnsaved(settings_.setGroups(groups));
        return;
    }
    dialogs().showMessage(QStringLiteral("通用分阻填写格式有误。"), infoCaption());
    groupEdit_->clear();
}

// Setting the other box does not start its handler, as clicked is not emitted for setChecked();
// without that, the two handlers would call each other. Unticking this box amounts to choosing the
// custom groups, so what the field holds is stored at once.
void SettingsPage::defaultGroupsToggled(bool checked) {
    customGroups_->setChecked(!checked);
    groupCover_->setVisible(checked);
    if (checked)
        reportUnsaved(settings_.setGroups(QString()));
    else
        storeCustomGroups();
}

// Mirrors defaultGroupsToggled() with the meaning reversed, and also moves the cursor into the
// field, where the list has to be typed.
void SettingsPage::customGroupsToggled(bool checked) {
    defaultGroups_->setChecked(!checked);
    groupCover_->setVisible(!checked);
    if (checked) {
        groupEdit_->setFocus();
        storeCustomGroups();
    } else {
        // Clears the stored list but not the text in the field, so ticking the box again in the
        // same session brings the list back.
        reportUnsaved(settings_.setGroups(QString()));
    }
}

void SettingsPage::changePassword() {
    using R = ContactDatabase::PasswordChange;
    // The three texts are passed on as typed, and the database decides about them. The two input
    // errors return early and empty only the fields to be typed again; the other results run on to
    // the clearing at the end.
    switch (database_.changePassword(oldPassword_->text(), newPassword_->text(),
                                     repeatPassword_->text())) {
    case R::WrongOldPassword:
        dialogs().showMessage(QStringLiteral("您输入的数据库原密码不正确。"), infoCaption());
        oldPassword_->clear();
        oldPassword_->setFocus();
        // The new password and its repetition stay, so only the old one has to be entered again.
        return;
    case R::Mismatch:
        dialogs().showMessage(QStringLiteral("您输入的新密码前后不同，请重新输入"), infoCaption());
        newPassword_->clear();
        repeatPassword_->clear();
        newPassword_->setFocus();
        // The old password stays in its field; the new one is typed twice again because the hidden
        // texts cannot show which was wrong.
        return;
    case R::Changed:
        dialogs().showMessage(QStringLiteral("数据库密码设置成功。"), infoCaption());
        break;
    case R::Failed:
        dialogs().showMessage(QStringLiteral("数据库密码设置失败，原密码仍然有效。"),
                              infoCaption());
        break;
    }
    // Reached after success and after a failed write: in both cases no password is left standing
    // in the page.
    oldPassword_->clear();
    newPassword_->clear();
    repeatPassword_->clear();
}
