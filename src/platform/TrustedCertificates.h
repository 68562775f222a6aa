// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QString>
#include <optional>

// The certificates a TLS connection trusts when the user names a CA file: the system's bundle
// (`systemBundle`, as the TLS library names it; may be empty) and the user's file after it, so
// that a company or private CA is trusted without distrusting the public ones. Empty when no
// file is named (the system's alone); nothing when the named file cannot be read.
std::optional<QByteArray> trustedCertificates(const QString& systemBundle, const QString& caFile);
