// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "planning/LevelScales.h"
#include "planning/SocialEnergy.h"

#include <QWidget>
#include <array>

class QComboBox;
class QLabel;
class QPushButton;
class QTextEdit;

// Tab "交往对象评估": the nine rating boxes of a person and what they make of him.
class EvaluationTab : public QWidget {
    Q_OBJECT
public:
    explicit EvaluationTab(QWidget* parent = nullptr);

    // Selects each box's label (none for a text that is no label).
    void showRatings(const std::array<QString, levels::scaleCount>& texts);
    std::array<QString, levels::scaleCount> ratings() const;
    // "此人能量级别：…" and "目前交往受益：…" from the boxes as they are.
    void showEvaluation(int myEnergy);
    QList<QComboBox*> boxes() const;

signals:
    void ratingChosen();

private:
    std::array<QComboBox*, levels::scaleCount> boxes_{};
    QLabel* energy_;
    QLabel* benefit_;
};

// Tab "我的个人数据": the user's own three ratings and "隐藏".
class OwnRatingsTab : public QWidget {
    Q_OBJECT
public:
    explicit OwnRatingsTab(QWidget* parent = nullptr);

    void showRatings(const QString& power, const QString& business, const QString& technical);
    std::array<QString, 3> ratings() const; // power, business, technical
    QList<QComboBox*> boxes() const;

signals:
    void hideRequested();

private:
    std::array<QComboBox*, 3> boxes_{};
};

// Tab "社会关系能量": the summary of the circle, the development direction and the advice.
class SocialEnergyTab : public QWidget {
    Q_OBJECT
public:
    explicit SocialEnergyTab(QWidget* parent = nullptr);

    void showSummary(const SocialSummary& summary);
    int direction() const;

signals:
    void ownDataRequested();
    void levelWindowRequested(int direction);

private:
    void showAdvice();

    std::array<QLabel*, 6> labels_{};
    QLabel* trend_;
    QComboBox* direction_;
    QTextEdit* advice_;
    QPushButton* levelButton_;
    SocialSummary summary_; // the latest, which the advice rests on
};
