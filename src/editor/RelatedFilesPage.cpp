// SPDX-License-Identifier: GPL-3.0-or-later
#include "editor/RelatedFilesPage.h"

#include "editor/FileThumbnails.h"
#include "editor/RelatedFiles.h"
#include "platform/Dialogs.h"
#include "platform/Shell.h"
#include "store/ContactDatabase.h"
#include "ui/ImageFiles.h"
#include "ui/ShownPerson.h"
#include "ui/WaitCursor.h"

#include <QApplication>
#include <QComboBox>
#include <QEvent>
#include <QFileInfo>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QPixmap>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>

namespace {

// Where the program chooser of "打开方式" starts.
QString programsFolder() {
    // Lists the shown person's file paths of one kind and lets the user add, remove and open them.
    // A load reads the paths, then continueLoading() builds the missing rows: at once for type
    // icons, or through one worker thread that makes the pictures and posts them back to
    // thumbnailReady(). Rows stand for the first entries of paths_ in the same order, so a row
    // number serves directly as an index. Additions and removals are written to the database first
    // and reach paths_ and the rows only when that succeeded. A generation number tells results of
    // an ended load from those of the running one.
    const QString fromEnvironment = qEnvironmentVariable("ProgramFiles");
    return fromEnvironment.isEmpty() ? QStringLiteral("/usr/bin") : fromEnvironment;
}

} // namespace

RelatedFilesPage::RelatedFilesPage(ContactDatabase& database, ShownPerson& shown, QWidget* parent)
    : Page(PageId::Related, parent), database_(database), shown_(shown) {
    QWidget* page = this;
    worker_.setMaxThreadCount(1); // thumbnails arrive in list order

    auto* top = new QHBoxLayout;
    top->addWidget(new QLabel(QStringLiteral("资料类别："), page));
    kinds_ = new QComboBox(page);
    kinds_->setObjectName(QStringLiteral("相关资料组合框"));
    // The position in this box is the number that kind() returns, so the entries must follow the
    // order of Kind.
    for (int kind = 0; kind < 4; ++kind)
        kinds_->addItem(relatedfiles::fieldFor(kind));
    top->addWidget(kinds_);
    auto* note =
        new QLabel(QStringLiteral("（注：本栏目只记录资料文件所在地址，不影响文件本身。）"), page);
    note->setObjectName(QStringLiteral("相关资料注释标签"));
    top->addWidget(note, 1);

    auto* frame = new QGroupBox(page);
    frame->setObjectName(QStringLiteral("影音分组框"));
    list_ = new QListWidget(frame);
    list_->setObjectName(QStringLiteral("影音超级列表框"));
    list_->setViewMode(QListView::IconMode);
    list_->setIconSize(QSize(relatedfiles::thumbnailSize, relatedfiles::thumbnailSize));
    list_->setGridSize(QSize(relatedfiles::thumbnailSize + 56, relatedfiles::thumbnailSize + 40));
    list_->setResizeMode(QListView::Adjust);
    list_->setMovement(QListView::Static);
    list_->setWordWrap(true);
    list_->setSelectionMode(QAbstractItemView::ExtendedSelection);
    list_->setContextMenuPolicy(Qt::CustomContextMenu);
    waiting_ = new QLabel(QStringLiteral("正在操作，请等待……"), list_->viewport());
    waiting_->setObjectName(QStringLiteral("等候透明标签"));
    waiting_->setAlignment(Qt::AlignCenter);
    waiting_->setAttribute(Qt::WA_TransparentForMouseEvents);
    waiting_->hide();
    // waiting_ has to exist by now, since eventFilter() reads it. The list is watched for focus,
    // its viewport for resizing.
    list_->installEventFilter(this);
    list_->viewport()->installEventFilter(this);

    addButton_ = new QPushButton(QStringLiteral("添加"), frame);
    addButton_->setObjectName(QStringLiteral("添加资料文件按钮"));
    removeButton_ = new QPushButton(QStringLiteral("删除"), frame);
    removeButton_->setObjectName(QStringLiteral("删除资料文件按钮"));
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(addButton_);
    buttons->addSpacing(40);
    buttons->addWidget(removeButton_);
    buttons->addStretch(1);
    auto* inside = new QVBoxLayout(frame);
    inside->setContentsMargins(12, 12, 12, 12);
    inside->addWidget(list_, 1);
    inside->addLayout(buttons);

    auto* layout = new QVBoxLayout(page);
    layout->setContentsMargins(27, 34, 27, 16);
    layout->addLayout(top);
    layout->addWidget(frame, 1);

    menu_ = new QMenu(list_);
    menu_->setObjectName(QStringLiteral("操作"));
    menu_->setTitle(QStringLiteral("操作"));
    connect(menu_->addAction(QStringLiteral("打开")), &QAction::triggered, this,
            &RelatedFilesPage::openCurrentFile);
    connect(menu_->addAction(QStringLiteral("打开方式")), &QAction::triggered, this,
            &RelatedFilesPage::openCurrentFileWith);
    menu_->addSeparator();
    connect(menu_->addAction(QStringLiteral("删除")), &QAction::triggered, this,
            &RelatedFilesPage::removeRelatedFiles);

    // activated comes from a choice by the user, even of the same entry, and not from
    // setCurrentIndex(), so opened() can reset the box without loading twice.
    connect(kinds_, &QComboBox::activated, this, [this] {
        if (database_.isOpen())
            loadRelatedFiles();
        else
            waiting_->hide();
        // The event filter turns this focus away and emits focusBoxRequested instead.
        list_->setFocus();
    });
    connect(addButton_, &QPushButton::clicked, this, &RelatedFilesPage::addRelatedFiles);
    connect(removeButton_, &QPushButton::clicked, this, &RelatedFilesPage::removeRelatedFiles);
    connect(list_, &QListWidget::currentRowChanged, this, &RelatedFilesPage::currentRowChanged);
    connect(list_, &QListWidget::itemDoubleClicked, this, &RelatedFilesPage::openCurrentFile);
    connect(list_, &QWidget::customContextMenuRequested, this, [this](const QPoint& position) {
        // Opening uses the current row and removal the selection, so the menu needs both.
        if (currentRow_ >= 0 && !list_->selectedItems().isEmpty())
            menu_->popup(list_->viewport()->mapToGlobal(position));
    });
}

RelatedFilesPage::~RelatedFilesPage() {
    // The running loop uses this object, so it has to end before the members go. Raising the flag
    // first limits the wait to the picture in work.
    cancelWorker();
    worker_.waitForDone();
}

int RelatedFilesPage::kind() const {
    return std::max(0, kinds_->currentIndex());
}

void RelatedFilesPage::opened() {
    kinds_->setCurrentIndex(0);
    if (database_.isOpen())
        loadRelatedFiles();
    else
        waiting_->hide();
}

void RelatedFilesPage::clearList() {
    list_->clear();
    currentRow_ = -1;
}

void RelatedFilesPage::loadRelatedFiles() {
    clearList();
    addButton_->setEnabled(shown_.isShown());
    paths_ = relatedfiles::pathsOf(database_, shown_.itemNumber(), kind());
    continueLoading();
}

// Resumes at the number of rows already built: with 5 paths and 3 rows it makes rows 3 and 4 only.
// A running load is ended first and its unfinished paths are taken over.
void RelatedFilesPage::continueLoading() {
    cancelWorker();
    loading_ = true;
    const int from = list_->count();
    if (kind() != relatedfiles::Pictures) {
        // Type icons come from the desktop's theme, which only the interface thread may ask.
        for (int index = from; index < paths_.size(); ++index)
            appendRow(index, QImage());
        finishLoading();
        return;
    }
    // Reached for an empty picture list too, so loadFinished is still emitted.
    if (from >= paths_.size()) {
        finishLoading();
        return;
    }
    waiting_->setGeometry(list_->viewport()->rect());
    waiting_->show();
    // Each load gets a flag of its own. The worker of an ended load still holds the old one, and
    // lowering that again would set it going.
    cancelled_ = std::make_shared<std::atomic_bool>(false);
    const int generation = ++generation_;
    // A copy, because paths_ may change in the interface thread while the worker runs.
    const QStringList pending = paths_.mid(from);
    worker_.start([this, cancelled = cancelled_, generation, from, pending] {
        for (int k = 0; k < pending.size() && !*cancelled; ++k) {
            // A QImage may be made outside the interface thread; appendRow() turns it into a
            // pixmap there.
            const QImage picture = relatedfiles::thumbnail(pending[k]);
            if (*cancelled)
                return;
            // Posted to this object: an event for an object already gone is dropped, and the
            // destructor waits for this loop to end.
            QMetaObject::invokeMethod(
                this,
                [this, generation, index = from + k, picture] {
                    thumbnailReady(generation, index, picture);
                },
                Qt::QueuedConnection);
        }
    });
}

void RelatedFilesPage::thumbnailReady(int generation, int index, const QImage& picture) {
    // A result may still lie in the event queue when its load is ended. The index test keeps the
    // rows in line with paths_: the picture for index 4 is taken only when rows 0 to 3 exist.
    if (generation != generation_ || !loading_ || index != list_->count())
        return;
    appendRow(index, picture);
    if (list_->count() >= paths_.size())
        finishLoading();
}

void RelatedFilesPage::appendRow(int index, const QImage& picture) {
    const QString& path = paths_.at(index);
    auto* item = new QListWidgetItem(relatedfiles::displayName(path));
    item->setToolTip(path);
    // A null picture, as continueLoading() passes for the other kinds, gets the file icon.
    item->setIcon(picture.isNull() ? relatedfiles::fileIcon(path)
                                   : QIcon(QPixmap::fromImage(picture)));
    list_->addItem(item);
}

void RelatedFilesPage::finishLoading() {
    // Cleared before the signal, so that a receiver sees isLoading() false and may start another
    // load.
    loading_ = false;
    waiting_->hide();
    emit loadFinished();
}

void RelatedFilesPage::cancelWorker() {
    // The flag stops the loop; the new number rejects results it has already posted.
    if (cancelled_)
        *cancelled_ = true;
    ++generation_;
}

void RelatedFilesPage::stopLoading() {
    cancelWorker();
    loading_ = false;
    waiting_->hide();
}

void RelatedFilesPage::clear() {
    stopLoading();
    clearList();
    paths_.clear();
    // Without a database the button stays usable, since addRelatedFiles() then emits
    // chooseActionRequested. With one open and nobody shown, there is no record to add to.
    addButton_->setEnabled(!database_.isOpen());
}

bool RelatedFilesPage::writeList(const QStringList& list) {
    if (relatedfiles::writePaths(database_, shown_.itemNumber(), kind(), list))
        return true;
    dialogs().showMessage(QStringLiteral("资料文件地址未能写入数据库，列表保持原样。"),
                          infoCaption());
    return false;
}

void RelatedFilesPage::addRelatedFiles() {
    if (!database_.isOpen()) {
        emit chooseActionRequested();
        return;
    }
    if (!shown_.isShown())
        return; // no person shown: the paths would belong to nobody
    // Pictures: every format the program can show, from the pictures folder.
    const bool pictures = kind() == relatedfiles::Pictures;
    const QStringList chosen =
        dialogs().openFileNames(relatedfiles::dialogTitle(kind()),
                                pictures ? imagefiles::startFolder() : shell().documentsFolder(),
                                pictures ? imagefiles::openFilter(QStringLiteral("所有图片文件"))
                                         : relatedfiles::dialogFilter(kind()));
    if (chosen.isEmpty())
        return;
    WaitCursor wait;
    if (!writeList(paths_ + chosen))
        return;
    paths_ += chosen;
    // If a load was still running, this also takes over its rest: 40 rows of 100 paths plus 3 new
    // ones leave 63 to build.
    continueLoading();
}

void RelatedFilesPage::removeRelatedFiles() {
    QList<int> rows;
    for (const QListWidgetItem* item : list_->selectedItems())
        rows.append(list_->row(item));
    if (rows.isEmpty() || !database_.isOpen())
        return;
    WaitCursor wait;
    // Removal works during a load as well. With 10 paths and 4 rows, removing row 1 leaves 9 paths
    // and 3 rows, and loading resumes at index 3, formerly index 4.
    const QStringList remaining = relatedfiles::withoutRows(paths_, rows);
    if (!writeList(remaining))
        return;
    const bool wasLoading = loading_;
    // Pictures still on their way carry positions from before the removal.
    cancelWorker();
    // From the highest row down, so that a removal does not shift the rows still to go. takeItem()
    // hands the item over, hence the delete.
    std::sort(rows.begin(), rows.end(), std::greater<int>());
    for (int row : rows)
        delete list_->takeItem(row);
    paths_ = remaining;
    if (wasLoading)
        continueLoading();
}

void RelatedFilesPage::currentRowChanged(int row) {
    currentRow_ = row;
    if (row >= 0 && row < paths_.size())
        emit statusMessage(QStringLiteral(" 文件地址：") + paths_.at(row));
    else
        emit statusMessage(QStringLiteral(" 当前资料人物路径：") + shown_.path());
}

void RelatedFilesPage::openCurrentFile() {
    if (currentRow_ < 0 || currentRow_ >= paths_.size())
        return;
    const QString path = paths_.at(currentRow_);
    // Checked ahead of the program search, so that a missing file is not reported as one without a
    // program.
    if (!QFileInfo::exists(path)) {
        dialogs().showMessage(QStringLiteral("找不到文件：") + path, infoCaption());
        return;
    }
    // A file no program opens would otherwise do nothing at all: the user may pick one.
    if (!shell().hasProgramFor(path)) {
        if (dialogs().askQuestion(QStringLiteral("没有程序可以打开“%1”。\n是否选择打开方式？")
                                      .arg(QFileInfo(path).fileName()),
                                  questionCaption(), Dialogs::Buttons::YesNo))
            openCurrentFileWith();
        return;
    }
    if (!shell().openFile(path))
        dialogs().showMessage(QStringLiteral("无法打开文件：") + path, infoCaption());
}

void RelatedFilesPage::openCurrentFileWith() {
    // The row is checked here as well because the menu leads here directly, not only
    // openCurrentFile().
    if (currentRow_ < 0 || currentRow_ >= paths_.size())
        return;
    const QString path = paths_.at(currentRow_);
    const QString program = dialogs().openFileName(QStringLiteral("选择程序"), programsFolder(),
                                                   QStringLiteral("程序（*）|*"));
    if (program.isEmpty())
        return;
    // The file is the program's one argument, as it is: no shell reads it.
    if (!QFileInfo(program).isExecutable() || !shell().startProgram(program, {path}))
        dialogs().showMessage(QStringLiteral("无法用“%1”打开文件。").arg(program), infoCaption());
}

bool RelatedFilesPage::eventFilter(QObject* watched, QEvent* event) {
    // The list never keeps the keyboard focus; swallowing the event also keeps the view from
    // making its first row current on its own.
    if (watched == list_ && event->type() == QEvent::FocusIn) {
        emit focusBoxRequested();
        return true;
    }
    // Keeps the waiting text centred over the visible area when the size changes during a load;
    // the event is still passed on.
    if (watched == waiting_->parentWidget() && event->type() == QEvent::Resize)
        waiting_->setGeometry(waiting_->parentWidget()->rect());
    return Page::eventFilter(watched, event);
}
