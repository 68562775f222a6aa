// SPDX-License-Identifier: GPL-3.0-or-later
// The client tests need no widgets: a core application for QProcess and the sockets.
#include <QCoreApplication>
#include <gtest/gtest.h>

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
