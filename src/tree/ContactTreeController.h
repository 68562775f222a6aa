#pragma once

#include "tree/SubtreeClipboard.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <functional>

class ContactDatabase;
class ContactTreeWidget;
class QAction;
class QMenu;
struct ProgramState;

// The editing commands of the contact tree: the pop-up menus, adding with an in-place name,
// renaming, deleting, gender, default groups and the branch clipboard. The table changes
// through the tree logic; the control mirrors it.
class ContactTreeController : public QObject {
    Q_OBJECT
public:
    enum class AddKind { Sibling, Child, Top };

    ContactTreeController(ContactTreeWidget* tree, ContactDatabase& database, ProgramState& state,
                          std::function<QStringList()> defaultGroups, QObject* parent = nullptr);

    QMenu* itemMenu() const { return itemMenu_; }
    QMenu* emptyTreeMenu() const { return emptyTreeMenu_; }
    const QString& pendingEdit() const { return pendingEdit_; }
    int pendingItem() const { return pendingItem_; }

    void startAdd(AddKind kind, int icon);
    void startRename();
    void deleteSelected();
    void setGender(int gender);
    void addDefaultGroupsHere();
    void copySelected();
    void cutSelected();
    void paste(SubtreeClipboard::Mode mode);

signals:
    void showRecordRequested(int position);
    void recordPagesCleared();
    void genderChanged(int gender);
    void chooseActionRequested();

private:
    void buildMenus();
    void finishLabelEdit(int position, const QString& text, bool cancelled);
    void onRightClick(int position, const QPoint& globalPosition);
    void onRightReleaseOnEmptyTree(const QPoint& globalPosition);
    void mirrorDeletion(const treeedit::Deletion& deletion, int parentPosition);
    int selected() const;

    ContactTreeWidget* tree_;
    ContactDatabase& database_;
    ProgramState& state_;
    std::function<QStringList()> defaultGroups_;
    SubtreeClipboard clipboard_;
    QMenu* itemMenu_;
    QMenu* emptyTreeMenu_;
    QList<QAction*> personOnly_;
    QString pendingEdit_;
    int pendingItem_ = -1;
    QString renameOldText_;
};
