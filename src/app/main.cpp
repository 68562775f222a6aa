#include "app/ExitSignals.h"
#include "app/MainWindow.h"
#include "app/SingleInstance.h"
#include "platform/ProgramDirectory.h"
#include "store/ContactDatabase.h"
#include "store/RecordStore.h"
#include "store/SettingsStore.h"
#include "ui/QtDialogs.h"

#include <QApplication>
#include <QFont>
#include <QIcon>
#include <QLibraryInfo>
#include <QTranslator>
#include <csignal>
#include <sys/stat.h>

int main(int argc, char* argv[]) {
    // A full file-size limit makes a write fail (and the action undo itself) instead of
    // killing the program in the middle of it.
    std::signal(SIGXFSZ, SIG_IGN);
    // Every file the program makes holds private records: readable by its owner only.
    ::umask(077);
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Quelmora"));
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
    if (!instance.claim())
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
    ExitSignals exitSignals;
    QObject::connect(&exitSignals, &ExitSignals::exitRequested, &window, &MainWindow::exitOnSignal);
    if (!window.start())
        return 0;
    return app.exec();
}
