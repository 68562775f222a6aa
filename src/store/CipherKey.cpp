// SPDX-License-Identifier: GPL-3.0-or-later
#include "store/CipherKey.h"

#include <QCryptographicHash>
#include <QFile>
#include <QHash>
#include <QMutex>
#include <QRandomGenerator>
#include <openssl/evp.h>

namespace cipherkey {

namespace {

// Turns passwords into the key text an encrypted file is opened with, running the slow derivation
// once per password, salt and round count. One process-wide cache behind a mutex holds the derived
// keys, the salt for new files and the rounds that last worked. To open an existing file, its salt
// is read and each round count is tried in turn; recording the success steers later opens and the
// salt of new files. Random raw keys bypass derivation and cache, marked by a leading byte.
constexpr int keySize = 32;

// The password itself is never a key of these tables; its digest is.
QByteArray idOf(const QByteArray& password) {
    return QCryptographicHash::hash(password, QCryptographicHash::Sha256);
}

struct Cache {
    QMutex mutex;
    QHash<QByteArray, QByteArray> keys;        // id + salt + rounds → derived key
    QHash<QByteArray, QByteArray> newFileSalt; // id → salt for new files
    QHash<QByteArray, int> lastRounds;         // id → rounds that opened the last file
};

Cache& cache() {
    static Cache c;
    return c;
}

} // namespace

QByteArray rawKey(const QByteArray& password, const QByteArray& salt, int rounds) {
    const QByteArray entry = idOf(password) + salt + QByteArray::number(rounds);
    Cache& c = cache();
    QByteArray key;
    {
        QMutexLocker guard(&c.mutex);
        key = c.keys.value(entry);
    }
    // The lock is not held during derivation, so two threads may both derive one key; they get
    // equal bytes and the second insert changes nothing. A failed derivation returns empty and is
    // not cached.
    if (key.isEmpty()) {
        key.resize(keySize);
        if (PKCS5_PBKDF2_HMAC_SHA1(password.constData(), static_cast<int>(password.size()),
                                   reinterpret_cast<const unsigned char*>(salt.constData()),
                                   static_cast<int>(salt.size()), rounds, keySize,
                                   reinterpret_cast<unsigned char*>(key.data())) != 1)
            return QByteArray();
        QMutexLocker guard(&c.mutex);
        c.keys.insert(entry, key);
    }
    return "x'" + key.toHex() + salt.toHex() + "'";
}

QByteArray saltOf(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Unbuffered))
        return QByteArray();
    const QByteArray salt = file.read(saltSize);
    return salt.size() == saltSize ? salt : QByteArray();
}

QByteArray saltForNewFiles(const QByteArray& password) {
    Cache& c = cache();
    QMutexLocker guard(&c.mutex);
    // The reference points into the table, so it is valid only under the lock; the return value is
    // copied before the guard is released.
    QByteArray& salt = c.newFileSalt[idOf(password)];
    if (salt.isEmpty()) {
        salt.resize(saltSize);
        QRandomGenerator::system()->fillRange(reinterpret_cast<quint32*>(salt.data()),
                                              saltSize / sizeof(quint32));
    }
    return salt;
}

std::array<int, 2> roundsToTry(const QByteArray& password) {
    Cache& c = cache();
    QMutexLocker guard(&c.mutex);
    // A password not seen yet reads as 0 rounds, so the current count goes first.
    if (c.lastRounds.value(idOf(password)) == legacyIterations)
        return {legacyIterations, iterations};
    return {iterations, legacyIterations};
}

void remember(const QByteArray& password, const QByteArray& salt, int rounds) {
    Cache& c = cache();
    QMutexLocker guard(&c.mutex);
    const QByteArray id = idOf(password);
    // Opening a file with the legacy rounds changes only the order of tries, not the salt for new
    // files.
    c.lastRounds.insert(id, rounds);
    // New files join the database just opened: their key is derived already.
    if (rounds == iterations)
        c.newFileSalt.insert(id, salt);
}

namespace {
constexpr char rawMark = '\xff';
} // namespace

QByteArray newRawKey() {
    QByteArray bytes(keySize, '\0');
    QRandomGenerator::system()->fillRange(reinterpret_cast<quint32*>(bytes.data()),
                                          keySize / sizeof(quint32));
    return bytes.toHex();
}

QByteArray engineKeyOfRaw(const QByteArray& hex) {
    // Uppercase digits are refused too; newRawKey writes lowercase. A valid result is 65 bytes,
    // the mark and 64 digits.
    if (hex.size() != keySize * 2)
        return QByteArray();
    for (const char c : hex)
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f')))
            return QByteArray();
    return rawMark + hex;
}

bool isRaw(const QByteArray& engineKey) {
    // The size is compared first because front() must not be called on an empty array.
    return engineKey.size() == keySize * 2 + 1 && engineKey.front() == rawMark;
}

QByteArray rawKeyText(const QByteArray& engineKey) {
    // Expects a key that passes isRaw, since the first byte is dropped unchecked.
    return "x'" + engineKey.mid(1) + "'";
}

} // namespace cipherkey
