// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "exchange/VcardWriter.h"

#include <QByteArray>
#include <QHash>
#include <QMap>
#include <QString>
#include <QVariant>
#include <optional>

class RecordView;

// A person as the vCard mapping sees it: the record fields a card carries, each as a text that
// compares equal exactly when the values are the same. Local records and server cards both go
// through the card, so that the sync compares like with like.
namespace davsync {

using FieldTexts = QMap<QString, QString>;

struct MappedCard {
    FieldTexts texts;                // field → comparable text (a picture by its digest)
    QHash<QString, QVariant> values; // field → the value to write into a record
    QString uid;                     // the card's UID, empty when it has none
};

// The comparable text of a record value.
QString comparableText(const QVariant& value);
// The value as the user reads it in a note ("（空）" for none).
QString shownText(const QVariant& value);

// The first card of a vCard body; nothing when the body holds no readable card.
std::optional<MappedCard> mappedCard(const QByteArray& body);

// The card of a local record with `uid` in place of the one the export would give it.
QByteArray cardOfRecord(const RecordView& record, vcardwriter::Version version,
                        const QString& databaseKey, const QString& uid);

// A field that only mirrors another one (项目名称 follows 姓名, the icons follow 性别): never
// reported as a conflict of its own.
bool isMirrorField(const QString& field);

} // namespace davsync
