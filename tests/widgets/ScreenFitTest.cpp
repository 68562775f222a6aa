// SPDX-License-Identifier: GPL-3.0-or-later
#include "WindowFixture.h"

#include <QScrollArea>
#include <QScrollBar>
#include <QStatusBar>

// Run once per screen by CTest (offscreen screens of several sizes, some scaled by 2): the
// screen in force decides what the window must do on it.
namespace {

struct KnownScreen {
    QSize logical; // available area after scaling
    bool asks;     // too small for the window: the start-up question comes
};
const KnownScreen knownScreens[] = {
    {{800, 600}, false},  // the plain offscreen screen
    {{1280, 720}, false}, // 2560×1440 at scale 2
    {{1366, 768}, false},
    {{683, 384}, true}, // 1366×768 at scale 2
};

const KnownScreen* screenInForce() {
    const QSize size = QGuiApplication::primaryScreen()->availableGeometry().size();
    for (const KnownScreen& known : knownScreens)
        if (known.logical == size)
            return &known;
    return nullptr;
}

const QString smallScreenQuestion =
    QStringLiteral("屏幕分辨率设置过低，运行本软件需要1024×768像素以上分辨率\r\n"
                   "才能显示全部界面，请问是否继续？");

using ScreenFitTest = WindowFixture;

// The window asks only where it cannot fit, with 是 first; 否 ends the start.
TEST_F(ScreenFitTest, TheStartUpQuestionComesOnlyWhereTheWindowCannotFit) {
    const KnownScreen* screen = screenInForce();
    ASSERT_NE(screen, nullptr) << "an unknown screen";
    // Where it asks: 否 first, then a start that answers 是.
    const QList<bool> answers = screen->asks ? QList<bool>{false, true} : QList<bool>{true};
    for (const bool goOn : answers) {
        SCOPED_TRACE(goOn);
        dialogs.shown.clear();
        settings = std::make_unique<SettingsStore>(programDirectory());
        window = std::make_unique<MainWindow>(store, database, *settings);
        dialogs.questionAnswers.enqueue(goOn);
        const bool started = window->start();
        QStringList questions;
        for (const auto& shown : dialogs.shown)
            if (shown.kind == "question") {
                questions << shown.text;
                EXPECT_TRUE(shown.yesFirst);
                EXPECT_EQ(shown.caption, "询问");
            }
        EXPECT_EQ(questions, screen->asks ? QStringList{smallScreenQuestion} : QStringList());
        EXPECT_EQ(started, goOn || !screen->asks);
        dialogs.questionAnswers.clear();
        window->close();
        window.reset();
    }
}

// Where the window fits, it lies inside the screen's work area with the status bar in view,
// and every page has at least the room its controls need: a page larger than its tab scrolls.
TEST_F(ScreenFitTest, TheWindowFitsAndPagesScrollInsteadOfBeingCutOff) {
    const KnownScreen* screen = screenInForce();
    ASSERT_NE(screen, nullptr) << "an unknown screen";
    if (screen->asks)
        GTEST_SKIP() << "this screen is too small for the window";
    startWindow();
    createPlainDatabase("屏幕.edb");
    QApplication::processEvents();
    const QRect available = QGuiApplication::primaryScreen()->availableGeometry();
    EXPECT_TRUE(available.contains(window->frameGeometry()))
        << window->frameGeometry().width() << "×" << window->frameGeometry().height();
    auto* status = control<QStatusBar>("状态条1");
    ASSERT_NE(status, nullptr);
    EXPECT_TRUE(status->isVisible());
    EXPECT_TRUE(
        window->rect().contains(QRect(status->mapTo(window.get(), QPoint()), status->size())));
    QTabWidget* tabs = window->tabs();
    EXPECT_LE(tabs->geometry().bottom(), status->geometry().top());

    int scrolled = 0;
    for (int index = 0; index < tabs->count(); ++index) {
        SCOPED_TRACE(tabs->tabText(index).toStdString());
        tabs->setTabVisible(index, true);
        tabs->setCurrentIndex(index);
        QApplication::processEvents();
        auto* area = qobject_cast<QScrollArea*>(tabs->currentWidget());
        ASSERT_NE(area, nullptr);
        Page* page = window->page(pageAt(index));
        const QSize needed = page->minimumSizeHint();
        EXPECT_GE(page->width(), needed.width());
        EXPECT_GE(page->height(), needed.height());
        const bool tooHigh = needed.height() > area->viewport()->height();
        EXPECT_EQ(area->verticalScrollBar()->maximum() > 0, tooHigh);
        scrolled += tooHigh ? 1 : 0;
    }
    // An 800×600 screen really is too small for some page.
    if (available.height() <= 600) {
        EXPECT_GT(scrolled, 0);
    }
}

} // namespace
