// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QDialog>

class QCheckBox;

// "请选择一项操作": create a database, open one, or stop being asked at start.
class ChooseActionWindow : public QDialog {
    Q_OBJECT
public:
    explicit ChooseActionWindow(QWidget* parent = nullptr);
    QCheckBox* dontShowBox() const { return dontShow_; }
    // Escape closes the window for good, like its close button.
    void reject() override {
        QDialog::reject();
        close();
    }

signals:
    void newRequested();
    void openRequested();
    void dontShowToggled(bool checked);

private:
    QCheckBox* dontShow_;
};
