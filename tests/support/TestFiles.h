// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QString>

// Small helpers for tests that look at files on disk.
namespace testfiles {

// A path inside the test's own program directory.
QString homePath(const QString& name);
QByteArray readAll(const QString& path);
void writeAll(const QString& path, const QByteArray& bytes);
// Checksum of a file's bytes (empty for a missing file), to prove a file was left unchanged.
QByteArray digest(const QString& path);

} // namespace testfiles
