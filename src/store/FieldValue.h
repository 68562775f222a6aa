// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "store/FieldSpec.h"
#include "store/OleDate.h"

#include <QVariant>

// The value a field reads as when it was never written: 0, false, empty text, empty bytes or
// 1899-12-30 00:00.
QVariant defaultFieldValue(FieldType type);

// Converts any value to the Qt type a field of `type` holds (int, double, bool, OleDate,
// QString, QByteArray). Numbers meet texts through numberToText / textToNumber.
QVariant convertForField(const QVariant& value, FieldType type);

// A value as text: texts as they are, numbers in decimal, dates in the date text form,
// logical values as "True"/"False".
QString fieldValueText(const QVariant& value);

QString logicalText(bool value);
