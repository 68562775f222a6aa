// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>

struct TablePaths;

// What SQLCipher alone needs to read every row and column of both files of a table: the floor
// the store's own reading is measured against.
void rawScan(const TablePaths& paths, const QByteArray& key);
