// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/ShownPerson.h"

// Keeps the person on the pages and announces each change by signal. show() and clear() store
// position, number and name before personChanged, so its slots read one consistent person; the
// star level follows last and, like the path and edit mode, signals only on a difference.
void ShownPerson::show(int position, int itemNumber, const QString& name, int starLevel) {
    position_ = position;
    itemNumber_ = itemNumber;
    name_ = name;
    emit personChanged();
    setStarLevel(starLevel);
}

void ShownPerson::clear() {
    position_ = -1;
    itemNumber_ = 0;
    name_.clear();
    emit personChanged();
    setStarLevel(0);
}

void ShownPerson::setPath(const QString& path) {
    if (path == path_)
        return;
    path_ = path;
    emit pathChanged(path_);
}

void ShownPerson::setStarLevel(int level) {
    if (level == starLevel_)
        return;
    starLevel_ = level;
    emit starLevelChanged(level);
}

void ShownPerson::setEditing(bool editing) {
    if (editing == editing_)
        return;
    editing_ = editing;
    emit editingChanged(editing);
}
