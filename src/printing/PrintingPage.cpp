// SPDX-License-Identifier: GPL-3.0-or-later
#include "printing/PrintingPage.h"

#include "editor/RelatedFiles.h"
#include "platform/Clock.h"
#include "platform/Dialogs.h"
#include "printing/PersonSheet.h"
#include "printing/PictureSheet.h"
#include "store/ContactDatabase.h"
#include "store/RecordStore.h"
#include "ui/ShownPerson.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QImageReader>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {

// Lets the user tick which data and pictures of the shown person to print, and sends the finished
// layout out through printRequested. Both grids are rebuilt from the database when the page opens
// or a mode changes. The ticks live in the grid cells; each change by hand copies them by position
// into selection_ or pictureSelection_, from which a rebuild restores them. filling_ is shared by
// both grids and keeps the cellChanged handlers quiet while code, not the user, changes cells.
QString statusText(printgrid::Status status) {
    switch (status) {
    case printgrid::Status::Default:
        return QStringLiteral("默认项目");
    case printgrid::Status::HasData:
        return QStringLiteral("有数据");
    case printgrid::Status::NoData:
        break;
    }
    return QStringLiteral("没数据");
}

// Enabled but neither editable nor selectable, so the cell looks normal and ignores typing.
QTableWidgetItem* readOnly(const QString& text) {
    auto* item = new QTableWidgetItem(text);
    item->setFlags(Qt::ItemIsEnabled);
    return item;
}

// A locked box lacks the user-checkable flag: it still shows its state, but a click cannot change
// it.
QTableWidgetItem* checkBox(bool ticked, bool locked) {
    auto* item = new QTableWidgetItem;
    item->setFlags(locked ? Qt::ItemIsEnabled : Qt::ItemIsEnabled | Qt::ItemIsUserCheckable);
    item->setCheckState(ticked ? Qt::Checked : Qt::Unchecked);
    return item;
}

QPushButton* button(const QString& text, const char16_t* name, QWidget* parent) {
    auto* b = new QPushButton(text, parent);
    b->setObjectName(QString::fromUtf16(name));
    return b;
}

QRadioButton* radio(const QString& text, const char16_t* name, QWidget* parent) {
    auto* r = new QRadioButton(text, parent);
    r->setObjectName(QString::fromUtf16(name));
    return r;
}

// A picture as the grid shows it: scaled into its 100-unit cell.
QPixmap thumbnail(const QString& path) {
    QImageReader reader(path);
    // Applies the orientation stored in the picture, without which many camera photos would lie on
    // their side.
    reader.setAutoTransform(true);
    const QImage image = reader.read();
    // An unreadable picture gives an empty pixmap, so its cell stays blank but can still be
    // ticked. The scaling keeps proportions: 800 by 600 becomes 96 by 72.
    return image.isNull() ? QPixmap()
                          : QPixmap::fromImage(image.scaled(96, 96, Qt::KeepAspectRatio,
                                                            Qt::SmoothTransformation));
}

} // namespace

PrintingPage::PrintingPage(ContactDatabase& database, const ShownPerson& shown, QWidget* parent)
    : Page(PageId::Printing, parent), database_(database), shown_(shown) {
    dataGrid_ = new QTableWidget(this);
    dataGrid_->setObjectName(QStringLiteral("资料高表"));
    // Two halves of three columns around a spacer: label, status and tick box in 0 to 2 and again
    // in 4 to 6. The tick boxes in columns 2 and 6 are what the other methods look for.
    dataGrid_->setColumnCount(7);
    dataGrid_->setHorizontalHeaderLabels({QStringLiteral("资料项目"), QStringLiteral("数据有否"),
                                          QStringLiteral("选择与否"), QString(),
                                          QStringLiteral("资料项目"), QStringLiteral("数据有否"),
                                          QStringLiteral("选择与否")});
    dataGrid_->verticalHeader()->hide();
    dataGrid_->setSelectionMode(QAbstractItemView::NoSelection);
    dataGrid_->horizontalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    nonEmptyMode_ = radio(QStringLiteral("只显示非空资料"), u"非空资料单选框", this);
    allMode_ = radio(QStringLiteral("显示所有资料"), u"所有资料单选框", this);
    tickAll_ = new QCheckBox(QStringLiteral("勾选全部"), this);
    tickAll_->setObjectName(QStringLiteral("资料全选选择框"));
    tickNone_ = new QCheckBox(QStringLiteral("清空选择"), this);
    tickNone_->setObjectName(QStringLiteral("资料不选选择框"));
    auto* printData = button(QStringLiteral("打印资料"), u"打印资料按钮", this);
    auto* previewData = button(QStringLiteral("打印预览"), u"资料打印预览按钮", this);

    pictureGrid_ = new QTableWidget(this);
    pictureGrid_->setObjectName(QStringLiteral("图片高表"));
    pictureGrid_->verticalHeader()->hide();
    pictureGrid_->setSelectionMode(QAbstractItemView::NoSelection);
    pictureGrid_->setIconSize(QSize(96, 96));
    noPictures_ = radio(QStringLiteral("我不打印图片"), u"不印图片单选框", this);
    withPictures_ = radio(QStringLiteral("我要打印图片"), u"打印图片单选框", this);
    auto* previewPictures = button(QStringLiteral("打印预览"), u"图片打印预览按钮", this);
    auto* printPicturesButton = button(QStringLiteral("打印图片"), u"打印图片按钮", this);

    auto* dataModes = new QButtonGroup(this);
    dataModes->addButton(nonEmptyMode_);
    dataModes->addButton(allMode_);
    auto* pictureModes = new QButtonGroup(this);
    pictureModes->addButton(noPictures_);
    pictureModes->addButton(withPictures_);
    // Checked once grouped: before, all four radio buttons of the page exclude each other.
    nonEmptyMode_->setChecked(true);
    noPictures_->setChecked(true);

    auto* dataBar = new QHBoxLayout;
    dataBar->addWidget(new QLabel(QStringLiteral("选择要打印资料："), this));
    dataBar->addStretch(1);
    for (QWidget* w : std::initializer_list<QWidget*>{nonEmptyMode_, allMode_, tickAll_, tickNone_,
                                                      printData, previewData})
        dataBar->addWidget(w);
    auto* pictureBar = new QHBoxLayout;
    pictureBar->addWidget(new QLabel(QStringLiteral("选择要打印图片："), this));
    pictureBar->addStretch(1);
    for (QWidget* w : std::initializer_list<QWidget*>{noPictures_, withPictures_, previewPictures,
                                                      printPicturesButton})
        pictureBar->addWidget(w);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(8, 8, 8, 8);
    column->addLayout(dataBar);
    column->addWidget(dataGrid_, 3);
    column->addLayout(pictureBar);
    column->addWidget(pictureGrid_, 2);

    connect(dataGrid_, &QTableWidget::cellChanged, this, &PrintingPage::onCellChanged);
    connect(pictureGrid_, &QTableWidget::cellChanged, this, [this](int, int column) {
        // Columns repeat in threes as picture, tick box and gap, so tick boxes are in columns 1,
        // 4, 7 and so on.
        if (filling_ || column % 3 != 1)
            return;
        // The whole list is taken anew, since the saved one may be absent or shorter. Slots after
        // the last picture have no box and count as unticked: four pictures in rows of three give
        // six entries.
        std::vector<bool> ticks;
        for (int r = 0; r < pictureGrid_->rowCount(); ++r)
            for (int s = 0; s < slots_; ++s) {
                const QTableWidgetItem* box = pictureGrid_->item(r, 3 * s + 1);
                ticks.push_back(box && box->checkState() == Qt::Checked);
            }
        pictureSelection_ = ticks;
    });
    // clicked comes only from the user, so the setChecked() calls inside the switch methods do not
    // lead back here.
    connect(nonEmptyMode_, &QRadioButton::clicked, this, [this] { switchDataMode(false); });
    connect(allMode_, &QRadioButton::clicked, this, [this] { switchDataMode(true); });
    connect(noPictures_, &QRadioButton::clicked, this, [this] { switchPictureMode(false); });
    connect(withPictures_, &QRadioButton::clicked, this, [this] { switchPictureMode(true); });
    connect(tickAll_, &QCheckBox::toggled, this, [this](bool ticked) {
        // Taking the tick off again changes nothing in the grid.
        if (!ticked || filling_)
            return;
        const QSignalBlocker quiet(tickNone_);
        tickNone_->setChecked(false);
        // showTicks() works under filling_, so onCellChanged() does not run and clear the box just
        // ticked; the selection must therefore be saved explicitly.
        showTicks(printgrid::allTicks(rows_));
        saveSelection();
    });
    connect(tickNone_, &QCheckBox::toggled, this, [this](bool ticked) {
        if (!ticked || filling_)
            return;
        const QSignalBlocker quiet(tickAll_);
        tickAll_->setChecked(false);
        showTicks(printgrid::defaultTicks(rows_));
        saveSelection();
    });
    connect(printData, &QPushButton::clicked, this, [this] { print(false); });
    connect(previewData, &QPushButton::clicked, this, [this] { print(true); });
    connect(printPicturesButton, &QPushButton::clicked, this, [this] { printPictures(false); });
    connect(previewPictures, &QPushButton::clicked, this, [this] { printPictures(true); });
    buildPictureGrid();
}

// Rebuilding picks up another person or changed data, while the saved ticks are kept. With the
// database closed the grids stay as they are.
void PrintingPage::opened() {
    if (!database_.isOpen())
        return;
    buildPrintGrid();
    buildPictureGrid();
}

void PrintingPage::setColumnWidths() {
    const int w = dataGrid_->viewport()->width();
    // Shares of 35 that add up to 34, which leaves a little room at the right edge. A viewport 700
    // wide gives 160, 80, 80, 40, 160, 80, 80, together 680.
    const int k[7] = {8, 4, 4, 2, 8, 4, 4};
    for (int c = 0; c < 7; ++c)
        dataGrid_->setColumnWidth(c, w * k[c] / 35);
}

// Only the data grid follows the new width; the picture slots are counted when buildPictureGrid()
// runs.
void PrintingPage::resizeEvent(QResizeEvent* event) {
    Page::resizeEvent(event);
    setColumnWidths();
}

void PrintingPage::buildPrintGrid() {
    // Every setItem() below fires cellChanged; without the guard a half-filled grid would be saved
    // over selection_.
    filling_ = true;
    dataGrid_->clearContents();
    rows_.clear();
    // The person's first record supplies the data, as in personSheet(). Without a record rows_
    // stays empty and the grid has no rows.
    if (const std::vector<int> records = database_.recordsOf(shown_.itemNumber()); !records.empty())
        rows_ = printgrid::buildGrid(database_.contacts().at(records.front()), showingAll_);
    dataGrid_->setRowCount(static_cast<int>(rows_.size()));
    for (std::size_t r = 0; r < rows_.size(); ++r) {
        const int row = static_cast<int>(r);
        // A missing half leaves its cells without items, which currentTicks() and showTicks() must
        // allow for.
        auto put = [&](const std::optional<printgrid::Item>& item, int column) {
            if (!item)
                return;
            const bool isDefault = item->status == printgrid::Status::Default;
            dataGrid_->setItem(row, column, readOnly(item->label));
            dataGrid_->setItem(row, column + 1, readOnly(statusText(item->status)));
            dataGrid_->setItem(row, column + 2, checkBox(isDefault, isDefault));
        };
        put(rows_[r].left, 0);
        put(rows_[r].right, 4);
        dataGrid_->setItem(row, 3, readOnly(QString()));
    }
    // Saved ticks are matched by position, not by label, so they only make sense for a grid built
    // in the same mode.
    showTicks(selection_ ? printgrid::applySelection(rows_, *selection_)
                         : printgrid::defaultTicks(rows_));
    setColumnWidths();
    filling_ = false;
}

// Position p stands for row p / 2, left when even and right when odd: p = 5 is row 2, column 6. An
// empty half reads as unticked but still takes up its position.
printgrid::Ticks PrintingPage::currentTicks() const {
    printgrid::Ticks ticks(rows_.size() * 2, false);
    for (std::size_t p = 0; p < ticks.size(); ++p) {
        const QTableWidgetItem* box = dataGrid_->item(static_cast<int>(p / 2), p % 2 == 0 ? 2 : 6);
        ticks[p] = box && box->checkState() == Qt::Checked;
    }
    return ticks;
}

void PrintingPage::showTicks(const printgrid::Ticks& ticks) {
    // The former value is restored rather than false, because buildPrintGrid() calls this while it
    // is still filling.
    const bool wasFilling = filling_;
    filling_ = true;
    for (std::size_t p = 0; p < ticks.size(); ++p)
        if (QTableWidgetItem* box = dataGrid_->item(static_cast<int>(p / 2), p % 2 == 0 ? 2 : 6))
            box->setCheckState(ticks[p] ? Qt::Checked : Qt::Unchecked);
    filling_ = wasFilling;
}

void PrintingPage::saveSelection() {
    selection_ = currentTicks();
}

// Reached for a tick made by hand. Neither "all" nor "none" need hold any longer, so both boxes
// are cleared, silently, before the new state is saved.
void PrintingPage::onCellChanged(int, int column) {
    if (filling_ || (column != 2 && column != 6))
        return;
    const QSignalBlocker quietAll(tickAll_);
    const QSignalBlocker quietNone(tickNone_);
    tickAll_->setChecked(false);
    tickNone_->setChecked(false);
    saveSelection();
}

void PrintingPage::switchDataMode(bool allMode) {
    // The click has already moved the mark to the other button, so when the switch is refused it
    // has to be set back.
    if (allMode == showingAll_ || !database_.isOpen()) {
        // The mode in force stays (and its button checked).
        (showingAll_ ? allMode_ : nonEmptyMode_)->setChecked(true);
        return;
    }
    showingAll_ = allMode;
    const QSignalBlocker quietAll(tickAll_);
    const QSignalBlocker quietNone(tickNone_);
    tickAll_->setChecked(false);
    tickNone_->setChecked(false);
    // The same position can hold another item in the other mode, so the old ticks are dropped
    // before the rebuild, which then shows the defaults.
    selection_.reset();
    buildPrintGrid();
}

void PrintingPage::switchPictureMode(bool printPictures) {
    if (printPictures == printingPictures_ || !database_.isOpen()) {
        (printingPictures_ ? withPictures_ : noPictures_)->setChecked(true);
        return;
    }
    printingPictures_ = printPictures;
    // Entering picture mode starts with nothing ticked; rebuilds within the mode, as from
    // opened(), keep the ticks.
    if (printPictures)
        pictureSelection_.reset();
    buildPictureGrid();
}

void PrintingPage::buildPictureGrid() {
    filling_ = true;
    // clear() takes the header labels away too, so they are set again below.
    pictureGrid_->clear();
    picturePaths_.clear();
    if (!printingPictures_) {
        pictureGrid_->setColumnCount(1);
        pictureGrid_->setRowCount(0);
        pictureGrid_->horizontalHeader()->hide();
        // With no rows, the loops over the picture grid find nothing to visit.
        slots_ = 0;
        filling_ = false;
        return;
    }
    pictureGrid_->horizontalHeader()->show();
    // The spacer columns are 25 wide: the header's own minimum would push the slots apart.
    pictureGrid_->horizontalHeader()->setMinimumSectionSize(0);
    // At least one slot, because the row arithmetic below divides by slots_. A slot takes 100 + 40
    // and a gap of 25, the last one no gap: a width of 470 holds (470 + 25) / 165 = 3 slots, while
    // 100 would give 0.
    slots_ = std::max(1, picturesheet::slotsPerRow(pictureGrid_->viewport()->width()));
    // No gap follows the last slot, so three slots make eight columns.
    pictureGrid_->setColumnCount(3 * slots_ - 1);
    QStringList headers;
    for (int s = 0; s < slots_; ++s) {
        headers << QStringLiteral("图片") << QStringLiteral("选择");
        pictureGrid_->setColumnWidth(3 * s, 100);
        pictureGrid_->setColumnWidth(3 * s + 1, 40);
        if (s + 1 < slots_) {
            headers << QString();
            pictureGrid_->setColumnWidth(3 * s + 2, 25);
        }
    }
    pictureGrid_->setHorizontalHeaderLabels(headers);
    if (database_.isOpen())
        picturePaths_ =
            relatedfiles::pathsOf(database_, shown_.itemNumber(), relatedfiles::Pictures);
    const auto count = static_cast<int>(picturePaths_.size());
    // Rounds up: seven pictures in rows of three need (7 + 2) / 3 = 3 rows.
    pictureGrid_->setRowCount((count + slots_ - 1) / slots_);
    for (int i = 0; i < count; ++i) {
        // With three slots, picture 4 goes to row 1, slot 1, that is to columns 3 and 4.
        const int row = i / slots_, slot = i % slots_;
        pictureGrid_->setRowHeight(row, 100);
        auto* picture = readOnly(QString());
        picture->setIcon(thumbnail(picturePaths_[i]));
        picture->setToolTip(picturePaths_[i]);
        pictureGrid_->setItem(row, 3 * slot, picture);
        // Equals i whatever the number of slots, so saved ticks stay with their pictures when a
        // new width changes the rows.
        const std::size_t position = static_cast<std::size_t>(row * slots_ + slot);
        // The saved list may be absent, or shorter than the pictures there are now; both count as
        // unticked.
        const bool ticked = pictureSelection_ && position < pictureSelection_->size() &&
                            (*pictureSelection_)[position];
        pictureGrid_->setItem(row, 3 * slot + 1, checkBox(ticked, false));
    }
    filling_ = false;
}

sheet::Layout PrintingPage::personSheet() {
    const std::vector<int> records = database_.recordsOf(shown_.itemNumber());
    if (records.empty())
        return {};
    // The ticks are read from the cells and matched to rows_ by position, so both must come from
    // the same buildPrintGrid() run.
    return personsheet::layout(database_.contacts().at(records.front()),
                               printgrid::tickedItems(rows_, currentTicks()), Clock::today());
}

// Nothing comes back when picture mode is off, when the number ticked is refused, or when the user
// declines to go on.
std::optional<sheet::Layout> PrintingPage::pictureSheet() {
    if (!printingPictures_)
        return std::nullopt;
    QStringList ticked;
    // Going row by row keeps the ticked paths in the order of picturePaths_, which is the order
    // they are laid out in.
    for (int r = 0; r < pictureGrid_->rowCount(); ++r)
        for (int s = 0; s < slots_; ++s) {
            const QTableWidgetItem* box = pictureGrid_->item(r, 3 * s + 1);
            const int index = r * slots_ + s;
            if (box && box->checkState() == Qt::Checked && index < picturePaths_.size())
                ticked << picturePaths_[index];
        }
    if (const std::optional<QString> message =
            picturesheet::refusal(static_cast<int>(ticked.size()))) {
        dialogs().showPlainMessage(*message, infoCaption());
        return std::nullopt;
    }
    // Laid out before the question is asked, because unreadable() takes its paths from the layout.
    sheet::Layout layout = picturesheet::layout(ticked);
    // A picture that cannot be read would print as an empty cell: say so and let the user choose.
    if (const QStringList unreadable = picturesheet::unreadable(layout);
        !unreadable.isEmpty() &&
        !dialogs().askQuestion(
            QStringLiteral("以下图片无法读取，打印时将留空：\n%1\n是否继续打印？")
                .arg(unreadable.join(u'\n')),
            questionCaption(), Dialogs::Buttons::YesNo))
        return std::nullopt;
    return layout;
}

// Printing and preview share this path; the flag only travels along with the signal.
void PrintingPage::print(bool preview) {
    if (!database_.isOpen() || !shown_.isShown())
        return;
    emit printRequested(personSheet(), preview);
}

void PrintingPage::printPictures(bool preview) {
    // Without a layout nothing is emitted, and no message is needed here: pictureSheet() has
    // already spoken to the user, or stays silent when picture mode is off.
    if (const std::optional<sheet::Layout> layout = pictureSheet())
        emit printRequested(*layout, preview);
}
