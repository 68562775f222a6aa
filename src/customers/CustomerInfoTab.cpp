// SPDX-License-Identifier: GPL-3.0-or-later
#include "customers/CustomerInfoTab.h"

#include "customers/ColourSwatches.h"
#include "customers/CustomerInfo.h"
#include "customers/EditGate.h"
#include "customers/EvaluationChart.h"
#include "platform/Dialogs.h"
#include "store/NumberText.h"
#include "store/SettingsStore.h"
#include "ui/WindowsColour.h"

#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>

using namespace customers;

namespace {

// Shows and edits three text fields of a person: categories, overview and evaluation. load() fills
// a stored and a working copy from the record, clicks and the value box change the working one,
// and encode() turns it into assignments. commit() makes the working state the stored one, while
// revert() goes back. The overview has no working copy, as its text box plays that part. The
// chart's colour belongs to the settings, not to the person, and is saved as soon as it is picked.
const QString categoryField = QStringLiteral("客户类别");
const QString evaluationField = QStringLiteral("客户评估");
const QString overviewField = QStringLiteral("客户概况");

} // namespace

// The evaluation lists start as eight "0" texts, so they can be indexed before the first load().
// storedEvaluation_ is declared before evaluation_ and so is ready to be copied. The settings and
// the gate are held by reference and must outlive the tab.
CustomerInfoTab::CustomerInfoTab(SettingsStore& settings, EditGate& gate, QWidget* parent)
    : QWidget(parent), settings_(settings), gate_(gate),
      storedEvaluation_(parseEvaluation(QString())), evaluation_(storedEvaluation_) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(12, 10, 12, 10);
    column->setSpacing(6);

    column->addWidget(new QLabel(QStringLiteral("客户类别："), this));
    auto* categories = new QGridLayout;
    categories->setHorizontalSpacing(12);
    for (int d = 0; d < categoryCount; ++d) {
        auto* box = new QCheckBox(categoryName(d), this);
        box->setObjectName(categoryBoxName(d));
        gate_.guard(box);
        categoryBoxes_[static_cast<std::size_t>(d)] = box;
        // Two rows of five: an even digit sits above the odd one that follows it. Digit 5 goes to
        // row 1, column 2.
        categories->addWidget(box, d % 2, d / 2);
        // clicked comes from the user's clicks only, not from setChecked(), so showCategories()
        // can set the boxes without changing the working text.
        connect(box, &QCheckBox::clicked, this, [this, d, box](bool ticked) {
            if (!gate_.editing()) {
                // The box has already switched when the signal arrives, so outside editing it is
                // switched back.
                box->setChecked(!ticked);
                return;
            }
            categories_ = toggleCategory(categories_, d, ticked);
        });
    }
    column->addLayout(categories);

    column->addWidget(new QLabel(QStringLiteral("客户概况："), this));
    overview_ = new QPlainTextEdit(this);
    overview_->setObjectName(QStringLiteral("客户概况编辑框"));
    // A double-click selects a word here, as in any text; the box is not emptied by it.
    gate_.textBox(overview_, EditGate::KeepOnDoubleClick);
    column->addWidget(overview_, 1);

    column->addWidget(new QLabel(QStringLiteral("客户评估："), this));
    evaluationFrame_ = new QFrame(this);
    evaluationFrame_->setObjectName(QStringLiteral("客户评估外形框"));
    evaluationFrame_->setFrameShape(QFrame::StyledPanel);
    evaluationFrame_->installEventFilter(this);
    auto* frameColumn = new QVBoxLayout(evaluationFrame_);
    frameColumn->setContentsMargins(6, 6, 6, 6);
    chart_ = new EvaluationChart(evaluationFrame_);
    chart_->setColour(colourOfValue(settings_.chartColour()));
    frameColumn->addWidget(chart_);
    inputRow_ = new QWidget(evaluationFrame_);
    auto* input = new QHBoxLayout(inputRow_);
    input->setContentsMargins(0, 0, 0, 0);
    input->addWidget(new QLabel(QStringLiteral("评估项目"), inputRow_));
    itemBox_ = new QComboBox(inputRow_);
    itemBox_->setObjectName(QStringLiteral("客户评估项目组合框"));
    itemBox_->addItems(evaluationItems());
    itemBox_->installEventFilter(this);
    input->addWidget(itemBox_);
    input->addWidget(new QLabel(QStringLiteral("数值"), inputRow_));
    valueBox_ = new QLineEdit(inputRow_);
    valueBox_->setObjectName(QStringLiteral("客户评估数值编辑框"));
    valueBox_->setMaximumWidth(90);
    // Digits only by every path (typing, pasting, dropping, input methods), and no more of
    // them than the chart can show and an int can hold.
    valueBox_->setValidator(new QRegularExpressionValidator(
        QRegularExpression(QStringLiteral("[0-9]{0,%1}").arg(maxValueDigits)), valueBox_));
    valueBox_->installEventFilter(this);
    input->addWidget(valueBox_);
    confirm_ = new QPushButton(QStringLiteral("确定"), inputRow_);
    confirm_->setObjectName(QStringLiteral("客户评估按钮"));
    input->addWidget(confirm_);
    input->addStretch(1);
    frameColumn->addWidget(inputRow_);
    // Shown only while editing; setEditing() controls it.
    inputRow_->hide();
    column->addWidget(evaluationFrame_);

    // The picker is a child of the tab but in no layout, so it can float over the other widgets at
    // the place given to present().
    picker_ = new ColourSwatches(this);
    connect(picker_, &ColourSwatches::chosen, this, [this](const QColor& colour) {
        // If the settings call reports failure, the user gets a message, but the chart still takes
        // the new colour.
        if (!settings_.setChartColour(valueOfColour(colour)))
            dialogs().showMessage(unsavedSettingsMessage(settings_), infoCaption());
        chart_->setColour(colour);
    });
    connect(chart_, &EvaluationChart::clicked, this, &CustomerInfoTab::chartClicked);
    // Keeps a number typed for one item from being confirmed for another. activated is sent for
    // the user's choice only, which is why setEditing() clears the box itself.
    connect(itemBox_, &QComboBox::activated, this, [this] { valueBox_->clear(); });
    connect(confirm_, &QPushButton::clicked, this, &CustomerInfoTab::confirmValue);
}

// Closes the colour picker when the pointer enters the evaluation frame from outside or one of the
// input boxes gets the focus. The events are only observed: they go on to the base class and then
// to their widgets.
bool CustomerInfoTab::eventFilter(QObject* watched, QEvent* event) {
    if ((watched == evaluationFrame_ && event->type() == QEvent::Enter) ||
        ((watched == itemBox_ || watched == valueBox_) && event->type() == QEvent::FocusIn))
        hidePicker();
    return QWidget::eventFilter(watched, event);
}

// Replaces both copies, so working changes not yet encoded are lost.
void CustomerInfoTab::load(const RecordView& record) {
    storedCategories_ = categories_ = record.text(categoryField);
    storedEvaluation_ = evaluation_ = parseEvaluation(record.text(evaluationField));
    storedOverview_ = record.text(overviewField);
    overview_->setPlainText(storedOverview_);
    showCategories();
    showChart();
}

// Writes nothing to a record; it only moves the state that revert() returns to. The values to be
// saved come from encode().
void CustomerInfoTab::commit() {
    storedCategories_ = categories_;
    storedEvaluation_ = evaluation_;
    storedOverview_ = overview_->toPlainText();
}

void CustomerInfoTab::revert() {
    categories_ = storedCategories_;
    evaluation_ = storedEvaluation_;
    overview_->setPlainText(storedOverview_);
    showCategories();
    showChart();
}

// Returns all three fields, changed or not, from the working state. A person whose evaluation text
// was empty therefore gets eight "0" entries, each followed by the entry mark.
QList<Assignment> CustomerInfoTab::encode() const {
    return {Assignment(categoryField, QVariant(categories_)),
            Assignment(evaluationField, QVariant(formatEvaluation(evaluation_))),
            Assignment(overviewField, QVariant(overview_->toPlainText()))};
}

void CustomerInfoTab::clear() {
    storedCategories_.clear();
    categories_.clear();
    storedEvaluation_ = evaluation_ = parseEvaluation(QString());
    storedOverview_.clear();
    overview_->clear();
    showCategories();
    showChart();
    hidePicker();
}

// Opens the input row at the first item with an empty value. Working copies are left alone in both
// directions, so keeping or dropping changes takes a separate commit() or revert().
void CustomerInfoTab::setEditing(bool editing) {
    inputRow_->setVisible(editing);
    if (editing) {
        itemBox_->setCurrentIndex(0);
        valueBox_->clear();
    }
}

void CustomerInfoTab::hidePicker() {
    picker_->hide();
}

QWidget* CustomerInfoTab::overviewBox() const {
    return overview_;
}

void CustomerInfoTab::showCategories() {
    const std::array<bool, categoryCount> ticked = tickedCategories(categories_);
    for (int d = 0; d < categoryCount; ++d)
        categoryBoxes_[static_cast<std::size_t>(d)]->setChecked(
            ticked[static_cast<std::size_t>(d)]);
}

// Draws the working evaluation. A text that is no number gives a bar of 0 but stays in evaluation_
// as it is.
void CustomerInfoTab::showChart() {
    QList<int> values;
    for (const QString& text : evaluation_)
        values << barValue(text);
    chart_->setValues(values);
}

void CustomerInfoTab::chartClicked(QPointF position) {
    const ChartClick click = chartClick(position.x(), position.y(), chart_->width());
    // The colour mark works outside editing too, as it changes no field of the person. Returning
    // here skips the hidePicker() call below, which would close the picker again at once.
    if (click.colourMark) {
        // Takes the lower left corner of the mark, x = 8 * 50 + 40 = 440 at a chart width of 466,
        // and converts it to the tab's coordinates, in which the picker is placed. The picker
        // opens to the left of that point, and qMax keeps its left edge inside the tab.
        const QPoint mark =
            chart_->mapTo(this, QPoint(qRound(8 * barSlotWidth(chart_->width()) + 40), 30));
        picker_->present(chart_->colour(),
                         QPoint(qMax(0, mark.x() - picker_->sizeHint().width()), mark.y() + 2));
        return;
    }
    if (gate_.editing()) {
        // Bars count from 1 and the list from 0; bar 0 means that the click hit none.
        if (click.bar > 0)
            evaluation_[click.bar - 1] = click.value;
        showChart();
    }
    hidePicker();
}

void CustomerInfoTab::confirmValue() {
    const int item = itemBox_->currentIndex();
    // The index is -1 when no item is selected. An empty box is stored as an empty text, not as
    // "0". The change stays in the working copy until commit().
    if (gate_.editing() && item >= 0)
        evaluation_[item] = toHalfWidth(valueBox_->text());
    showChart();
}
