// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/ProgramDirectory.h"

#include <QApplication>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>

namespace {

// Gives each test its own empty program directory.
class FreshHome : public testing::EmptyTestEventListener {
public:
    void OnTestStart(const testing::TestInfo&) override {
        dir_ = std::make_unique<QTemporaryDir>();
        qputenv("QUELMORA_HOME", dir_->path().toUtf8());
        // Program entries a test makes land in the test's own data folder.
        qputenv("XDG_DATA_HOME", (dir_->path() + QStringLiteral("/share")).toUtf8());
        resetProgramDirectory();
    }
    void OnTestEnd(const testing::TestInfo&) override {
        resetProgramDirectory();
        dir_.reset();
    }

private:
    std::unique_ptr<QTemporaryDir> dir_;
};

} // namespace

int main(int argc, char** argv) {
    testing::InitGoogleTest(&argc, argv);
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    testing::UnitTest::GetInstance()->listeners().Append(new FreshHome);
    return RUN_ALL_TESTS();
}
