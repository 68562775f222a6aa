#pragma once

#include "platform/Shell.h"

#include <QStringList>

// A shell whose special folders lie inside the test's program directory and which only
// records what it was asked to open or start. Installs itself for its lifetime.
class RecordingShell final : public Shell {
public:
    RecordingShell();
    ~RecordingShell() override;

    QStringList opened;
    QStringList started;

    bool openFile(const QString& path) override;
    bool startProgram(const QString& program, const QStringList& arguments) override;
    QString documentsFolder() override;
    QString desktopFolder() override;
    QString programsMenuFolder() override;
    QString autostartFolder() override;
};
