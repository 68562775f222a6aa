// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/TrustedCertificates.h"

#include <QFile>

// Joins the system's certificate bundle and the user's CA file into one byte array, going on
// without the bundle when it cannot be opened.
std::optional<QByteArray> trustedCertificates(const QString& systemBundle, const QString& caFile) {
    if (caFile.isEmpty())
        return QByteArray();
    QFile extra(caFile);
    if (!extra.open(QIODevice::ReadOnly))
        return std::nullopt;
    QByteArray all;
    if (!systemBundle.isEmpty()) {
        // The added newline keeps the bundle's last line from running into the user's first.
        QFile bundle(systemBundle);
        if (bundle.open(QIODevice::ReadOnly))
            all = bundle.readAll() + '\n';
    }
    all += extra.readAll();
    return all;
}
