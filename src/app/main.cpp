// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/CommandLine.h"
#include "app/ExitSignals.h"
#include "app/MainWindow.h"
#include "app/SingleInstance.h"
#include "platform/ProgramDirectory.h"
#include "store/ContactDatabase.h"
#include "store/RecordStore.h"
#include "store/SettingsStore.h"
#include "ui/QtDialogs.h"

#include <QApplication>
#include <QDir>
#include <QFont>
#include <QIcon>
#include <QLibraryInfo>
#include <QTranslator>
#include <csignal>
#include <cstdio>
#include <sys/stat.h>

namespace {

void print(std::FILE* stream, const QString& text) {
    std::fputs(text.toUtf8().constData(), stream);
}

} // namespace

int main(int argc, char* argv[]) {
    // A full file-size limit makes a write fail (and the action undo itself) instead of
    // killing the program in the middle of it.
    std::signal(SIGXFSZ, SIG_IGN);
    // Every file the program makes holds private records: readable by its owner only.
    ::umask(077);
    // --help and --version are answered before any window is made, so they need no display.
    QStringList arguments;
    for (int i = 1; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);
    const commandline::Request early = commandline::parse(arguments, QDir::currentPath());
    if (early.kind == commandline::Request::Kind::Help) {
        print(stdout, commandline::helpText());
        return 0;
    }
    if (early.kind == commandline::Request::Kind::Version) {
        print(stdout, commandline::versionText());
        return 0;
    }
    QApplication app(argc, argv);
    // A signal from now on ends the program, also while a start-up question waits.
    ExitSignals exitSignals;
    // What is left once Qt took its own options (-platform, -style …).
    const commandline::Request request =
        commandline::parse(QCoreApplication::arguments().mid(1), QDir::currentPath());
    if (request.kind == commandline::Request::Kind::Error) {
        print(stderr, request.error + QStringLiteral("\n用 quelmora --help 查看用法。\n"));
        return 2;
    }
    QApplication::setApplicationName(QStringLiteral("Quelmora"));
    QGuiApplication::setDesktopFileName(QStringLiteral("org.quelmora.Quelmora"));
    QApplication::setQuitOnLastWindowClosed(false); // hiding to the tray must not end the program
    // The default CJK pick is the Japanese face; the whole interface is Simplified Chinese.
    QFont font(QStringLiteral("Noto Sans CJK SC"));
    font.setPointSize(10);
    QApplication::setFont(font);
    // File-type icons of the related-file lists come from the desktop's icon theme; without a
    // desktop session Qt knows no theme, so fall back to the common freedesktop one.
    if (QIcon::themeName().isEmpty() || QIcon::themeName() == QLatin1String("hicolor"))
        QIcon::setThemeName(QStringLiteral("Adwaita"));
    // Qt's own dialogs (file chooser, message box buttons) in Chinese as well.
    QTranslator qtTexts;
    if (qtTexts.load(QLocale(QLocale::Chinese, QLocale::China), QStringLiteral("qtbase"),
                     QStringLiteral("_"), QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QApplication::installTranslator(&qtTexts);

    const QString home = programDirectory();
    SingleInstance instance(home);
    if (!instance.claim(request.file))
        return 0;

    QtDialogs desktopDialogs;
    installDialogs(&desktopDialogs);
    RecordStore store;
    ContactDatabase database(store, home);
    SettingsStore settings(home);
    MainWindow window(store, database, settings);
    desktopDialogs.setParentWindow(&window);
    QObject::connect(&instance, &SingleInstance::activationRequested, &window,
                     &MainWindow::activateFromSecondStart);
    QObject::connect(&instance, &SingleInstance::fileHandedOver, &window, &MainWindow::receiveFile);
    QObject::connect(&exitSignals, &ExitSignals::exitRequested, &window, &MainWindow::exitOnSignal);
    if (!window.start())
        return 0;
    // The file named at start is opened from the event loop, where a signal can end its
    // questions too.
    if (!request.file.isEmpty())
        QMetaObject::invokeMethod(
            &window, [&window, file = request.file] { window.receiveFile(file); },
            Qt::QueuedConnection);
    return app.exec();
}
