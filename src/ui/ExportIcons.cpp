// SPDX-License-Identifier: GPL-3.0-or-later
// Writes the program icon as PNG files for the hicolor icon theme, drawn by the same code as the
// window's icon: quelmora-export-icons OUTPUT-FOLDER SIZE… makes OUTPUT-FOLDER/NxN/apps/ID.png.
#include "ui/AppIcons.h"

#include <QDir>
#include <QGuiApplication>
#include <QPixmap>
#include <cstdio>

int main(int argc, char* argv[]) {
    QGuiApplication app(argc, argv);
    const QStringList arguments = QCoreApplication::arguments();
    if (arguments.size() < 3) {
        std::fputs("usage: quelmora-export-icons OUTPUT-FOLDER SIZE...\n", stderr);
        return 2;
    }
    const QIcon icon = appicons::programIcon();
    for (const QString& sizeText : arguments.mid(2)) {
        const int size = sizeText.toInt();
        const QString folder = QStringLiteral("%1/%2x%2/apps").arg(arguments[1]).arg(size);
        const QString file = folder + QStringLiteral("/org.quelmora.Quelmora.png");
        const QPixmap pixmap = icon.pixmap(size, size);
        if (size <= 0 || !QDir().mkpath(folder) || pixmap.size() != QSize(size, size) ||
            !pixmap.save(file, "PNG")) {
            std::fprintf(stderr, "could not write %s\n", qPrintable(file));
            return 1;
        }
    }
    return 0;
}
