// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "app/MainWindow.h"
#include "app/ScreenFit.h"
#include "app/SettingsPage.h"
#include "editor/RelatedFilesPage.h"
#include "platform/ProgramDirectory.h"
#include "store/ContactDatabase.h"
#include "store/RecordStore.h"
#include "store/SettingsStore.h"
#include "support/RecordingShell.h"
#include "support/ScriptedDialogs.h"
#include "support/TestFiles.h"
#include "tree/ContactTreeController.h"
#include "tree/ContactTreeModel.h"
#include "tree/ContactTreeView.h"
#include "ui/ShownPerson.h"

#include <QApplication>
#include <QScreen>
#include <QTabWidget>
#include <gtest/gtest.h>
#include <memory>

// The real main window offscreen, its dialogs answered by the test.
class WindowFixture : public testing::Test {
protected:
    ScriptedDialogs dialogs;
    RecordingShell shell;
    RecordStore store;
    ContactDatabase database{store, programDirectory()};
    std::unique_ptr<SettingsStore> settings;
    std::unique_ptr<MainWindow> window;

    void startWindow() {
        settings = std::make_unique<SettingsStore>(programDirectory());
        window = std::make_unique<MainWindow>(store, database, *settings);
        if (!screenfit::fits(window->minimumSize(),
                             QGuiApplication::primaryScreen()->availableGeometry()))
            dialogs.questionAnswers.enqueue(true);
        ASSERT_TRUE(window->start());
    }

    void TearDown() override {
        if (window)
            window->close();
        window.reset();
    }

    // Creates a database through the window's "新建" with the given file name.
    QString createDatabase(const QString& name) {
        const QString path = testfiles::homePath(name);
        dialogs.fileAnswers.enqueue(path);
        window->newDatabase();
        return path;
    }

    // A new database with the offer to set a password declined, as most tests want it.
    QString createPlainDatabase(const QString& name) {
        const QString path = createDatabase(name);
        for (QWidget* top : QApplication::topLevelWidgets())
            if (top->objectName() == "NewPasswordWindow")
                top->close();
        return path;
    }

    QStringList treeTexts() const {
        QStringList texts;
        ContactTreeModel* model = window->treeModel();
        for (int i = 0; i < model->count(); ++i)
            texts << model->textAt(i);
        return texts;
    }

    template <typename T> T* find(const QString& name) const {
        for (QWidget* top : QApplication::topLevelWidgets())
            if (T* found =
                    top->objectName() == name ? qobject_cast<T*>(top) : top->findChild<T*>(name))
                return found;
        return nullptr;
    }

    // A control of the main window by its object name; a missing one fails the test.
    template <typename T> T* control(const char* name) const {
        T* found = window->findChild<T*>(QString::fromUtf8(name));
        EXPECT_NE(found, nullptr) << name;
        return found;
    }

    // The record at a tree position, shown on one of the record pages.
    void showOn(int position, PageId page) {
        window->tree()->selectPosition(position);
        window->showRecord(position);
        window->tabs()->setCurrentIndex(pageIndex(page));
    }

    QStringList messages() const { return dialogs.messages(); }
};
