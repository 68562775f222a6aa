// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/Dialogs.h"

namespace {

// The base class's default bodies end up here too: askYesNoCancel therefore answers No rather than
// Cancel, and saveFileChoice returns an empty path with type 0.
class SilentDialogs final : public Dialogs {
public:
    void showMessage(const QString&, const QString&) override {}
    bool askQuestion(const QString&, const QString&, Buttons) override { return false; }
    std::optional<QString> askPassword(const QString&, const QString&) override {
        return std::nullopt;
    }
    QString openFileName(const QString&, const QString&, const QString&) override { return {}; }
    QStringList openFileNames(const QString&, const QString&, const QString&) override {
        return {};
    }
    QString saveFileName(const QString&, const QString&, const QString&, const QString&) override {
        return {};
    }
    QString existingDirectory(const QString&, const QString&) override { return {}; }
};

SilentDialogs silent;
// Not owned: whoever installs an object must install another or nullptr before destroying it, or
// dialogs() would hand out a dangling reference.
Dialogs* installed = nullptr;

} // namespace

Dialogs& dialogs() {
    return installed ? *installed : silent;
}

void installDialogs(Dialogs* replacement) {
    installed = replacement;
}
