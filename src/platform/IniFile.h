#pragma once

#include <QString>
#include <QStringList>

// An INI file read and written with Windows profile rules: section and key names compared
// without regard to case, an absent file, section or key reads as empty text, values trimmed.
// Every write rewrites the file at once (atomically), keeping its other lines as they were.
class IniFile {
public:
    explicit IniFile(QString path);

    const QString& path() const { return path_; }
    QString value(const QString& section, const QString& key) const;
    // False when the file could not be written.
    bool setValue(const QString& section, const QString& key, const QString& value);
    // Reads the file again (a missing or unreadable file is empty).
    void reload();

private:
    QString path_;
    QStringList lines_;
};
