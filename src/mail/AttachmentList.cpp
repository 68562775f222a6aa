// SPDX-License-Identifier: GPL-3.0-or-later
#include "mail/AttachmentList.h"

#include "mail/AttachmentIcons.h"
#include "mail/MailPass.h"

#include <QFileInfo>
#include <QMouseEvent>

// Keeps the rows of a list widget and a separate list of file paths in step by index: adding
// appends to both, and removing or clearing touches both. Sorting or moving rows by other means
// would pair them with the wrong paths. Mouse presses become signals that tell whether a row was
// hit.
AttachmentList::AttachmentList(QWidget* parent) : QListWidget(parent) {
    setObjectName(QStringLiteral("附件超级列表框"));
    setIconSize(QSize(16, 16));
    setUniformItemSizes(true);
    setContextMenuPolicy(Qt::PreventContextMenu);
}

void AttachmentList::addFile(const QString& path) {
    const QFileInfo file(path);
    const QString name = file.fileName();
    // A size that cannot be read shows as none.
    const qint64 size = file.exists() ? file.size() : 0;
    paths_ << path;
    addItem(new QListWidgetItem(attachmentKindIcon(mail::attachmentIcon(name)),
                                name + QStringLiteral("  ") + mail::attachmentSizeText(size)));
}

bool AttachmentList::hasSelectedRow() const {
    return !selectedItems().isEmpty();
}

bool AttachmentList::removeSelected() {
    const QList<QListWidgetItem*> selected = selectedItems();
    if (selected.isEmpty())
        return false;
    const int row = this->row(selected.first());
    // takeItem hands the item over to the caller, so it has to be deleted here.
    delete takeItem(row);
    paths_.removeAt(row);
    clearSelection();
    return true;
}

void AttachmentList::removeAll() {
    clear();
    paths_.clear();
}

void AttachmentList::mousePressEvent(QMouseEvent* event) {
    // The base class goes first, so the selection is already up to date when the signals below are
    // emitted.
    QListWidget::mousePressEvent(event);
    QListWidgetItem* item = itemAt(event->position().toPoint());
    if (!item)
        clearSelection();
    if (event->button() == Qt::RightButton)
        emit menuRequested(event->globalPosition().toPoint(), item != nullptr);
    else if (event->button() == Qt::LeftButton)
        emit rowClicked(item != nullptr);
}
