// SPDX-License-Identifier: GPL-3.0-or-later
#include "WindowFixture.h"

#include "store/ContactSchema.h"
#include "support/PlaintextScan.h"
#include "tree/TreeEditing.h"

#include <QDir>
#include <QDirIterator>
#include <QMenu>
#include <gtest/gtest.h>
#include <sys/stat.h>

namespace {

const QString marker = plaintext::makeMarker();

// Files under `folder` that hold the marker in the clear.
QStringList filesHoldingTheMarker(const QString& folder) {
    return plaintext::filesHolding(marker, folder);
}

// An encrypted database: 200 persons in one group, copied, pasted, cut and pasted in the
// window and by the command-line tool; nothing of them is ever found in the clear, neither
// in the program folder nor in the temporary folders.
TEST_F(WindowFixture, AnEncryptedDatabaseLeavesNoPlaintextAnywhere) {
    const QString path = testfiles::homePath("机密.edb");
    {
        RecordStore writer;
        ContactDatabase db(writer, programDirectory());
        ASSERT_TRUE(treeedit::createDatabase(db, path, {"朋友"}));
        ASSERT_TRUE(db.setPassword("口令"));
        for (int k = 0; k < 200; ++k) {
            const treeedit::Placement place = treeedit::lastChildOf(db, 1);
            ASSERT_NE(treeedit::insertItemRecord(db, marker + QString::number(k), place.position,
                                                 place.parent, contact::MaleIcon),
                      0);
        }
        db.close();
    }
    startWindow();
    dialogs.fileAnswers.enqueue(path);
    dialogs.passwords.enqueue(QStringLiteral("口令"));
    window->openDatabase();
    ASSERT_EQ(window->treeModel()->count(), 202);
    auto command = [&](int position, const QString& text) {
        window->tree()->selectPosition(position);
        for (QAction* action : window->itemMenu()->actions())
            if (action->text() == text)
                action->trigger();
    };
    command(1, "复制此项及子项");
    command(0, "粘贴到子项");
    command(1, "剪切此项及子项");
    command(0, "粘贴到此项后");
    command(1, "复制此项及子项"); // the clipboard holds a branch while the program runs
    ASSERT_EQ(window->treeModel()->count(), 403);
    dialogs.questionAnswers.enqueue(true);
    command(1, "删除此项及子项"); // kept for 撤销删除 meanwhile, under the database's key
    ASSERT_LT(window->treeModel()->count(), 403);
    ASSERT_TRUE(window->treeController()->undoAction()->isEnabled());
    EXPECT_TRUE(messages().isEmpty()) << messages().join('\n').toStdString();
    const QStringList folders = {programDirectory(), QDir::tempPath(), QStringLiteral("/var/tmp")};
    // While the program runs (what a kill would leave behind) and after it has ended.
    for (const QString& folder : folders)
        EXPECT_EQ(filesHoldingTheMarker(folder), QStringList()) << folder.toStdString();
    window->exitProgram();
    window.reset();
    for (const QString& folder : folders)
        EXPECT_EQ(filesHoldingTheMarker(folder), QStringList()) << folder.toStdString();
}

// Files and folders under `folder` that someone other than their owner may read or enter.
QStringList openToOthers(const QString& folder) {
    QStringList open;
    QDirIterator it(folder, QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        struct stat st {};
        if (::lstat(QFile::encodeName(path).constData(), &st) == 0 && !S_ISLNK(st.st_mode) &&
            (st.st_mode & 077) != 0)
            open << QStringLiteral("%1 %2").arg(st.st_mode & 0777, 0, 8).arg(path);
    }
    return open;
}

// Whatever umask the program was started with, what it writes is its owner's alone: the pages
// and the icon beside the program, the help, the database pair, the work tables and the data
// folder's entry.
TEST_F(WindowFixture, WhatTheProgramWritesIsPrivateWhateverTheUmask) {
    const mode_t before = ::umask(022);
    startWindow();
    const QString path = createPlainDatabase("私人.edb");
    window->tree()->selectPosition(1);
    for (QAction* action : window->itemMenu()->actions())
        if (action->text() == "复制此项及子项")
            action->trigger();
    dialogs.questionAnswers.enqueue(true);
    for (QAction* action : window->itemMenu()->actions())
        if (action->text() == "删除此项及子项")
            action->trigger();
    window->openHelp();
    const QStringList folders = {programDirectory(), QFileInfo(path).absolutePath()};
    for (const QString& folder : folders)
        EXPECT_EQ(openToOthers(folder).join(u'\n').toStdString(), "");
    window->exitProgram();
    window.reset();
    ::umask(before);
}

} // namespace
