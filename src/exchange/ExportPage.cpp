// SPDX-License-Identifier: GPL-3.0-or-later
#include "exchange/ExportPage.h"

#include "exchange/ContactExport.h"
#include "exchange/LongWork.h"
#include "exchange/VcardWriter.h"
#include "exchange/XlsWriter.h"
#include "platform/Clock.h"
#include "platform/Dialogs.h"
#include "platform/Shell.h"
#include "platform/TextCodec.h"
#include "platform/WholeFile.h"
#include "store/ContactDatabase.h"

#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// The name as typed, with the extension added when it has none of the offered ones.
QString withExtension(const QString& path, const QStringList& offered) {
    // Compared in lower case, so "A.XLS" stays as it is, while "list.v2" becomes "list.v2.xls".
    // `offered` must be in lower case and not empty; its first entry is the default.
    const QString suffix = QFileInfo(path).suffix().toLower();
    return offered.contains(suffix) ? path : path + u'.' + offered.first();
}

} // namespace

ExportPage::ExportPage(ContactDatabase& database, QWidget* parent)
    : Page(PageId::Export, parent), database_(database) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(30, 20, 30, 20);
    column->addWidget(new QLabel(
        QStringLiteral("请先右击树形框某项，选定导出人员范围，再勾选您要导出的项目："), this));
    items_ = new QListWidget(this);
    items_->setObjectName(QStringLiteral("导出项目选择列表框"));
    items_->setFlow(QListView::TopToBottom);
    items_->setWrapping(true);
    items_->setResizeMode(QListView::Adjust);
    items_->setGridSize(QSize(110, 24));
    for (const contactexport::Item& item : contactexport::items()) {
        auto* row = new QListWidgetItem(item.text, items_);
        // The number travels with the row, so that collectRows can build the export item again
        // from the row alone.
        row->setData(Qt::UserRole, item.number);
        row->setFlags(row->flags() | Qt::ItemIsUserCheckable);
        // Qt shows a check box only on an item that has a check state, so it is set even though
        // nothing is ticked yet.
        row->setCheckState(Qt::Unchecked);
    }
    column->addWidget(items_, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    auto* workbook = new QPushButton(QStringLiteral("导出EXCEL"), this);
    workbook->setObjectName(QStringLiteral("导出EXCEL按钮"));
    auto* csv = new QPushButton(QStringLiteral("导出CSV文件"), this);
    csv->setObjectName(QStringLiteral("导出CSV按钮"));
    auto* cards = new QPushButton(QStringLiteral("导出vCard"), this);
    cards->setObjectName(QStringLiteral("导出vCard按钮"));
    buttons->addWidget(workbook);
    buttons->addWidget(csv);
    buttons->addWidget(cards);
    column->addLayout(buttons);
    connect(workbook, &QPushButton::clicked, this, &ExportPage::exportWorkbook);
    connect(csv, &QPushButton::clicked, this, &ExportPage::exportCsv);
    connect(cards, &QPushButton::clicked, this, &ExportPage::exportVcard);
}

std::vector<QStringList> ExportPage::collectRows() {
    // The ticked items in the order of the list, each with the text and number the constructor put
    // there.
    std::vector<contactexport::Item> chosen;
    for (int i = 0; i < items_->count(); ++i)
        if (items_->item(i)->checkState() == Qt::Checked)
            chosen.push_back(
                {items_->item(i)->text(), items_->item(i)->data(Qt::UserRole).toInt()});
    // Has to outlive rowsOf, which reports through its progress callback; the window goes when
    // this method returns. The total is the number of persons in the scope.
    LongWork work(QStringLiteral("正在导出…"), static_cast<int>(scope_.size()), this);
    return contactexport::rowsOf(database_.store(), scope_, chosen, Clock::today(),
                                 work.progress());
}

void ExportPage::exportWorkbook() {
    QString path =
        dialogs().saveFileName(QStringLiteral("导出EXCEL"), shell().documentsFolder(), QString(),
                               QStringLiteral("EXCEL(*.xls)|*.xls|EXCEL 2007(*.xlsx)|*.xlsx"));
    if (path.isEmpty())
        return;
    // Done before refused(), so that the name checked is the one written. "xls" stands first, so a
    // path with neither extension becomes an .xls workbook.
    path = withExtension(path, {QStringLiteral("xls"), QStringLiteral("xlsx")});
    if (refused(path))
        return;
    const std::vector<QStringList> rows = collectRows();
    // The extension of the final path picks the format, not the filter chosen in the dialog.
    const bool xlsx = QFileInfo(path).suffix().compare(u"xlsx", Qt::CaseInsensitive) == 0;
    // The number of rows is known only once they are collected. The older format has a fixed
    // limit, so a longer list stops here before a file is written.
    if (!xlsx && rows.size() > static_cast<std::size_t>(xlswriter::maxXlsRows)) {
        dialogs().showMessage(
            QStringLiteral("EXCEL 97-2003 工作簿最多容纳 65536 行，请导出为 .xlsx 文件。"),
            QStringLiteral("提示："));
        return;
    }
    QString error;
    if (!(xlsx ? xlswriter::writeXlsx(path, rows, &error)
               : xlswriter::writeXls(path, rows, &error)))
        dialogs().showMessage(QStringLiteral("导出失败：") + error, QStringLiteral("提示："));
}

void ExportPage::exportCsv() {
    // GB18030 first, as before; UTF-8 with a byte-order mark for LibreOffice and mail programs.
    const Dialogs::SaveChoice choice = dialogs().saveFileChoice(
        QStringLiteral("导出CSV通讯薄"), shell().documentsFolder(), QString(),
        QStringLiteral("通讯薄 GB18030 编码(*.csv)|*.csv|通讯薄 UTF-8 编码(*.csv)|*.csv"));
    if (choice.path.isEmpty())
        return;
    const QString path = withExtension(choice.path, {QStringLiteral("csv")});
    if (refused(path))
        return;
    // `type` is the position of the chosen filter, counted from 0: 1 is the second one, UTF-8, and
    // any other value gives GB18030. The order of the filters in the dialog text above must match.
    const textcodec::Encoding encoding =
        choice.type == 1 ? textcodec::Encoding::Utf8WithBom : textcodec::Encoding::Gb18030;
    QString error;
    // collectRows has returned before writeCsv starts, so its progress window is closed by the
    // time a failure is shown.
    if (!contactexport::writeCsv(path, collectRows(), &error, encoding))
        dialogs().showMessage(QStringLiteral("导出失败：") + error, QStringLiteral("提示："));
}

void ExportPage::exportVcard() {
    const Dialogs::SaveChoice choice = dialogs().saveFileChoice(
        QStringLiteral("导出vCard"), shell().documentsFolder(), QString(),
        QStringLiteral("vCard 4.0 名片(*.vcf)|*.vcf|vCard 3.0 名片，适合较旧的手机(*.vcf)|*.vcf"));
    if (choice.path.isEmpty())
        return;
    const QString path = withExtension(choice.path, {QStringLiteral("vcf")});
    if (refused(path))
        return;
    // As in exportCsv, 1 stands for the second filter, here vCard 3.0; any other value gives 4.0.
    const vcardwriter::Version version =
        choice.type == 1 ? vcardwriter::Version::V30 : vcardwriter::Version::V40;
    // The canonical path has its symbolic links resolved, so the cards get the same path whichever
    // link the database was opened through. Qt returns it empty for a file that does not exist,
    // and the absolute path is used then.
    const QFileInfo database(database_.path());
    QByteArray bytes;
    {
        // The block closes the progress window before the file is written and a failure message
        // can appear.
        LongWork work(QStringLiteral("正在导出…"), static_cast<int>(scope_.size()), this);
        bytes = vcardwriter::cardsOf(database_.store(), scope_, version,
                                     database.canonicalFilePath().isEmpty()
                                         ? database.absoluteFilePath()
                                         : database.canonicalFilePath(),
                                     work.progress());
    }
    QString error;
    if (!wholefile::write(path, bytes, &error))
        dialogs().showMessage(QStringLiteral("导出失败：") + error, QStringLiteral("提示："));
}

bool ExportPage::refused(const QString& path) {
    // An export over the database's own files would destroy the data being exported, so this is
    // asked before the general check of the target.
    if (database_.ownsFile(path)) {
        dialogs().showMessage(QStringLiteral("导出失败：") + ContactDatabase::ownFileMessage(path),
                              QStringLiteral("提示："));
        return true;
    }
    // An empty reason means the target can be written. On true the user has already been told, so
    // the callers just return.
    const QString reason = wholefile::refusal(path);
    if (reason.isEmpty())
        return false;
    dialogs().showMessage(QStringLiteral("导出失败：") + wholefile::failure(path, reason),
                          QStringLiteral("提示："));
    return true;
}
