// SPDX-License-Identifier: GPL-3.0-or-later
#include "printing/SheetPrinter.h"

#include "printing/SheetPainter.h"

#include <QPainter>
#include <QPrintDialog>
#include <QPrintPreviewDialog>
#include <QPrinter>

// Prepares an A4 printer with the common margins and paints the sheet on it, once after an
// accepted print dialog or whenever the preview asks for its pages.
void printSheet(const sheet::Layout& layout, bool preview, QWidget* parent) {
    QPrinter printer(QPrinter::HighResolution);
    printer.setPageSize(QPageSize(QPageSize::A4));
    printer.setDocName(layout.title.isEmpty() ? QStringLiteral("图片") : layout.title);
    sheetpainter::setMargins(printer);
    auto draw = [&layout](QPrinter* target) {
        QPainter painter(target);
        sheetpainter::paint(painter, layout);
    };
    if (preview) {
        QPrintPreviewDialog dialog(&printer, parent);
        dialog.setWindowTitle(QStringLiteral("打印预览"));
        // The preview can ask repeatedly, for example after a changed page setting, so each
        // request paints the entire sheet with a new painter.
        QObject::connect(&dialog, &QPrintPreviewDialog::paintRequested, &dialog, draw);
        dialog.resize(900, 700);
        dialog.exec();
        return;
    }
    QPrintDialog dialog(&printer, parent);
    dialog.setWindowTitle(QStringLiteral("打印设置对话框"));
    if (dialog.exec() == QDialog::Accepted)
        draw(&printer);
}
