// SPDX-License-Identifier: GPL-3.0-or-later
// One edit made through the real main window, offscreen, then the program's own exit: the
// victim of tools/kill-loop-window.sh, which kills it at random moments.
#include "app/MainWindow.h"
#include "bench/BenchDialogs.h"
#include "bench/WindowDriving.h"
#include "editor/RecordEditor.h"
#include "platform/ProgramDirectory.h"
#include "store/ContactDatabase.h"
#include "store/RecordStore.h"
#include "store/SettingsStore.h"
#include "ui/Page.h"

#include <QAction>
#include <QApplication>
#include <QDateTimeEdit>
#include <QFile>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTabWidget>
#include <cstdio>

using namespace windowdrive;

namespace {

void err(const QString& line) {
    const QByteArray bytes = line.toUtf8() + '\n';
    std::fwrite(bytes.constData(), 1, static_cast<std::size_t>(bytes.size()), stderr);
}

// False means only that no entry has exactly this text; what the triggered command achieved is not
// reported here.
bool triggerFileMenu(MainWindow& window, const QString& text) {
    for (QAction* action : window.fileMenu()->actions())
        if (action->text() == text) {
            action->trigger();
            return true;
        }
    return false;
}

// The edit named by `what`; false when the window did not let it happen.
bool edit(MainWindow& window, BenchDialogs& dialogs, const QString& what, const QString& name,
          const QString& file) {
    // Looked up for each kind of edit, also those that work on a person, so the database needs a
    // group below its top item.
    const int group = firstGroupPosition(window);
    if (group <= 0)
        return false;
    if (what == QLatin1String("add")) {
        revealPosition(window, group);
        popUpMenuAt(window, group);
        // The name is typed only if the menu entry was found, because choosing it is what opens
        // the in-place editor.
        return chooseMenuAction(window, QStringLiteral("添加子级项目/男性")) &&
               commitLabelEdit(window, name);
    }
    if (what == QLatin1String("paste")) {
        revealPosition(window, group);
        popUpMenuAt(window, group);
        if (!chooseMenuAction(window, QStringLiteral("复制此项及子项")))
            return false;
        // chooseMenuAction hides the menu after the copy, so the paste needs a second popup on the
        // same group.
        popUpMenuAt(window, group);
        return chooseMenuAction(window, QStringLiteral("粘贴到此项后"));
    }
    if (what == QLatin1String("save")) {
        const int person = lastPersonPosition(window);
        revealPosition(window, person);
        // The click and the event round after it come first, so that the person is shown before
        // the editor is switched to editing.
        clickPosition(window, person);
        QApplication::processEvents();
        window.recordEditor()->toggleEdit();
        auto* title = window.findChild<QLineEdit*>(QStringLiteral("称呼称谓编辑框"));
        if (!title)
            return false;
        title->setText(name);
        // The same call that began the edit ends it and saves, so the new title must be set
        // between the two.
        window.recordEditor()->toggleEdit(); // 保存
        return true;
    }
    if (what == QLatin1String("plan")) {
        const int person = lastPersonPosition(window);
        revealPosition(window, person);
        clickPosition(window, person);
        QApplication::processEvents();
        window.tabs()->setCurrentIndex(pageIndex(PageId::Interpersonal));
        auto* startOrSave = window.findChild<QPushButton*>(QStringLiteral("开始修改4"));
        auto* subject = window.findChild<QLineEdit*>(QStringLiteral("交往主题编辑框"));
        auto* content = window.findChild<QLineEdit*>(QStringLiteral("交往内容编辑框"));
        auto* date = window.findChild<QDateTimeEdit*>(QStringLiteral("交往日期框"));
        auto* add = window.findChild<QPushButton*>(QStringLiteral("交往新增按钮"));
        // All five controls are looked up before the first click, so a missing one ends the edit
        // before anything was begun.
        if (!startOrSave || !subject || !content || !date || !add)
            return false;
        // This button both starts and saves. The fields are filled before the add button is
        // pressed, and the entry must be added before the second click saves.
        startOrSave->click();
        subject->setText(name);
        content->setText(name + QStringLiteral("的内容"));
        date->setDate(QDate(2027, 2, 6));
        add->click();
        startOrSave->click(); // 保存
        return true;
    }
    if (what == QLatin1String("import")) {
        // Must be set before the command runs, since the file dialog answers at once; otherwise it
        // would still hold the database path from opening.
        dialogs.fileAnswer = file;
        return triggerFileMenu(window, QStringLiteral("导入CSV通讯簿"));
    }
    // An unknown kind of edit ends here and is reported as an edit that was not made.
    return false;
}

} // namespace

// Exits with 2 for wrong usage or an unreadable password file, 1 when the database did not open or
// the edit was not made, and 0 otherwise.
int main(int argc, char* argv[]) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const QStringList args = QApplication::arguments().mid(1);
    // The CSV file is optional here: without it args.value(4) yields an empty string.
    if (args.size() < 4) {
        err(QStringLiteral(
            "用法: quelmora-window-edit FILE.edb PASSWORD-FILE add|paste|save|plan|import "
            "NAME [CSV]"));
        return 2;
    }
    QFile passwordFile(args[1]);
    if (!passwordFile.open(QIODevice::ReadOnly)) {
        err(QStringLiteral("无法读取密码文件：") + args[1]);
        return 2;
    }
    // Trimming drops the newline at the end of the file, and with it any spaces around the
    // password, so a password cannot begin or end with one.
    const QString password = QString::fromUtf8(passwordFile.readAll()).trimmed();
    // Declared before the window so that it outlives it and can still answer during the exit.
    BenchDialogs dialogs;
    RecordStore store;
    ContactDatabase database(store, programDirectory());
    SettingsStore settings(programDirectory());
    MainWindow window(store, database, settings);
    if (!window.start() || !openDatabaseIn(window, dialogs, args[0], password)) {
        err(QStringLiteral("the database did not open"));
        return 1;
    }
    QApplication::processEvents();
    const bool done = edit(window, dialogs, args[2], args[3], args.value(4));
    // Lets work queued by the edit run before the exit begins.
    QApplication::processEvents();
    // Called even when the edit failed. The verdict comes after it, so a message shown while
    // exiting also makes the run fail.
    window.exitProgram();
    if (!done || dialogs.messagesShown > 0) {
        err(QStringLiteral("the edit was not made"));
        return 1;
    }
    return 0;
}
