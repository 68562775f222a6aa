// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QObject>
#include <QString>

// The person on the record pages and the edit mode, owned by the window and handed to the
// pages. One writer per value: the record editor shows and clears the person and switches the
// edit mode, the window sets the path, the star rows step the level.
class ShownPerson : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    int position() const { return position_; }     // tree position last shown, -1 for none
    int itemNumber() const { return itemNumber_; } // 项目编号, 0 for none
    bool isShown() const { return itemNumber_ != 0; }
    const QString& name() const { return name_; } // 项目名称
    const QString& path() const { return path_; } // TreeItemPath, or "无" after a removal
    int starLevel() const { return starLevel_; }
    bool editing() const { return editing_; }

    // A person was put on the pages (possibly the same one again).
    void show(int position, int itemNumber, const QString& name, int starLevel);
    // No person on the pages; the path stays what the window last set.
    void clear();
    void setPath(const QString& path);
    void setStarLevel(int level);
    void setEditing(bool editing);

signals:
    void personChanged(); // shown, shown again or cleared
    void pathChanged(const QString& path);
    void starLevelChanged(int level);
    void editingChanged(bool editing);

private:
    int position_ = -1;
    int itemNumber_ = 0;
    QString name_;
    QString path_;
    int starLevel_ = 0;
    bool editing_ = false;
};
