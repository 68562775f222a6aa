// SPDX-License-Identifier: GPL-3.0-or-later
#include "reference/ToolsPage.h"

#include "reference/ReferencePages.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QRadioButton>
#include <QStackedLayout>
#include <QTextBrowser>
#include <QVBoxLayout>

namespace {

// Offers six tools as radio buttons and shows the chosen one in a stacked area: a reference page,
// the cover label or the mail frame. A button's id is its index in the table below, from which
// choose() takes the page's file name; for postcodes the name comes from the province box instead.
// The area's current widget is itself the state that mailFrameShown() and browserCovered() read.
// The mail choice has an effect only after setMailFrame() was called.
struct Tool {
    const char16_t* name;
    const char16_t* text;
    const char16_t* page; // nullptr: not a page of its own
};

// Positions in the table below of the two entries without a page; choose() handles them before it
// reads a page name, so they must follow any reordering.
constexpr int postcodeTool = 4;
constexpr int mailTool = 5;
const std::array<Tool, 6> tools{{
    {u"各国首都单选框", u"各国首都名称", u"各国首都.htm"},
    {u"国际区号单选框", u"国际长途区号", u"国际区号.htm"},
    {u"省巿简称单选框", u"国内省巿简称", u"省巿简称.htm"},
    {u"求助电话单选框", u"国内求助电话", u"求助电话.htm"},
    {u"邮编区号单选框", u"国内邮编区号", nullptr},
    {u"邮件群发单选框", u"电子邮件群发", nullptr},
}};

} // namespace

ToolsPage::ToolsPage(QString programDirectory, QWidget* parent)
    : Page(PageId::Tools, parent), programDirectory_(std::move(programDirectory)) {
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
    // idClicked comes from clicks only, so setChecked() in reset() does not run choose().
    connect(group, &QButtonGroup::idClicked, this, &ToolsPage::choose);

    provinces_ = new QComboBox(this);
    provinces_->setObjectName(QStringLiteral("省巿组合框"));
    provinces_->addItem(QStringLiteral("请选择省巿"));
    provinces_->addItems(referencepages::provinces());
    provinces_->setMinimumWidth(140);
    provinces_->hide();
    // activated reports only the user's choice, also of the same entry again. Setting the index in
    // code does not trigger it, which is why choose() calls chooseProvince() itself.
    connect(provinces_, &QComboBox::activated, this, &ToolsPage::chooseProvince);

    browser_ = new QTextBrowser(this);
    browser_->setObjectName(QStringLiteral("工具超文本浏览框"));
    // A clicked link does not replace the page shown.
    browser_->setOpenLinks(false);
    cover_ = new QLabel(QStringLiteral("请在上面的列表中选择省巿。"), this);
    cover_->setObjectName(QStringLiteral("超文本掩盖标签"));
    cover_->setAlignment(Qt::AlignCenter);
    cover_->setAutoFillBackground(true);
    area_ = new QStackedLayout;
    area_->addWidget(browser_);
    area_->addWidget(cover_);

    // The province box on a line of its own: beside the six choices it would squeeze them.
    auto* provinceLine = new QHBoxLayout;
    provinceLine->addStretch(1);
    provinceLine->addWidget(provinces_);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(6, 6, 6, 6);
    column->addWidget(frame);
    column->addLayout(provinceLine);
    column->addLayout(area_, 1);
}

void ToolsPage::setMailFrame(QWidget* frame) {
    mailFrame_ = frame;
    area_->addWidget(frame);
    area_->setCurrentWidget(browser_);
}

void ToolsPage::reset() {
    tools_[0]->setChecked(true);
    // Has to come before the area is switched: once the browser is current, the mail frame no
    // longer counts as shown and its signal would not be sent.
    hideMailFrame();
    provinces_->hide();
    area_->setCurrentWidget(browser_);
    showPage(QString::fromUtf16(tools[0].page));
}

bool ToolsPage::mailFrameShown() const {
    return mailFrame_ && area_->currentWidget() == mailFrame_;
}

bool ToolsPage::browserCovered() const {
    return area_->currentWidget() == cover_;
}

void ToolsPage::opened() {
    reset();
}

void ToolsPage::hideMailFrame() {
    // Remembered before the switch, which changes the answer.
    const bool wasShown = mailFrameShown();
    // A cover that is up stays up; the callers decide when it goes.
    if (area_->currentWidget() != cover_)
        area_->setCurrentWidget(browser_);
    if (wasShown)
        emit mailFrameToggled(false);
}

void ToolsPage::choose(int tool) {
    if (tool == mailTool) {
        // A second click on the mail choice does not repeat the signal.
        if (!mailFrame_ || mailFrameShown())
            return;
        provinces_->hide();
        area_->setCurrentWidget(mailFrame_);
        emit mailFrameToggled(true);
        return;
    }
    if (tool == postcodeTool) {
        const bool wasShown = mailFrameShown();
        // The cover stays up until a province is chosen.
        if (provinces_->isHidden())
            area_->setCurrentWidget(cover_);
        else if (wasShown)
            area_->setCurrentWidget(browser_);
        // The area has already left the mail frame, so hideMailFrame() inside chooseProvince()
        // does not send the signal again.
        if (wasShown)
            emit mailFrameToggled(false);
        provinces_->show();
        // Every click on the postcode choice starts again at the prompt entry, and with it at the
        // cover.
        provinces_->setCurrentIndex(0);
        chooseProvince(0);
        return;
    }
    hideMailFrame();
    provinces_->hide();
    area_->setCurrentWidget(browser_);
    showPage(QString::fromUtf16(tools[static_cast<std::size_t>(tool)].page));
}

void ToolsPage::chooseProvince(int index) {
    hideMailFrame();
    // Entry 0 is the prompt, not a province.
    if (index <= 0) {
        area_->setCurrentWidget(cover_);
        return;
    }
    area_->setCurrentWidget(browser_);
    // The entry's text is also the file name: 北京 opens 北京.htm.
    showPage(provinces_->itemText(index) + QStringLiteral(".htm"));
}

void ToolsPage::showPage(const QString& fileName) {
    const QString path = referencepages::pagePath(programDirectory_, fileName);
    QFile file(path);
    // The path is empty when the page was missing and could not be restored; the message then
    // names the place where it was expected.
    if (path.isEmpty() || !file.open(QIODevice::ReadOnly)) {
        browser_->setPlainText(
            QStringLiteral("无法打开参考资料页面：") +
            QDir(referencepages::folderOf(programDirectory_)).filePath(fileName));
        return;
    }
    browser_->setHtml(referencepages::textOf(file.readAll()));
}
