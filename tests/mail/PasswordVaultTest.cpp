// SPDX-License-Identifier: GPL-3.0-or-later
#include "mail/PasswordVault.h"

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <gtest/gtest.h>

namespace {

// Whether any file under `folder` holds `needle`.
bool anyFileHolds(const QString& folder, const QByteArray& needle) {
    QDirIterator it(folder, QDir::Files | QDir::Hidden | QDir::System,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        QFile f(it.next());
        if (f.open(QIODevice::ReadOnly) && f.readAll().contains(needle))
            return true;
    }
    return false;
}

// With a keyring: the password comes back, and no file anywhere under the home folder (the
// keyring's own file included) holds it in the clear.
TEST(PasswordVault, KeptInTheKeyring) {
    const QString password = QStringLiteral("Secret-口令-7391");
    PasswordVault vault(QStringLiteral("Quelmora test"));
    ASSERT_TRUE(vault.write("chen@example.com", password)) << vault.lastError().toStdString();
    EXPECT_TRUE(vault.keyringAnswered());
    PasswordVault other(QStringLiteral("Quelmora test"));
    EXPECT_EQ(other.read("chen@example.com").value_or(QString()), password);
    EXPECT_FALSE(other.read("nobody@example.com").has_value());
    EXPECT_FALSE(anyFileHolds(QDir::homePath(), password.toUtf8()));
}

// No keyring answers: the password lives for this session only, and the caller is told.
TEST(PasswordVault, SessionOnlyWithoutAKeyring) {
    PasswordVault vault(QStringLiteral("Quelmora test"));
    EXPECT_FALSE(vault.write("chen@example.com", "abc"));
    EXPECT_FALSE(vault.keyringAnswered());
    EXPECT_EQ(vault.read("chen@example.com").value_or(QString()), "abc");
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
