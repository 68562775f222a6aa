// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "search/ContactSearch.h"
#include "ui/Page.h"

#include <array>

class ContactDatabase;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QTreeWidget;

// Page 搜索: one keyword, a scope, and the persons found, each opened by a double-click.
class SearchPage : public Page {
    Q_OBJECT
public:
    explicit SearchPage(ContactDatabase& database, QWidget* parent = nullptr);

    QWidget* focusTarget(bool editing) const override;
    // The first six buttons are read; none of them checked means 搜索全部.
    search::Scope scope() const;
    void runSearch();
    QTreeWidget* results() const { return results_; }

signals:
    // A hit was double-clicked: the person at this 项目索引.
    void personRequested(int index);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    ContactDatabase& database_;
    QLineEdit* keyword_;
    std::array<QRadioButton*, search::scopeCount> scopes_{};
    QTreeWidget* results_;
    int rememberedRow_ = -1;
};
