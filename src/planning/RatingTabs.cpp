// SPDX-License-Identifier: GPL-3.0-or-later
#include "planning/RatingTabs.h"

#include "planning/DevelopmentAdvice.h"
#include "platform/Dialogs.h"

#include <QComboBox>
#include <QFont>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTextEdit>
#include <QVBoxLayout>

namespace {

// Builds three tabs: one rates a contact on nine scales, one holds the user's own three ratings,
// and one shows a summary of the circle with advice. Ratings pass in and out as label texts, while
// a combo index of -1 stands for no rating and comes out as an empty string. The two rating tabs
// store nothing beyond their boxes and leave saving to whoever reads ratings(). The evaluation is
// recomputed only when showEvaluation is called, whereas the summary tab keeps the latest summary
// and rebuilds its advice itself when the summary or the chosen direction changes.
QComboBox* scaleBox(levels::Scale scale, const QString& name, QWidget* parent) {
    auto* box = new QComboBox(parent);
    box->setObjectName(name);
    box->addItems(levels::labels(scale));
    // Adding items to an empty combo selects the first one, so the selection is cleared here;
    // otherwise an unrated person would appear to have the first label.
    box->setCurrentIndex(-1);
    box->setMinimumWidth(190);
    return box;
}

} // namespace

EvaluationTab::EvaluationTab(QWidget* parent) : QWidget(parent) {
    // The captions follow the order of levels::allScales, because the same i picks both the
    // caption and the label table. The object names are derived from them too.
    static const char16_t* const names[] = {u"职权级别", u"商业收入", u"技术级别",
                                            u"人际能量", u"诚信级别", u"助人级别",
                                            u"债务级别", u"违法风险", u"关系级别"};
    auto* grid = new QGridLayout;
    for (int i = 0; i < levels::scaleCount; ++i) {
        const QString caption = QString::fromUtf16(names[i]);
        boxes_[static_cast<std::size_t>(i)] =
            scaleBox(levels::allScales[static_cast<std::size_t>(i)], caption + "组合框", this);
        // Two caption and box pairs share a row: i = 3 lands in row 1, columns 2 and 3, and the
        // ninth scale, i = 8, stands alone in row 4.
        grid->addWidget(new QLabel(caption, this), i / 2, (i % 2) * 2);
        grid->addWidget(boxes_[static_cast<std::size_t>(i)], i / 2, (i % 2) * 2 + 1);
        // activated fires on the user's choice and not on setCurrentIndex, so filling the boxes
        // from a record does not emit ratingChosen.
        connect(boxes_[static_cast<std::size_t>(i)], &QComboBox::activated, this,
                &EvaluationTab::ratingChosen);
    }
    // Column 4 holds no widget and takes the spare width, which keeps the pairs together on the
    // left.
    grid->setColumnStretch(4, 1);
    energy_ = new QLabel(QStringLiteral("此人能量级别："), this);
    energy_->setObjectName(QStringLiteral("此人能量级别透明标签"));
    benefit_ = new QLabel(QStringLiteral("目前交往受益："), this);
    benefit_->setObjectName(QStringLiteral("目前交往受益透明标签"));
    auto* note =
        new QLabel(QStringLiteral("注：填写我的个人数据后能更精确判断交往受益程度。"), this);
    note->setObjectName(QStringLiteral("交往评估注明透明标签"));
    auto* results = new QHBoxLayout;
    results->addWidget(energy_);
    results->addSpacing(40);
    results->addWidget(benefit_);
    results->addStretch();
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addSpacing(16);
    layout->addLayout(results);
    layout->addWidget(note);
    layout->addStretch();
}

// A text that is no label gives index -1 and clears its box. The two result labels keep their old
// text until showEvaluation is called, so call that afterwards.
void EvaluationTab::showRatings(const std::array<QString, levels::scaleCount>& texts) {
    for (std::size_t i = 0; i < boxes_.size(); ++i)
        boxes_[i]->setCurrentIndex(levels::levelIndex(levels::allScales[i], texts[i]));
}

// Returns the texts in allScales order. A stored text that was no label comes back empty after a
// pass through showRatings, so writing these texts to a record replaces it.
std::array<QString, levels::scaleCount> EvaluationTab::ratings() const {
    std::array<QString, levels::scaleCount> texts;
    for (std::size_t i = 0; i < boxes_.size(); ++i)
        texts[i] = boxes_[i]->currentIndex() < 0 ? QString() : boxes_[i]->currentText();
    return texts;
}

// Works from the current selection, saved or not; unselected boxes take part as empty texts.
void EvaluationTab::showEvaluation(int myEnergy) {
    const levels::Evaluation e = levels::evaluateRelation(levels::valuesOf(ratings()), myEnergy);
    energy_->setText(QStringLiteral("此人能量级别：") + e.energyText);
    benefit_->setText(QStringLiteral("目前交往受益：") + e.benefitText);
}

QList<QComboBox*> EvaluationTab::boxes() const {
    return QList<QComboBox*>(boxes_.begin(), boxes_.end());
}

OwnRatingsTab::OwnRatingsTab(QWidget* parent) : QWidget(parent) {
    // Positions 0, 1 and 2 are power, business and technical; showRatings and ratings() rely on
    // this order by bare index.
    const std::pair<levels::Scale, const char16_t*> scales[] = {
        {levels::Scale::Power, u"我的职权级别"},
        {levels::Scale::Business, u"我的商业收入"},
        {levels::Scale::Technical, u"我的技术级别"}};
    auto* grid = new QGridLayout;
    for (std::size_t i = 0; i < 3; ++i) {
        const QString caption = QString::fromUtf16(scales[i].second);
        boxes_[i] = scaleBox(scales[i].first, caption + "组合框", this);
        grid->addWidget(new QLabel(caption, this), static_cast<int>(i), 0);
        grid->addWidget(boxes_[i], static_cast<int>(i), 1);
    }
    grid->setColumnStretch(2, 1);
    auto* hide = new QPushButton(QStringLiteral("隐藏"), this);
    hide->setObjectName(QStringLiteral("隐藏按钮"));
    connect(hide, &QPushButton::clicked, this, &OwnRatingsTab::hideRequested);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addWidget(hide, 0, Qt::AlignLeft);
    layout->addStretch();
}

void OwnRatingsTab::showRatings(const QString& power, const QString& business,
                                const QString& technical) {
    boxes_[0]->setCurrentIndex(levels::levelIndex(levels::Scale::Power, power));
    boxes_[1]->setCurrentIndex(levels::levelIndex(levels::Scale::Business, business));
    boxes_[2]->setCurrentIndex(levels::levelIndex(levels::Scale::Technical, technical));
}

std::array<QString, 3> OwnRatingsTab::ratings() const {
    std::array<QString, 3> texts;
    for (std::size_t i = 0; i < 3; ++i)
        texts[i] = boxes_[i]->currentIndex() < 0 ? QString() : boxes_[i]->currentText();
    return texts;
}

QList<QComboBox*> OwnRatingsTab::boxes() const {
    return QList<QComboBox*>(boxes_.begin(), boxes_.end());
}

SocialEnergyTab::SocialEnergyTab(QWidget* parent) : QWidget(parent) {
    // These names run parallel to the Channel enumerators, as the loop below turns i into a
    // Channel by a cast. A new or moved enumerator needs the same change here.
    static const char16_t* const names[] = {u"我的权力能量透明标签", u"我的商业能量透明标签",
                                            u"我的技术能量透明标签", u"我的人际能量透明标签",
                                            u"我的债务风险透明标签", u"我的违法风险透明标签"};
    auto* grid = new QGridLayout;
    for (std::size_t i = 0; i < labels_.size(); ++i) {
        labels_[i] = new QLabel(levels::channelCaption(static_cast<levels::Channel>(i)), this);
        labels_[i]->setObjectName(QString::fromUtf16(names[i]));
        grid->addWidget(labels_[i], static_cast<int>(i) / 2, static_cast<int>(i) % 2);
    }
    trend_ = new QLabel(QStringLiteral("目前交往趋向："), this);
    trend_->setObjectName(QStringLiteral("目前趋向透明标签"));
    auto* ownData = new QPushButton(QStringLiteral("填写我的个人数据"), this);
    ownData->setObjectName(QStringLiteral("我的数据按钮"));
    connect(ownData, &QPushButton::clicked, this, &SocialEnergyTab::ownDataRequested);

    direction_ = new QComboBox(this);
    direction_->setObjectName(QStringLiteral("意向组合框"));
    direction_->addItems(advice::directions());
    direction_->setCurrentIndex(0);
    levelButton_ = new QPushButton(QStringLiteral("交往设置"), this);
    levelButton_->setObjectName(QStringLiteral("交往级别设置按钮"));
    levelButton_->hide();
    advice_ = new QTextEdit(this);
    advice_->setObjectName(QStringLiteral("建议超级编辑框"));
    advice_->setReadOnly(true);
    advice_->setFont(QFont(QStringLiteral("宋体"), 12));
    advice_->setMaximumHeight(90);
    // Only a choice by the user arrives here; code that changes the index itself has to call
    // showAdvice as well.
    connect(direction_, &QComboBox::activated, this, [this] { showAdvice(); });
    connect(levelButton_, &QPushButton::clicked, this, [this] {
        // Index 0 is the entry that names no direction and -1 means no selection, so neither may
        // reach the level window.
        if (direction() <= 0) {
            dialogs().showMessage(QStringLiteral("请先选择您的发展意向再进行设置。"),
                                  infoCaption());
            return;
        }
        emit levelWindowRequested(direction());
    });

    auto* directionRow = new QHBoxLayout;
    directionRow->addWidget(new QLabel(QStringLiteral("我的发展意向："), this));
    directionRow->addWidget(direction_, 1);
    directionRow->addWidget(levelButton_);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addWidget(trend_);
    layout->addWidget(ownData, 0, Qt::AlignLeft);
    layout->addSpacing(12);
    layout->addLayout(directionRow);
    layout->addWidget(new QLabel(QStringLiteral("人际交往建议："), this));
    layout->addWidget(advice_);
    layout->addStretch();
    // Runs last because it uses the combo, the button and the text box. It gives the advice for a
    // default SocialSummary until showSummary delivers a real one.
    showAdvice();
}

// The combo index itself is the direction number handed to the advice and the level window, so the
// order of advice::directions() carries meaning.
int SocialEnergyTab::direction() const {
    return direction_->currentIndex();
}

// Keeps a copy, since a later change of direction needs the summary again. value() yields an empty
// text past the end of the list, so a short list blanks the remaining labels.
void SocialEnergyTab::showSummary(const SocialSummary& summary) {
    summary_ = summary;
    for (std::size_t i = 0; i < labels_.size(); ++i)
        labels_[i]->setText(summary.labels.value(static_cast<qsizetype>(i)));
    trend_->setText(summary.trend);
    showAdvice();
}

// The button is visible for directions 1 to 5, the range for which the level window has titles;
// the advice text is refreshed for every index, including 0.
void SocialEnergyTab::showAdvice() {
    const int chosen = direction();
    levelButton_->setVisible(chosen >= 1 && chosen <= 5);
    advice_->setPlainText(advice::adviceText(chosen, summary_));
}
