// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

class RecordStore;

// Fills the current (empty) contacts table with "我" and `persons` generated persons in groups
// of about a hundred, with realistic Chinese names, phones, addresses, notes of a few hundred
// characters and a small portrait. With `everyItem`, every field a list export can hold is filled
// too, some with commas, quotes, line breaks and leading zeros. The same seed gives the same
// table.
[[nodiscard]] bool fillSampleContacts(RecordStore& store, int persons, unsigned seed = 20261213,
                                      bool everyItem = false);

// A new contacts database at `path` filled as above, under `password` (empty: a plain file)
// from its first row on. False when the file cannot be made.
bool writeSampleDatabase(const QString& path, int persons, const QString& password,
                         bool everyItem = false);
