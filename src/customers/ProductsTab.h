// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "customers/ListTab.h"
#include "customers/ProductList.h"
#include "store/RecordStore.h"

#include <array>

class PictureBox;
class QComboBox;
class QLineEdit;
class QPlainTextEdit;
class QRadioButton;
class QTreeWidget;

// Tab 商品信息: the three product lists of the shown person, one shown at a time, with the
// current product in the edit controls.
class ProductsTab : public ListTab<products::ProductLists> {
    Q_OBJECT
public:
    ProductsTab(EditGate& gate, QWidget* parent = nullptr);

    void load(const RecordView& record, bool otherPerson);
    QList<Assignment> encode() const;
    void clear();
    void setEditing(bool editing) override;
    QString picturePath() const { return picturePath_; }

private:
    void showList() override;
    void showProduct(const products::ProductEntry* product);
    void setPicture(const QString& path);
    void rowPicked();
    products::ProductEntry typedProduct() const;
    bool kindChosen();
    void pictureButtonClicked();
    void updatePictureCaption();

    std::array<QRadioButton*, products::kindCount> kindButtons_{};
    QTreeWidget* list_;
    std::array<QLineEdit*, 6> boxes_{};
    QPlainTextEdit* description_;
    QComboBox* kindBox_;
    PictureBox* picture_;
    QPushButton* pictureButton_;
    // Path of the picture in the edit controls. It can differ from the current product's path
    // until 新增 or 修改 stores it.
    QString picturePath_;
};
