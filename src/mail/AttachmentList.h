// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QListWidget>
#include <QStringList>

// 附件超级列表框: one row per attached file (its name, two spaces and its size, with the icon of
// its kind), and the full paths in the same order.
class AttachmentList : public QListWidget {
    Q_OBJECT
public:
    explicit AttachmentList(QWidget* parent = nullptr);

    void addFile(const QString& path);
    const QStringList& paths() const { return paths_; }
    bool hasSelectedRow() const;
    // Removes the selected row and its path; false when no row is selected.
    bool removeSelected();
    void removeAll();

signals:
    void rowClicked(bool hit);
    void menuRequested(const QPoint& pointer, bool hit);

protected:
    void mousePressEvent(QMouseEvent* event) override;

private:
    QStringList paths_;
};
