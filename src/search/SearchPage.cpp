// SPDX-License-Identifier: GPL-3.0-or-later
#include "search/SearchPage.h"

#include "platform/Clock.h"
#include "platform/Dialogs.h"
#include "store/ContactDatabase.h"
#include "ui/AppIcons.h"
#include "ui/WaitCursor.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTreeWidget>
#include <QVBoxLayout>

// Lays out the search page and runs a keyword search over the open database. The constructor wires
// the buttons, the return key and the result list; runSearch passes the typed text, the checked
// scope and today's date to search::searchContacts and turns the hits into rows. Each row carries
// its person's 项目索引 in the user data of column 0, and a double-click sends that number out through
// personRequested. The row last made current is kept in rememberedRow_, separately from the
// selection, which is dropped when the list loses focus.
SearchPage::SearchPage(ContactDatabase& database, QWidget* parent)
    : Page(PageId::Search, parent), database_(database) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(40, 40, 40, 20);
    column->setSpacing(10);

    auto* row = new QHBoxLayout;
    row->addWidget(new QLabel(QStringLiteral("搜索内容："), this));
    keyword_ = new QLineEdit(this);
    keyword_->setObjectName(QStringLiteral("搜索编辑框"));
    row->addWidget(keyword_, 1);
    auto* searchButton = new QPushButton(QStringLiteral("搜索"), this);
    searchButton->setObjectName(QStringLiteral("搜索按钮"));
    searchButton->setDefault(true);
    row->addWidget(searchButton);
    column->addLayout(row);

    auto* scopes = new QHBoxLayout;
    scopes->addWidget(new QLabel(QStringLiteral("搜索范围："), this));
    for (int i = 0; i < search::scopeCount; ++i) {
        // Button i stands for the scope with value i, and scope() casts back the same way, so both
        // depend on the order of the enum: index 6 is Scope::All.
        const auto scope = static_cast<search::Scope>(i);
        auto* button = new QRadioButton(search::scopeName(scope), this);
        button->setObjectName(search::scopeButtonName(scope));
        scopes->addWidget(button);
        scopes_[static_cast<std::size_t>(i)] = button;
    }
    // The last button is 搜索全部. The buttons share one parent, so Qt unchecks it when another is
    // chosen.
    scopes_.back()->setChecked(true);
    scopes->addStretch(1);
    column->addLayout(scopes);

    results_ = new QTreeWidget(this);
    results_->setObjectName(QStringLiteral("搜索超级列表框"));
    results_->setRootIsDecorated(false);
    results_->setUniformRowHeights(true);
    results_->setAllColumnsShowFocus(true);
    results_->setHeaderLabels({QStringLiteral("人际树项目名"), QStringLiteral("姓名"),
                               QStringLiteral("性别"), QStringLiteral("人际树详细路径")});
    results_->setColumnWidth(0, 150);
    results_->setColumnWidth(1, 110);
    results_->setColumnWidth(2, 50);
    results_->installEventFilter(this);
    column->addWidget(results_, 1);

    auto* bottom = new QHBoxLayout;
    bottom->addStretch(1);
    auto* clearButton = new QPushButton(QStringLiteral("清空搜索结果"), this);
    clearButton->setObjectName(QStringLiteral("清空搜索按钮"));
    bottom->addWidget(clearButton);
    column->addLayout(bottom);

    connect(searchButton, &QPushButton::clicked, this, &SearchPage::runSearch);
    connect(keyword_, &QLineEdit::returnPressed, this, &SearchPage::runSearch);
    connect(clearButton, &QPushButton::clicked, results_, &QTreeWidget::clear);
    // A null item, as when the list is emptied, leaves the remembered row unchanged.
    connect(results_, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem* item) {
        if (item)
            rememberedRow_ = results_->indexOfTopLevelItem(item);
    });
    connect(results_, &QTreeWidget::itemDoubleClicked, this, [this] {
        // The row is looked up anew instead of keeping an item pointer, which would dangle after a
        // clear. A row that no longer exists, or the initial -1, gives null and the double-click
        // does nothing.
        QTreeWidgetItem* item = results_->topLevelItem(rememberedRow_);
        if (rememberedRow_ >= 0 && item && !item->icon(0).isNull())
            emit personRequested(item->data(0, Qt::UserRole).toInt());
    });
}

bool SearchPage::eventFilter(QObject* watched, QEvent* event) {
    // Leaving the list drops the selection; the remembered row stays for a double-click.
    if (watched == results_ && event->type() == QEvent::FocusOut)
        results_->clearSelection();
    return Page::eventFilter(watched, event);
}

QWidget* SearchPage::focusTarget(bool) const {
    return keyword_;
}

search::Scope SearchPage::scope() const {
    for (int i = 0; i < search::scopeCount - 1; ++i)
        if (scopes_[static_cast<std::size_t>(i)]->isChecked())
            return static_cast<search::Scope>(i);
    return search::Scope::All;
}

void SearchPage::runSearch() {
    // Old rows go first, so a search without hits leaves an empty list behind its message.
    results_->clear();
    search::Result result;
    {
        // The block ends the wait cursor's life before the message box below can open.
        WaitCursor wait;
        result = search::searchContacts(database_.isOpen() ? &database_.store() : nullptr,
                                        keyword_->text(), scope(), Clock::today());
    }
    // Every outcome but Found takes this path, a closed database included, and the text comes from
    // the result.
    if (result.outcome != search::Outcome::Found) {
        dialogs().showMessage(result.message, infoCaption());
        return;
    }
    // The items are built without a parent and handed over in one call, after which the list owns
    // them.
    QList<QTreeWidgetItem*> items;
    items.reserve(static_cast<qsizetype>(result.hits.size()));
    for (const search::Hit& hit : result.hits) {
        auto* item = new QTreeWidgetItem;
        item->setText(0, hit.itemName);
        // Only gender 2 gets icon 2; the codes 0 and 1 share icon 0.
        item->setIcon(0, appicons::treeIcon(hit.gender == 2 ? 2 : 0));
        item->setData(0, Qt::UserRole, hit.index);
        item->setText(1, hit.name);
        item->setText(2, search::genderText(hit.gender));
        item->setText(3, hit.path);
        items << item;
    }
    results_->addTopLevelItems(items);
}
