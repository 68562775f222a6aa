// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QString>
#include <QStringList>
#include <vector>

// vCard files (versions 2.1, 3.0 and 4.0) read into cards of properties: lines unfolded,
// quoted-printable with its soft line breaks and CHARSET decoded, base64 and data: URIs turned
// into bytes. No meaning is given to the properties here; that is the import's business.
namespace vcard {

struct Property {
    int line = 0;  // where it starts in the file (1-based)
    QString group; // "item1" of "item1.TEL", empty when none
    QString name;  // upper case
    // Names upper case; a bare 2.1 parameter ("HOME", "QUOTED-PRINTABLE") under TYPE or ENCODING.
    QList<std::pair<QString, QString>> params;
    QString value;   // decoded text, vCard escapes (\n, \, \;) still in it
    QByteArray data; // the bytes of a base64 value or a data: URI
    bool binary = false;
    QString mediaType; // of a data: URI ("image/jpeg"), empty otherwise

    // The first value of a parameter, empty when absent.
    QString param(const QString& name) const;
    // Every TYPE value in lower case ("home", "cell", "pref"), commas split.
    QStringList types() const;
};

struct Card {
    int line = 0;    // of its BEGIN:VCARD
    QString version; // "2.1", "3.0", "4.0" or as written
    QList<Property> properties;
    QStringList unreadable; // lines that are no property, kept to be reported
};

struct Limits {
    qint64 fileBytes = 64LL << 20;  // the whole file
    qint64 valueBytes = 16LL << 20; // one value (a photo) after decoding
};

struct ReadResult {
    std::vector<Card> cards;
    QString error; // why the file is refused; empty when it was read
};

// The cards of a file's bytes, or the reason it is refused (binary, no card at all, a card
// without its END, a value or file over the limits).
ReadResult read(QByteArrayView bytes, const Limits& limits = {});

// A value split at unescaped `separator` (";" of N and ADR, "," of NICKNAME), each part with
// its escapes resolved.
QStringList components(const QString& value, QChar separator);
// \n and \N become a line break, \, \; \: \\ the character itself.
QString unescaped(QStringView value);

} // namespace vcard
