#include "reference/ToolsPage.h"

#include <QButtonGroup>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QRadioButton>
#include <QStackedLayout>
#include <QTextBrowser>
#include <QVBoxLayout>

namespace {

struct Tool {
    const char16_t* name;
    const char16_t* text;
};

constexpr int mailTool = 5;
const std::array<Tool, 6> tools{{
    {u"各国首都单选框", u"各国首都名称"},
    {u"国际区号单选框", u"国际长途区号"},
    {u"省巿简称单选框", u"国内省巿简称"},
    {u"求助电话单选框", u"国内求助电话"},
    {u"邮编区号单选框", u"国内邮编区号"},
    {u"邮件群发单选框", u"电子邮件群发"},
}};

} // namespace

ToolsPage::ToolsPage(QWidget* parent) : Page(PageId::Tools, parent) {
    auto* frame = new QFrame(this);
    frame->setObjectName(QStringLiteral("工具外形框"));
    frame->setFrameShape(QFrame::StyledPanel);
    auto* choices = new QHBoxLayout(frame);
    choices->setContentsMargins(8, 4, 8, 4);
    choices->addWidget(new QLabel(QStringLiteral("请点选一项："), frame));
    auto* group = new QButtonGroup(this);
    for (std::size_t i = 0; i < tools.size(); ++i) {
        auto* radio = new QRadioButton(QString::fromUtf16(tools[i].text), frame);
        radio->setObjectName(QString::fromUtf16(tools[i].name));
        group->addButton(radio, static_cast<int>(i));
        choices->addWidget(radio);
        tools_[i] = radio;
    }
    choices->addStretch(1);
    connect(group, &QButtonGroup::idClicked, this, &ToolsPage::choose);

    browser_ = new QTextBrowser(this);
    browser_->setObjectName(QStringLiteral("工具超文本浏览框"));
    area_ = new QStackedLayout;
    area_->addWidget(browser_);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(6, 6, 6, 6);
    column->addWidget(frame);
    column->addLayout(area_, 1);
    reset();
}

void ToolsPage::setMailFrame(QWidget* frame) {
    mailFrame_ = frame;
    area_->addWidget(frame);
    area_->setCurrentWidget(browser_);
}

void ToolsPage::reset() {
    tools_[0]->setChecked(true);
    const bool wasShown = mailFrameShown();
    area_->setCurrentWidget(browser_);
    if (wasShown)
        emit mailFrameToggled(false);
}

bool ToolsPage::mailFrameShown() const {
    return mailFrame_ && area_->currentWidget() == mailFrame_;
}

void ToolsPage::opened() {
    reset();
}

void ToolsPage::choose(int tool) {
    if (tool == mailTool && mailFrame_) {
        if (mailFrameShown())
            return;
        area_->setCurrentWidget(mailFrame_);
        emit mailFrameToggled(true);
        return;
    }
    const bool wasShown = mailFrameShown();
    area_->setCurrentWidget(browser_);
    if (wasShown)
        emit mailFrameToggled(false);
}
