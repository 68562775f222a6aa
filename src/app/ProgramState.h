#pragma once

#include <QString>

// What the window's parts share about the person on the record pages and the edit mode.
struct ProgramState {
    int shownPosition = -1;  // tree position of the item last shown, -1 for none
    int shownItemNumber = 0; // 项目编号 of the shown person, 0 for none
    QString shownName;       // 项目名称 of the shown person
    QString shownPath;       // TreeItemPath of the shown person
    bool editing = false;    // the record pages are being edited
};
