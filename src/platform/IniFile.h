// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/TextCodec.h"

#include <QString>
#include <QStringList>

// An INI file read and written with Windows profile rules: section and key names compared
// without regard to case, an absent file, section or key reads as empty text, values trimmed.
// Every write rewrites the file at once (atomically), keeping its other lines as they were.
// A file is written back in the encoding it was found in (GBK stays GBK, UTF-16 stays UTF-16);
// a new file is UTF-8. A file that could not be read whole is never written over.
class IniFile {
public:
    explicit IniFile(QString path);

    const QString& path() const { return path_; }
    QString value(const QString& section, const QString& key) const;
    // False when the file could not be written, or was there but could not be read.
    bool setValue(const QString& section, const QString& key, const QString& value);
    // Reads the file again (a missing or unreadable file is empty).
    void reload();

private:
    QString path_;
    QStringList lines_;
    textcodec::Encoding encoding_ = textcodec::Encoding::Utf8;
    bool unreadable_ = false;
};
