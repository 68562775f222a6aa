#pragma once

#include <QIdentityProxyModel>
#include <QSet>
#include <QTreeView>

class ContactTreeModel;

// The contact tree with a check box on every item: the same items, positions and icons as
// 树型框1, and check marks of its own.
class CheckableTreeModel : public QIdentityProxyModel {
    Q_OBJECT
public:
    explicit CheckableTreeModel(ContactTreeModel* source, QObject* parent = nullptr);

    bool isChecked(int position) const;
    void setChecked(int position, bool checked);
    QList<int> checkedPositions() const;
    void clearChecks();

    QVariant data(const QModelIndex& index, int role) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role) override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

private:
    ContactTreeModel* source_;
    QSet<const void*> checked_; // the source items, which keep their identity through edits
};

// 树型框2: the selection tree of the mail and export pages, in the place of 树型框1. Empty
// until it is filled; emptying it also forgets the check marks.
class SelectionTreeView : public QTreeView {
    Q_OBJECT
public:
    explicit SelectionTreeView(ContactTreeModel* model, QWidget* parent = nullptr);

    CheckableTreeModel* checkableModel() const { return checkable_; }
    bool isFilled() const { return model() != nullptr; }
    void fill();
    void empty();

private:
    CheckableTreeModel* checkable_;
};
