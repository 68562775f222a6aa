// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QString>
#include <functional>
#include <vector>

class RecordStore;
class RecordView;

// Persons written as vCards that phones and mail programs read: 4.0 by default, 3.0 for older
// phones; UTF-8, lines folded at 75 bytes, every channel with its TYPE, the lunar birthday
// both as X-QUELMORA-LUNAR-BIRTHDAY and (4.0) as a BDAY of the Chinese calendar scale.
namespace vcardwriter {

enum class Version { V40, V30 };

// Stable for one person (项目编号) of one database, so that a phone updates rather than
// duplicates a card exported again.
QString uidOf(const QString& databaseKey, int itemNumber);

QByteArray cardOf(const RecordView& record, Version version, const QString& databaseKey);

// The cards of the scope's persons (the first record of each 项目编号 still there), in order.
QByteArray cardsOf(RecordStore& store, const std::vector<int>& scope, Version version,
                   const QString& databaseKey,
                   const std::function<void(int done, int total)>& progress = {});

} // namespace vcardwriter
