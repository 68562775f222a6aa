#include "platform/QtDialogs.h"

#include <QApplication>
#include <QFont>
#include <QLabel>
#include <QMainWindow>

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Quelmora"));
    // The default CJK pick is the Japanese face; the whole interface is Simplified Chinese.
    QFont font(QStringLiteral("Noto Sans CJK SC"));
    font.setPointSize(10);
    QApplication::setFont(font);

    QtDialogs desktopDialogs;
    installDialogs(&desktopDialogs);

    QMainWindow window;
    desktopDialogs.setParentWindow(&window);
    window.setWindowTitle(QStringLiteral("Quelmora"));
    window.setCentralWidget(new QLabel(QStringLiteral("人际关系管理"), &window));
    window.resize(1024, 768);
    window.show();
    return app.exec();
}
