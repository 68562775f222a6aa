// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

class BenchDialogs;
class MainWindow;

// How the benchmark and the kill loop work the main window, as a user would: menus, clicks and
// keys. Only these functions know the window's controls and getters; when the window changes,
// they are what has to follow.
namespace windowdrive {

// Runs the window's open command, the dialogs answering with `path` and `password`; true when
// it came back with the tree built.
bool openDatabaseIn(MainWindow& window, BenchDialogs& dialogs, const QString& path,
                    const QString& password);
int itemCount(MainWindow& window);
bool isPerson(MainWindow& window, int position);
int lastPersonPosition(MainWindow& window);
// The first group below the top item, and how many items its subtree holds besides itself.
int firstGroupPosition(MainWindow& window);
int descendantCount(MainWindow& window, int position);
// Opens the item's parents as the user would (the expansion is written to the table) and
// scrolls the item into view.
void revealPosition(MainWindow& window, int position);
// A left click on a revealed item, press and release.
void clickPosition(MainWindow& window, int position);
// A right click on a revealed item: it becomes current and the item menu pops up.
void popUpMenuAt(MainWindow& window, int position);
// Chooses an entry of the popped-up item menu; "添加子级项目/男性" goes through the submenu.
bool chooseMenuAction(MainWindow& window, const QString& path);
// Types a name into the open in-place editor and ends the edit with Return.
bool commitLabelEdit(MainWindow& window, const QString& text);
int shownPosition(MainWindow& window);

} // namespace windowdrive
