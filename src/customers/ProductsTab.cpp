// SPDX-License-Identifier: GPL-3.0-or-later
#include "customers/ProductsTab.h"

#include "customers/EditGate.h"
#include "customers/EntryList.h"
#include "customers/MarkedList.h"
#include "platform/Dialogs.h"
#include "platform/Shell.h"
#include "ui/ImageFiles.h"
#include "ui/PictureBox.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QTreeWidget>
#include <QVBoxLayout>

using products::ProductEntry;

namespace {

// In the order of products::Kind: one index serves as button id, combo box row and list number, so
// a reordering here would file products under the wrong kind.
const char16_t* const kindNames[] = {u"需求", u"经销", u"供货"};

} // namespace

// Builds the controls from top to bottom and connects them. The handlers for the kind buttons and
// for 新增, 修改 and 删除 change lists_ first and then call showList(), which refills the list and the
// edit controls from it.
ProductsTab::ProductsTab(EditGate& gate, QWidget* parent) : ListTab(gate, parent) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(12, 8, 12, 8);
    column->setSpacing(6);

    auto* kinds = new QHBoxLayout;
    auto* group = new QButtonGroup(this);
    for (int k = 0; k < products::kindCount; ++k) {
        const QString name = QString::fromUtf16(kindNames[k]) + QStringLiteral("商品");
        auto* button = radioButton(name, name + QStringLiteral("单选框"), group, k, this);
        kinds->addWidget(button);
        kindButtons_[static_cast<std::size_t>(k)] = button;
    }
    kinds->addStretch(1);
    column->addLayout(kinds);
    // idClicked comes from clicks, not from setChecked(), so showList() can check a button without
    // starting this handler again.
    connect(group, &QButtonGroup::idClicked, this, [this](int kind) {
        lists_.show(kind);
        // The combo box follows the shown list; otherwise the next 修改 would move the product to
        // the kind left in the box.
        kindBox_->setCurrentIndex(kind);
        showList();
    });

    // The six columns are the first six product fields, in the order in which showList() hands
    // them over.
    list_ = markedList(QStringLiteral("商品超级列表框"),
                       {QStringLiteral("商品编号"), QStringLiteral("商品名称"),
                        QStringLiteral("规格型号"), QStringLiteral("成本价"),
                        QStringLiteral("商品报价"), QStringLiteral("单位")},
                       {90, 150, 110, 80, 80, 60}, this);
    column->addWidget(list_, 1);
    connect(list_, &QTreeWidget::itemSelectionChanged, this, &ProductsTab::rowPicked);

    auto* editor = new QGroupBox(QStringLiteral("商品详情与编辑"), this);
    editor->setObjectName(QStringLiteral("编辑商品分组框"));
    auto* grid = new QGridLayout(editor);
    grid->setHorizontalSpacing(8);
    grid->setVerticalSpacing(5);
    // Order matters: box i is filled from and read back into product field i.
    const std::pair<const char16_t*, const char16_t*> fields[] = {
        {u"编号", u"商品编号编辑框"}, {u"商品名称", u"商品名称编辑框"},
        {u"规格", u"商品规格编辑框"}, {u"成本", u"商品成本编辑框"},
        {u"报价", u"商品报价编辑框"}, {u"单位", u"商品单位编辑框"}};
    for (int i = 0; i < 6; ++i) {
        auto* box = lineBox(QString::fromUtf16(fields[i].second), editor);
        boxes_[static_cast<std::size_t>(i)] = box;
        // Three label and box pairs to a row: i = 4 gives row 1, with the label in column 2 and
        // the box in column 3.
        grid->addWidget(new QLabel(QString::fromUtf16(fields[i].first), editor), i / 3,
                        (i % 3) * 2);
        grid->addWidget(box, i / 3, (i % 3) * 2 + 1);
    }
    grid->addWidget(new QLabel(QStringLiteral("商品属性"), editor), 2, 0);
    kindBox_ = new QComboBox(editor);
    kindBox_->setObjectName(QStringLiteral("商品属性组合框"));
    for (const char16_t* name : kindNames)
        kindBox_->addItem(QString::fromUtf16(name));
    gate_.guard(kindBox_);
    grid->addWidget(kindBox_, 2, 1);
    grid->addWidget(new QLabel(QStringLiteral("简介"), editor), 3, 0, Qt::AlignTop);
    description_ = new QPlainTextEdit(editor);
    description_->setObjectName(QStringLiteral("商品简介编辑框"));
    description_->setFixedHeight(54);
    gate_.textBox(description_);
    grid->addWidget(description_, 3, 1, 1, 5);
    grid->setColumnStretch(1, 1);
    grid->setColumnStretch(3, 1);
    grid->setColumnStretch(5, 1);

    auto* pictureColumn = new QVBoxLayout;
    picture_ = new PictureBox(QStringLiteral("商品图片框"), editor);
    picture_->setFixedSize(96, 80);
    picture_->setFrameShape(QFrame::Box);
    pictureColumn->addWidget(picture_, 0, Qt::AlignHCenter);
    pictureButton_ = new QPushButton(QStringLiteral("查看大图"), editor);
    pictureButton_->setObjectName(QStringLiteral("商品图片按钮"));
    pictureColumn->addWidget(pictureButton_);
    pictureColumn->addStretch(1);
    // Column 6 lies to the right of the three pairs (columns 0 to 5), beside rows 0 to 3; the
    // description above spans columns 1 to 5 for the same reason.
    grid->addLayout(pictureColumn, 0, 6, 4, 1);
    connect(pictureButton_, &QPushButton::clicked, this, &ProductsTab::pictureButtonClicked);
    // Empties the picture of the edit controls; the product in the list keeps its path until 修改 is
    // clicked.
    connect(picture_, &PictureBox::doubleClicked, this, [this] {
        if (gate_.editing())
            setPicture(QString());
    });

    auto* actions = new QHBoxLayout;
    actions->addWidget(new QLabel(
        QStringLiteral("注：商品图片只记录图片文件所在地址，图片并未录入数据库。"), editor));
    actions->addStretch(1);
    // The connections below address these buttons by position: 0 adds, 1 modifies, 2 removes.
    const std::pair<const char16_t*, const char16_t*> buttons[] = {
        {u"新增", u"商品新增按钮"}, {u"修改", u"商品修改按钮"}, {u"删除", u"商品删除按钮"}};
    for (const auto& [caption, name] : buttons)
        actions->addWidget(
            editButton(QString::fromUtf16(caption), QString::fromUtf16(name), editor));
    grid->addLayout(actions, 4, 0, 1, 7);
    column->addWidget(editor);

    connect(buttons_[0], &QPushButton::clicked, this, [this] {
        if (!kindChosen())
            return;
        lists_.add(kindBox_->currentIndex(), typedProduct());
        showList();
    });
    connect(buttons_[1], &QPushButton::clicked, this, [this] {
        if (!kindChosen())
            return;
        lists_.modify(kindBox_->currentIndex(), typedProduct());
        showList();
    });
    connect(buttons_[2], &QPushButton::clicked, this, [this] {
        lists_.remove();
        showList();
    });
}

// A combo box without a choice has index -1, which must not reach lists_ as a kind; the handlers
// of 新增 and 修改 therefore stop here after the message.
bool ProductsTab::kindChosen() {
    if (kindBox_->currentIndex() >= 0)
        return true;
    dialogs().showMessage(QStringLiteral(" 请选择商品属性"), QStringLiteral("提示："));
    return false;
}

// Boxes give fields 0 to 5; the path comes from picturePath_, as the picture itself shows no text,
// and the description is field 7. The order must match showProduct().
ProductEntry ProductsTab::typedProduct() const {
    std::array<QString, 8> typed;
    for (std::size_t i = 0; i < boxes_.size(); ++i)
        typed[i] = boxes_[i]->text();
    typed[6] = picturePath_;
    typed[7] = description_->toPlainText();
    return products::buildProduct(typed);
}

void ProductsTab::load(const RecordView& record, bool otherPerson) {
    std::array<QString, products::kindCount> texts;
    for (int k = 0; k < products::kindCount; ++k)
        texts[static_cast<std::size_t>(k)] = record.text(products::fieldOf(k));
    // The lists decide the shown kind before the combo box copies it. A reload of the same person
    // leaves the user's choice in the box alone.
    lists_.load(texts, otherPerson);
    if (otherPerson)
        kindBox_->setCurrentIndex(lists_.shown());
    showList();
}

// Takes the working lists, not the edit controls: a text typed without 新增 or 修改 afterwards is not
// part of the result.
QList<Assignment> ProductsTab::encode() const {
    const std::array<QString, products::kindCount> texts = lists_.encode();
    QList<Assignment> values;
    for (int k = 0; k < products::kindCount; ++k)
        values << Assignment(products::fieldOf(k), QVariant(texts[static_cast<std::size_t>(k)]));
    return values;
}

void ProductsTab::clear() {
    // A fresh set drops the stored copies along with the working ones, so a later revert cannot
    // bring back the previous person's products.
    lists_ = products::ProductLists();
    kindBox_->setCurrentIndex(0);
    showList();
}

// The picture button has another caption and another task while editing, so its text is renewed at
// each switch.
void ProductsTab::setEditing(bool editing) {
    ListTab::setEditing(editing);
    updatePictureCaption();
}

// Redraws from lists_ alone: checks the button of the shown kind, fills the rows and marks the
// current one. A position outside 1 to the list size, such as 0 for an empty list, empties the
// edit controls.
void ProductsTab::showList() {
    const int shown = lists_.shown();
    kindButtons_[static_cast<std::size_t>(shown)]->setChecked(true);
    const int position = lists_.shownPosition();
    fillMarkedList(list_, entrylist::leadingFields(lists_.shownList(), 6), position);
    const QList<ProductEntry>& list = lists_.shownList();
    showProduct(position >= 1 && position <= list.size() ? &list[position - 1] : nullptr);
}

// A null product empties all the controls, the picture included.
void ProductsTab::showProduct(const ProductEntry* product) {
    for (std::size_t i = 0; i < boxes_.size(); ++i)
        boxes_[i]->setText(product ? product->fields[i] : QString());
    description_->setPlainText(product ? product->fields[7] : QString());
    setPicture(product ? product->picture() : QString());
}

// The path is kept even when the file cannot be loaded: the box stays empty, but a later 修改 does
// not lose the path of a picture that is out of reach for now.
void ProductsTab::setPicture(const QString& path) {
    picturePath_ = path;
    QPixmap pixmap;
    if (!path.isEmpty() && pixmap.load(path))
        picture_->setPixmap(pixmap.scaled(picture_->size() - QSize(2, 2), Qt::KeepAspectRatio,
                                          Qt::SmoothTransformation));
    else
        picture_->clear();
    updatePictureCaption();
}

void ProductsTab::updatePictureCaption() {
    pictureButton_->setText(!gate_.editing()         ? QStringLiteral("查看大图")
                            : picturePath_.isEmpty() ? QStringLiteral("导入图片")
                                                     : QStringLiteral("更换图片"));
}

// Moves the mark and refills the edit controls without rebuilding the list, which would replace
// the rows while their selection is being handled.
void ProductsTab::rowPicked() {
    if (list_->topLevelItemCount() == 0) {
        lists_.pick(0);
        showProduct(nullptr);
        return;
    }
    const int row = selectedRow(list_);
    // Row 0 means that nothing is selected; the current product then stays as it was.
    if (row == 0)
        return;
    // Rows count from 1, like the positions in lists_, hence the subtraction when the product is
    // read below.
    markRow(list_, row);
    lists_.pick(row);
    showProduct(&lists_.shownList()[row - 1]);
}

// Outside editing the button opens the picture file, and does nothing when no path is recorded;
// while editing it chooses another picture.
void ProductsTab::pictureButtonClicked() {
    if (!gate_.editing()) {
        if (!picturePath_.isEmpty() && !shell().openFile(picturePath_))
            dialogs().showMessage(QStringLiteral("无法打开图片：%1").arg(picturePath_),
                                  infoCaption());
        return;
    }
    const QString path = dialogs().openFileName(
        QStringLiteral("打开图片"), imagefiles::startFolder(), imagefiles::openFilter());
    if (path.isEmpty())
        return;
    // Refused here because buildProduct() stores the path unaltered: a mark inside it would split
    // the product when the list is read again.
    if (!products::storablePath(path)) {
        dialogs().showMessage(
            QStringLiteral("图片路径中含有“■”或“◎”，无法保存，请先将图片改名或移到别处：") + path,
            infoCaption());
        return;
    }
    setPicture(path);
    pictureButton_->setText(QStringLiteral("更换图片"));
}
