// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "store/RecordStore.h"

#include <QStringList>
#include <QWidget>
#include <array>

// Declares the form page that keeps a person's customer data in two states: stored, as last loaded
// or committed, and working, as edited. An owner calls load() first, setEditing() around a change,
// then encode() and commit() to keep it or revert() to drop it.
class ColourSwatches;
class EditGate;
class EvaluationChart;
class QCheckBox;
class QComboBox;
class QFrame;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class SettingsStore;

// Tab 客户信息: the categories, the overview and the evaluation chart of the shown person,
// with working copies of the categories and the evaluation.
class CustomerInfoTab : public QWidget {
    Q_OBJECT
public:
    CustomerInfoTab(SettingsStore& settings, EditGate& gate, QWidget* parent = nullptr);

    void load(const RecordView& record);
    void commit();
    void revert();
    QList<Assignment> encode() const;
    void clear();
    void setEditing(bool editing);
    void hidePicker();
    QWidget* overviewBox() const;
    // This reference and the next follow later edits; a caller that needs a fixed state must copy
    // it.
    const QString& workingCategories() const { return categories_; }
    const QStringList& workingEvaluation() const { return evaluation_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void showCategories();
    void showChart();
    void chartClicked(QPointF position);
    void confirmValue();

    SettingsStore& settings_;
    EditGate& gate_;
    // Indexed by category digit, so its size has to equal categoryCount.
    std::array<QCheckBox*, 10> categoryBoxes_{};
    QPlainTextEdit* overview_;
    QFrame* evaluationFrame_;
    EvaluationChart* chart_;
    ColourSwatches* picker_;
    QComboBox* itemBox_;
    QLineEdit* valueBox_;
    QPushButton* confirm_;
    QWidget* inputRow_;
    QString storedCategories_;
    QString categories_;
    QStringList storedEvaluation_;
    // Holds eight texts, as parseEvaluation() makes them; chart clicks and the value box replace
    // entries by index.
    QStringList evaluation_;
    QString storedOverview_;
};
