// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QWidget>

class QLabel;

// The eleven pages of the tab control, in their order.
enum class PageId {
    General,       // 一般信息
    Personal,      // 个人信息
    Occupation,    // 职业信息
    Related,       // 相关资料
    Interpersonal, // 人际处理
    Customers,     // 客户处理
    Search,        // 搜索
    Settings,      // 设置
    Printing,      // 打印
    Tools,         // 工具
    Export,        // 导出
};
inline constexpr int pageCount = 11;

inline int pageIndex(PageId id) {
    return static_cast<int>(id);
}
inline PageId pageAt(int index) {
    return static_cast<PageId>(index);
}
// Pages 人际处理 … 工具 can be hidden by the settings.
inline bool isOptionalPage(PageId id) {
    return id >= PageId::Interpersonal && id <= PageId::Tools;
}
// The caption of a page's tab.
QString pageTitle(PageId id);

// One page of the tab control. The window composes the pages, shows and hides them and tells
// them what happened; it knows none of their controls.
class Page : public QWidget {
    Q_OBJECT
public:
    explicit Page(PageId id, QWidget* parent = nullptr);

    PageId id() const { return id_; }
    QString title() const { return pageTitle(id_); }

    // The page became the current one.
    virtual void opened() {}
    // No person is on the record pages any more (or no database is open).
    virtual void cleared() {}
    // Where the keyboard goes when the page opens; nullptr: the window's focus box.
    virtual QWidget* focusTarget(bool editing) const;

signals:
    // A hint for the status bar's first part.
    void statusMessage(const QString& text);
    // The keyboard goes to the window's focus box.
    void focusBoxRequested();
    // Another page is to be shown and brought to the front, even when the settings hide it.
    void pageRequested(PageId page);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    PageId id_;
    QLabel* background_ = nullptr; // the record pages' gradient ground
};
