// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "ui/Page.h"

#include <array>

class QComboBox;
class QLabel;
class QRadioButton;
class QStackedLayout;
class QTextBrowser;

// Page 工具: the reference pages and the mass e-mail tool, chosen in the frame 工具外形框.
class ToolsPage : public Page {
    Q_OBJECT
public:
    explicit ToolsPage(QString programDirectory, QWidget* parent = nullptr);

    // The mass e-mail frame, shown in the page's work area while 电子邮件群发 is chosen.
    void setMailFrame(QWidget* frame);
    // 各国首都名称 chosen and shown, the mail frame hidden.
    void reset();
    bool mailFrameShown() const;
    bool browserCovered() const;
    QTextBrowser* browser() const { return browser_; }

    void opened() override;

signals:
    // The mail frame was shown (电子邮件群发) or hidden (another tool).
    void mailFrameToggled(bool shown);

private:
    void choose(int tool);
    void chooseProvince(int index);
    void showPage(const QString& fileName);
    void hideMailFrame();

    QString programDirectory_;
    std::array<QRadioButton*, 6> tools_{};
    QComboBox* provinces_;
    QStackedLayout* area_;
    QTextBrowser* browser_;
    QLabel* cover_;
    QWidget* mailFrame_ = nullptr;
};
