// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QString>
#include <array>

// The keys of encrypted files, derived here rather than by the engine from the password. The
// engine would run the slow derivation again for every file it opens (both files of a pair, the
// clipboard, each rewrite); here one derivation serves every file with the same salt, and the
// files this process writes under one password share the salt of the database they belong to.
// The files stay what the engine writes for a password: the same key, salt and rounds.
namespace cipherkey {

// PBKDF2-HMAC-SHA1 rounds for files written now.
inline constexpr int iterations = 256000;
// The engine's default, which files written before carry; tried when `iterations` fails.
inline constexpr int legacyIterations = 64000;
inline constexpr int saltSize = 16;

// The engine's raw key text for `password` over `salt` with `rounds`: "x'<key><salt>'" in hex.
QByteArray rawKey(const QByteArray& password, const QByteArray& salt, int rounds);
// The salt an encrypted file begins with; empty when it is shorter or cannot be read.
QByteArray saltOf(const QString& path);
// The salt for a new file under `password`: that of the last file opened with it at the current
// rounds, else a random one kept for this process.
QByteArray saltForNewFiles(const QByteArray& password);
// The rounds to try on an existing file, those that opened the last file under `password` first.
std::array<int, 2> roundsToTry(const QByteArray& password);
// A file opened under `password` over `salt` with `rounds`.
void remember(const QByteArray& password, const QByteArray& salt, int rounds);

// Keys that are no password: 32 random bytes kept inside another encrypted file (a database
// keeps the key of its sync state so), used by the engine as they are, with no derivation. The
// engine-side form starts with a byte no UTF-8 text holds, so no password can ever be taken
// for one.
QByteArray newRawKey(); // 64 hex digits
// The engine-side key of `hex` (64 hex digits); empty when `hex` is no such key.
QByteArray engineKeyOfRaw(const QByteArray& hex);
bool isRaw(const QByteArray& engineKey);
// The engine's key text of a raw key: "x'<64 hex digits>'".
QByteArray rawKeyText(const QByteArray& engineKey);

} // namespace cipherkey
