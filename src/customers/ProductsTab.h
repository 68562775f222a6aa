// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "customers/ProductList.h"
#include "store/RecordStore.h"

#include <QWidget>
#include <array>

// Declares the page that turns a record's three product fields into rows and edit controls, and
// its working lists back into assignments for a save. The controls hold a draft, and lists_
// changes when an edit button takes that draft over.
class EditGate;
class PictureBox;
class QComboBox;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class QTreeWidget;

// Tab 商品信息: the three product lists of the shown person, one shown at a time, with the
// current product in the edit controls.
class ProductsTab : public QWidget {
    Q_OBJECT
public:
    ProductsTab(EditGate& gate, QWidget* parent = nullptr);

    void load(const RecordView& record, bool otherPerson);
    void commit();
    void revert();
    QList<Assignment> encode() const;
    void clear();
    void setEditing(bool editing);
    const products::ProductLists& lists() const { return lists_; }
    QString picturePath() const { return picturePath_; }

private:
    void showList();
    void showProduct(const products::ProductEntry* product);
    void setPicture(const QString& path);
    void rowPicked();
    products::ProductEntry typedProduct() const;
    bool kindChosen();
    void pictureButtonClicked();
    void updatePictureCaption();

    // Held by reference, so the gate must outlive the tab.
    EditGate& gate_;
    products::ProductLists lists_;
    std::array<QRadioButton*, products::kindCount> kindButtons_{};
    QTreeWidget* list_;
    std::array<QLineEdit*, 6> boxes_{};
    QPlainTextEdit* description_;
    QComboBox* kindBox_;
    PictureBox* picture_;
    QPushButton* pictureButton_;
    std::array<QPushButton*, 3> buttons_{};
    // Path of the picture in the edit controls. It can differ from the current product's path
    // until 新增 or 修改 stores it.
    QString picturePath_;
};
